#pragma once

#include <QAction>
#include <QObject>

class QMenu;
class QMenuBar;
class QWidget;

namespace velk {

// The keyboard's way into a window's menu bar. F10 opens the first menu, as in other Linux
// terminals, except while a terminal has the keyboard: function keys are its program's there, and
// Ctrl+Shift+M opens the menu bar from anywhere. Esc in a menu of the bar closes it and gives the
// keyboard back to what had it, so the next letter never runs a menu command. Parented to the
// window; GUI thread.
class MenuBarKeys : public QObject {
    Q_OBJECT

public:
    MenuBarKeys(QMenuBar& bar, QWidget& window);

    // Call once the bar holds its menus.
    void watchMenus();

    QAction openMenuBar;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openFirstMenu();

    QMenuBar& m_bar;
};

} // namespace velk
