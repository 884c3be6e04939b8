#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace velk {

class PaletteLabel;

// A short note centred in the space it is given: an optional large symbol, a
// title, a sentence in the secondary colour (Markdown, so a command shows as
// code) and an optional "Retry" button. The Plan screen's not-connected note
// and the tabs' error and empty states.
class PlanNoticeView : public QWidget {
    Q_OBJECT
public:
    struct Look {
        std::optional<QString> symbol;
        int spacing = 10;
        int maximumWidth = 360;
        // Without one there is no button.
        std::function<void()> retry;
    };

    PlanNoticeView(const QString& title, Look look, QWidget* parent = nullptr);

    // Service messages are plain text; only the screen's own sentences use
    // Markdown.
    void setMessage(const QString& text, Qt::TextFormat format = Qt::PlainText);
    QString message() const;
    const PaletteLabel& titleLabel() const { return *m_title; }
    QPushButton* retryButton() const { return m_retry; }

private:
    PaletteLabel* m_title = nullptr;
    PaletteLabel* m_message = nullptr;
    QPushButton* m_retry = nullptr;
};

} // namespace velk
