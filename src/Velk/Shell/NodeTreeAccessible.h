#pragma once

#include "AccessibleNode.h"

#include <QAccessibleWidget>

#include <memory>

namespace velk {

class NodeAccessible;

// What screen readers see of a widget that is an AccessibleNodeSource: the widget, with a role
// of its own, holding its parts (NodeAccessible), which are read afresh after contentChanged().
// The parts are made as they are asked for and go with the widget's reading. GUI thread.
class NodeTreeAccessible : public QAccessibleWidget {
public:
    NodeTreeAccessible(QWidget* widget, QAccessible::Role role, const AccessibleNodeSource& source);
    ~NodeTreeAccessible() override;

    // Registers the factory that reads every widget that is an AccessibleNodeSource with `role`;
    // call in the widget's constructor.
    static void install(QWidget& widget, QAccessible::Role role);
    // The parts of `widget` changed: screen readers read them again.
    static void contentChanged(QWidget& widget);
    // The keyboard moved to another part of `widget`: screen readers say it.
    static void focusMoved(QWidget& widget);

    // What shows of `local` (in the widget's coordinates) inside the widget and every widget
    // around it, in the widget's coordinates: a part scrolled out of a scroll area shows nowhere.
    static QRect visiblePart(const QWidget& widget, const QRect& local);

    // Where the widget shows: a grid taller than the scroll area around it is where it can be seen.
    QRect rect() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // For the parts.
    const AccessibleNodeSource& source() const { return m_source; }
    QWidget* host() const { return widget(); }
    bool holds(const NodeAccessible* part) const;

private:
    void read() const;
    void forget();

    const AccessibleNodeSource& m_source;
    // The widget, kept apart: at the end the reading may outlive it.
    const QWidget* m_host = widget();
    mutable bool m_read = false;
    mutable std::vector<AccessibleNode> m_nodes;
    mutable std::vector<NodeAccessible*> m_parts;
};

} // namespace velk
