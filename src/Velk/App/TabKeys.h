#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace velk {

// The keyboard's way from a terminal to the window's tabs and back. Ctrl+Shift+J puts the keyboard
// on the shown tab of the tab strip or the sidebar. There the arrow keys move between the tabs in
// the order they stand on screen, the Menu key or Shift+F10 opens a tab's menu, Enter shows the tab
// and Esc hands the keyboard back: to the terminal shown, else to where it came from, else to the
// screen itself. Parented to the window; GUI thread.
class TabKeys : public QObject {
    Q_OBJECT

public:
    // `giveBack` gives the keyboard to the shown terminal, if the window shows one; `rest` to the
    // screen shown, where typed keys press nothing.
    TabKeys(QWidget& window, std::function<void()> giveBack, std::function<void()> rest);
    ~TabKeys() override;

    QAction moveToTabs;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tabs the user can reach, top to bottom and left to right.
    QList<QWidget*> tabsOnScreen() const;
    QWidget* focusedTab() const;
    void enter();
    void step(QWidget& from, int by);
    void leave();

    QWidget& m_window;
    std::function<void()> m_giveBack;
    std::function<void()> m_rest;
    QPointer<QWidget> m_cameFrom;
};

} // namespace velk
