#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace velk {

class DiagramController;
class TerminalSession;

// What a terminal's diagram pane shows, decided without widgets: the title, whether the reveal
// button is there (for a file only), whether the page, the waiting indicator or the notice of a page
// that stopped fills the pane, and the error strip's text. GUI thread; changed() after anything shown changes.
class DiagramPanePresenter : public QObject {
    Q_OBJECT

public:
    static constexpr auto revealHelp = QLatin1StringView("Reveal in file manager");
    static constexpr auto closeHelp = QLatin1StringView("Close diagram pane");

    DiagramPanePresenter(TerminalSession& session, DiagramController& controller, QObject* parent = nullptr);

    // The source's label, saying so when the page stopped; empty without a source.
    QString title() const;
    bool showsRevealButton() const;
    // The controller has no page yet, and one is coming.
    bool showsProgress() const;
    // Empty when there is no error to show.
    QString errorText() const;
    // The page's renderer ended: the pane says so in the page's place, with Reload.
    bool showsStopped() const;
    QString stoppedTitle() const;
    QString stoppedDetail() const;

Q_SIGNALS:
    void changed();

private:
    QPointer<TerminalSession> m_session;
    QPointer<DiagramController> m_controller;
};

} // namespace velk
