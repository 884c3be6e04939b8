#pragma once

#include <Velk/Windows/TabEntry.h>

#include <QUuid>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QToolButton;

namespace velk {

class SessionTabButton;
class WindowSessionModel;

// The window's tabs in a row along the top, for the horizontal layout: a capsule per terminal,
// a plain button per browser or welcome tab, and the new-tab button whose menu starts a terminal,
// an agent in a recent repository, or a browser tab. Rebuilt whenever the tab list changes.
class TabStrip : public QWidget {
    Q_OBJECT

public:
    TabStrip(WindowSessionModel& window, std::function<void(const QUuid&)> moveToNewWindow, QWidget* parent = nullptr);

    QList<SessionTabButton*> terminalButtons() const;
    QToolButton& newTabButton() const { return *m_newTab; }

private:
    void rebuild();
    void showSelection();
    QWidget* makeButton(const TabEntry& tab);

    WindowSessionModel& m_window;
    std::function<void(const QUuid&)> m_moveToNewWindow;
    QHBoxLayout* m_layout = nullptr;
    QToolButton* m_newTab = nullptr;
    // In the order of the window's tabs.
    QList<std::pair<TabEntry, QWidget*>> m_buttons;
};

} // namespace velk
