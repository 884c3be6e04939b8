#pragma once

#include <Velk/Windows/TabEntry.h>

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;

namespace velk {

class EdgeFade;
class TabButton;
class WindowSessionModel;

// The window's tabs in a row along the top bar, scrolled sideways when they do not fit, with the
// selected tab kept in view and the row faded out at an edge that has more beyond it: a capsule
// per terminal or browser tab, a plain button for the welcome tab. Every tab is a drop target; terminal and
// browser tabs can be dragged, to reorder them live or to move them to another window. Rebuilt
// whenever the tab list changes.
class TabStrip : public QWidget {
    Q_OBJECT

public:
    TabStrip(WindowSessionModel& window, std::function<void(const QUuid&)> moveToNewWindow, QWidget* parent = nullptr);

    QList<TabButton*> terminalButtons() const;
    // The button of a tab, whatever its kind, or null.
    QWidget* button(const QUuid& id) const;
    // The tab whose drag started in this strip, while the drag runs.
    const std::optional<QUuid>& draggedSessionID() const { return m_draggedSessionID; }
    // No tab is entering, leaving or sliding.
    bool isSettled() const;
    const EdgeFade& edgeFade() const { return *m_fade; }
    // The part of the row in view, in the row's coordinates.
    QRect visibleRow() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void showSelection();
    void revealSelection();
    void showEdges();
    QWidget* makeButton(const TabEntry& tab);
    QWidget* makeBrowserButton(const TabEntry& tab);
    void dropRetired();

    WindowSessionModel& m_window;
    std::function<void(const QUuid&)> m_moveToNewWindow;
    std::optional<QUuid> m_draggedSessionID;
    QScrollArea* m_scroll = nullptr;
    EdgeFade* m_fade = nullptr;
    QWidget* m_row = nullptr;
    QHBoxLayout* m_layout = nullptr;
    // In the order of the window's tabs.
    QList<std::pair<TabEntry, QWidget*>> m_buttons;
    // Buttons of tabs that left while their own drag still runs: they go once it ends.
    QList<QPointer<QWidget>> m_retired;
};

} // namespace velk
