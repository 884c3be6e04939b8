/*
 * Presents one painted part, which has no QObject of its own, to accessibility clients. Child
 * parts are made when child() first asks for them and kept until the destructor releases them.
 * Geometry, focus and presses go back to the source through the tree, which finds the part by its
 * top index and path. After detach() the tree pointer is null, and the methods that need it return
 * an empty or invalid answer. The node is held by reference, so the tree must release its parts
 * before it clears its nodes.
 */
#include "NodeAccessible.h"

#include "NodeTreeAccessible.h"

#include <QWidget>

namespace velk {

NodeAccessible::NodeAccessible(NodeTreeAccessible& tree, QAccessibleInterface& parent, const AccessibleNode& node,
                               int topIndex, std::vector<int> path)
    : m_tree(&tree)
    , m_parent(parent)
    , m_node(node)
    , m_topIndex(topIndex)
    , m_path(std::move(path))
{
}

NodeAccessible::~NodeAccessible()
{
    for (NodeAccessible* child : m_children) {
        if (!child)
            continue;
        // Detached first, so the child no longer reaches the tree while it is taken down. Qt's
        // cache then deletes the object, and the child's destructor does the same one level
        // further down.
        child->detach();
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(child));
    }
}

bool NodeAccessible::isValid() const
{
    return m_tree && m_tree->isValid();
}

QWindow* NodeAccessible::window() const
{
    return m_tree ? m_tree->window() : nullptr;
}

QAccessibleInterface* NodeAccessible::child(int index) const
{
    if (!m_tree || index < 0 || index >= int(m_node.children.size()))
        return nullptr;
    // Sized before the reference below is taken, as a resize could move the slots. Later calls
    // find the size already right and change nothing.
    m_children.resize(m_node.children.size(), nullptr);
    NodeAccessible*& part = m_children[size_t(index)];
    if (!part) {
        auto* self = const_cast<NodeAccessible*>(this);
        // A part with path {1} gives its child 2 the path {1, 2}; the top index is handed on
        // unchanged.
        std::vector<int> path = m_path;
        path.push_back(index);
        part = new NodeAccessible(*m_tree, *self, m_node.children[size_t(index)], m_topIndex, std::move(path));
        QAccessible::registerAccessibleInterface(part);
    }
    return part;
}

int NodeAccessible::childCount() const
{
    return m_tree ? int(m_node.children.size()) : 0;
}

// Finds only children that child() has already made; for one not made yet the slot is still null.
int NodeAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto found = std::find(m_children.begin(), m_children.end(), child);
    return found == m_children.end() ? -1 : int(found - m_children.begin());
}

// A hit test ends at the top-level part that NodeTreeAccessible::childAt() finds; nested parts are
// reached by index.
QAccessibleInterface* NodeAccessible::childAt(int, int) const
{
    return nullptr;
}

QString NodeAccessible::text(QAccessible::Text kind) const
{
    switch (kind) {
    case QAccessible::Name:
    case QAccessible::Value:
        return m_node.text;
    case QAccessible::Description:
        return m_node.description;
    default:
        return {};
    }
}

QRect NodeAccessible::rect() const
{
    if (!m_tree)
        return {};
    const QWidget* widget = m_tree->host();
    // The source answers in the widget's coordinates. Only the corner needs mapping to the screen,
    // as the size stays the same.
    const QRect local = m_tree->source().accessiblePartRect(m_topIndex, m_path, m_node);
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State NodeAccessible::state() const
{
    QAccessible::State state;
    state.readOnly = true;
    if (!m_tree) {
        state.invalid = true;
        return state;
    }
    const QWidget* widget = m_tree->host();
    const QRect local = m_tree->source().accessiblePartRect(m_topIndex, m_path, m_node);
    state.invisible = !widget->isVisible();
    // Off screen means that nothing of the part is left after clipping by the widget and the
    // widgets around it.
    state.offscreen = NodeTreeAccessible::visiblePart(*widget, local).isEmpty();
    state.selectable = m_node.role == QAccessible::ListItem;
    state.selected = m_node.selected;
    const bool topLevel = m_path.empty();
    const bool link = m_node.role == QAccessible::Link;
    state.linked = link;
    // A list item takes the focus only at the top level, a link at any depth.
    state.focusable = (topLevel && state.selectable) || link;
    if (state.focusable && widget->hasFocus()) {
        // The source's focused path begins with the top index, which m_path leaves out: top index
        // 3 with path {0, 2} is compared as {3, 0, 2}.
        std::vector<int> path{m_topIndex};
        path.insert(path.end(), m_path.begin(), m_path.end());
        state.focused = m_tree->source().focusedPath() == path;
    }
    return state;
}

void* NodeAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Every part offers its text, but only a link offers actions, so clients find nothing to press
    // on the others.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::ActionInterface && m_node.role == QAccessible::Link)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList NodeAccessible::actionNames() const
{
    return m_node.role == QAccessible::Link ? QStringList{pressAction()} : QStringList{};
}

void NodeAccessible::doAction(const QString& actionName)
{
    // The tree keeps its source const, while a press may change it, hence the cast. A detached
    // part ignores the press.
    if (m_tree && actionName == pressAction())
        const_cast<AccessibleNodeSource&>(m_tree->source()).pressNode(m_topIndex, m_node);
}

void NodeAccessible::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString NodeAccessible::text(int startOffset, int endOffset) const
{
    // A negative end means the end of the text. With 5 characters, (2, -1) gives the last three,
    // and (4, 2) gives an empty string because the end is raised to the start.
    if (endOffset < 0)
        endOffset = int(m_node.text.size());
    startOffset = std::clamp(startOffset, 0, int(m_node.text.size()));
    endOffset = std::clamp(endOffset, startOffset, int(m_node.text.size()));
    return m_node.text.mid(startOffset, endOffset - startOffset);
}

QString NodeAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return {};
}

} // namespace velk
