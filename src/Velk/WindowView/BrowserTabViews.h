#pragma once

#include <Velk/Sessions/ViewMode.h>

#include <QHash>
#include <QObject>
#include <QUuid>

class QStackedLayout;
class QWidget;

namespace velk {

class BrowserSession;
class BrowserTabView;
class WindowSessionModel;

// The views of a window's standalone browser tabs, one per tab from its first showing for as long
// as the tab exists, so a tab's typed address and focus survive switching tabs. A tab never shown
// has no view, so no web engine starts for tabs restored behind a terminal. Only the tab the view
// mode selects is active; the others stay mounted out of sight. GUI thread.
class BrowserTabViews : public QObject {
    Q_OBJECT

public:
    BrowserTabViews(WindowSessionModel& model, QStackedLayout& stack, QWidget& area);

    // Drops the views of tabs that went.
    void sync();
    // Activates the view of the mode's browser tab, made now when the tab is shown for the first
    // time, and deactivates every other; that view, or null.
    BrowserTabView* activate(const ViewMode& mode);
    BrowserTabView* view(const QUuid& id) const { return m_views.value(id); }

private:
    BrowserTabView* makeView(BrowserSession& session);

    WindowSessionModel& m_model;
    QStackedLayout& m_stack;
    QWidget& m_area;
    QHash<QUuid, BrowserTabView*> m_views;
};

} // namespace velk
