#pragma once

#include "AccessibleNode.h"

#include <QAccessible>

#include <vector>

namespace velk {

class NodeTreeAccessible;

// One painted part of a widget, as NodeTreeAccessible lists it: its role, its text as name and
// through the text interface, and the parts inside it. Read only; registered with Qt's
// accessibility cache, which it is deleted through. GUI thread.
class NodeAccessible : public QAccessibleInterface, public QAccessibleTextInterface, public QAccessibleActionInterface {
public:
    // `path`: the child indices from the top-level part `topIndex` down to this one.
    NodeAccessible(NodeTreeAccessible& tree, QAccessibleInterface& parent, const AccessibleNode& node, int topIndex,
                   std::vector<int> path = {});
    ~NodeAccessible() override;

    // QAccessibleInterface
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override { return &m_parent; }
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return m_node.role; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override { return int(m_node.text.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleActionInterface: a link is pressed as a click would.
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int topIndex() const { return m_topIndex; }
    // The tree was read again: this part stands for nothing any more.
    void detach() { m_tree = nullptr; }

private:
    NodeTreeAccessible* m_tree;
    QAccessibleInterface& m_parent;
    const AccessibleNode& m_node;
    const int m_topIndex;
    const std::vector<int> m_path;
    mutable std::vector<NodeAccessible*> m_children;
};

} // namespace velk
