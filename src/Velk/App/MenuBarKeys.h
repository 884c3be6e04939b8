#pragma once

#include <QObject>

class QMenuBar;
class QWidget;

namespace velk {

// The keyboard's way into a window's menu bar. F10 opens the first menu, as in other Linux
// terminals; Esc in a menu of the bar closes it and gives the keyboard back to what had it, so the
// next letter never runs a menu command. Parented to the window; GUI thread.
class MenuBarKeys : public QObject {
    Q_OBJECT

public:
    MenuBarKeys(QMenuBar& bar, QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openFirstMenu();

    QMenuBar& m_bar;
};

} // namespace velk
