#pragma once

#include <Velk/Sessions/ViewMode.h>

#include <QHash>
#include <QObject>
#include <QUuid>

class QStackedLayout;
class QWidget;

namespace velk {

class BrowserTabView;
class WindowSessionModel;

// The views of a window's standalone browser tabs, one per tab for as long as the tab exists, so a
// tab's typed address and focus survive switching tabs. Only the tab the view mode selects is
// active; the others stay mounted out of sight. GUI thread.
class BrowserTabViews : public QObject {
    Q_OBJECT

public:
    BrowserTabViews(WindowSessionModel& model, QStackedLayout& stack, QWidget& area);

    // A view for every browser tab of the window, none for a tab that went; true when one was added.
    bool sync();
    // Activates the view of the mode's browser tab and deactivates every other; that view, or null.
    BrowserTabView* activate(const ViewMode& mode);
    BrowserTabView* view(const QUuid& id) const { return m_views.value(id); }

private:
    WindowSessionModel& m_model;
    QStackedLayout& m_stack;
    QWidget& m_area;
    QHash<QUuid, BrowserTabView*> m_views;
};

} // namespace velk
