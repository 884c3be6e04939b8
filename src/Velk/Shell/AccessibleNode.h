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
    // The top-level part the keyboard is on, or -1.
    virtual int focusedNode() const { return -1; }

protected:
    ~AccessibleNodeSource() = default;
};

} // namespace velk
