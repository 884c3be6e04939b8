#pragma once

#include <QUuid>

class QKeyEvent;

namespace velk {

// A capsule that stands for one tab, in the tab strip or in the sidebar. Screen readers see it as
// a page tab (TabAccessible): its accessible name is the tab's title and its description what the
// tab is doing; pressing it selects the tab.
class SelectableTab {
public:
    virtual bool isSelected() const = 0;
    virtual void select() = 0;
    // The tab it stands for, the same in the strip and in the sidebar; null for a tab of no window.
    virtual QUuid tabID() const { return {}; }

protected:
    ~SelectableTab() = default;
    // Space, Return and Enter select the tab the keyboard is on, as they press a button; false for
    // any other key, which the widget handles as it would.
    bool selectOnActivationKey(const QKeyEvent& event);
};

} // namespace velk
