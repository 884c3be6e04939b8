#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace velk {

// While it lives, Escape typed anywhere in one window (the terminal, the card's reply field) calls
// `dismiss` and goes no further; Escape typed in any other window, and every other key, pass
// through untouched. Installed on the application, so it sees the key before any widget does.
class EscDismissFilter : public QObject {
    Q_OBJECT

public:
    EscDismissFilter(QWidget& window, std::function<void()> dismiss, QObject* parent = nullptr);
    ~EscDismissFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_dismiss;
};

} // namespace velk
