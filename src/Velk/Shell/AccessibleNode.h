#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>

#include <vector>

namespace velk {

// One part of a painted widget as a screen reader reads it (a block of a document, a cell of a
// grid): its role, its text, and the parts inside it. Plain data.
struct AccessibleNode {
    QAccessible::Role role = QAccessible::StaticText;
    // What it says, read as its name and through its text.
    QString text;
    QString description;
    bool selected = false;
    // A link: its place among the links of its top-level part, in reading order; -1 for any other part.
    int link = -1;
    std::vector<AccessibleNode> children;

    friend bool operator==(const AccessibleNode&, const AccessibleNode&) = default;
};

// A widget whose parts are painted rather than widgets of their own, read by screen readers as
// the parts it lists (NodeTreeAccessible).
class AccessibleNodeSource {
public:
    virtual std::vector<AccessibleNode> accessibleNodes() const = 0;
    // Where the top-level part `index` stands, in the widget's coordinates; the parts inside it are
    // placed with it.
    virtual QRect accessibleNodeRect(int index) const = 0;
    // Where a part inside the top-level part `index` stands, `path` being the child indices from
    // that part down to it; by default where the top-level part stands.
    virtual QRect accessiblePartRect(int index, const std::vector<int>& path, const AccessibleNode& node) const
    {
        Q_UNUSED(path);
        Q_UNUSED(node);
        return accessibleNodeRect(index);
    }
    // The top-level part the keyboard is on, or -1.
    virtual int focusedNode() const { return -1; }
    // The part the keyboard is on: the top-level part's index, then the child indices down to it;
    // empty for none. By default the top-level part focusedNode() names.
    virtual std::vector<int> focusedPath() const
    {
        const int top = focusedNode();
        return top >= 0 ? std::vector<int>{top} : std::vector<int>{};
    }
    // Does what a click on a part that can be pressed (a link) does; false for any other part.
    virtual bool pressNode(int index, const AccessibleNode& node)
    {
        Q_UNUSED(index);
        Q_UNUSED(node);
        return false;
    }

protected:
    ~AccessibleNodeSource() = default;
};

} // namespace velk
