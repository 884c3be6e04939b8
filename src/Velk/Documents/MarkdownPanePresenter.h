#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace velk {

class MarkdownController;

// What the Markdown pane shows, decided without widgets: the title, whether the copy button is
// there and whether it shows the tick of a copy made within the last 1.2 s, and whether the
// content is a message or the blocks. GUI thread; changed() after anything shown changes.
class MarkdownPanePresenter : public QObject {
    Q_OBJECT

public:
    static constexpr auto copyHelp = QLatin1StringView("Copy markdown source");
    static constexpr auto revealHelp = QLatin1StringView("Reveal in file manager");
    static constexpr auto closeHelp = QLatin1StringView("Close markdown pane");

    explicit MarkdownPanePresenter(MarkdownController& controller, QObject* parent = nullptr);

    // The title given by the opener, else the file's full path, else nothing.
    QString title() const;
    // While the file is missing there is nothing to copy.
    bool showsCopyButton() const;
    bool justCopied() const { return m_justCopied; }
    // The message shown instead of the blocks; empty when the blocks are shown.
    QString message() const;

    // Copies the file's text; a copy that worked shows the tick for 1.2 s. Ticks are not restarted,
    // so after two quick copies the tick ends 1.2 s after the first.
    void copy();

Q_SIGNALS:
    void changed();

private:
    void setJustCopied(bool copied);

    QPointer<MarkdownController> m_controller;
    bool m_justCopied = false;
};

} // namespace velk
