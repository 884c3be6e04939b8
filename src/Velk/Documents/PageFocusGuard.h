#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace velk {

// Keeps the keyboard where it was when the web engine focuses a page's view by itself, as it does when
// a new renderer starts to draw: a page that an agent draws takes the keyboard only from the user, by a
// click or by Tab. Follows every focus change of the application while it lives. GUI thread.
class PageFocusGuard : public QObject {
    Q_OBJECT

public:
    // `view` gives the page's view of the moment, null while there is none.
    PageFocusGuard(std::function<QWidget*()> view, QObject* parent);
    ~PageFocusGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keepKeyboard(QWidget* old, QWidget* now);

    std::function<QWidget*()> m_view;
    // Why the keyboard moved last, which the application says before it says where from.
    Qt::FocusReason m_lastReason = Qt::OtherFocusReason;
};

} // namespace velk
