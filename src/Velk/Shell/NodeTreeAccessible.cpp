/*
 * Opens the painted parts of a widget to screen readers. Qt calls the factory set up by install()
 * to make the tree for a widget, and the first question about its parts makes read() fetch the
 * nodes from the source. child() wraps a node in a NodeAccessible on demand, and contentChanged()
 * drops nodes and parts together so that the next question reads again. A map from widget to tree
 * lets the static notifications find a tree that exists without making one.
 */
#include "NodeTreeAccessible.h"

#include "NodeAccessible.h"

#include <QHash>
#include <QVariant>
#include <QWidget>

namespace velk {

namespace {

constexpr const char* roleProperty = "velkNodeTreeRole";

// Only Velk's own classes are looked at: the web engine's objects carry no type information.
QAccessibleInterface* createNodeTreeAccessible(const QString& className, QObject* object)
{
    if (!className.startsWith(u"velk::"))
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    auto* source = dynamic_cast<AccessibleNodeSource*>(object);
    // The object must be both a widget and a node source; on null Qt goes on to other factories.
    if (!widget || !source)
        return nullptr;
    // The role was left on the widget by install(); without it the widget counts as a plain client
    // area.
    const QVariant role = widget->property(roleProperty);
    return new NodeTreeAccessible(widget, role.isValid() ? QAccessible::Role(role.toInt()) : QAccessible::Client,
                                  *source);
}

// The readings that exist, by widget: a change reaches the one already read, and makes none.
QHash<const QWidget*, NodeTreeAccessible*>& trees()
{
    static QHash<const QWidget*, NodeTreeAccessible*> existing;
    return existing;
}

NodeTreeAccessible* treeOf(QWidget& widget)
{
    return trees().value(&widget);
}

} // namespace

NodeTreeAccessible::NodeTreeAccessible(QWidget* widget, QAccessible::Role role, const AccessibleNodeSource& source)
    : QAccessibleWidget(widget, role)
    , m_source(source)
{
    trees().insert(widget, this);
}

NodeTreeAccessible::~NodeTreeAccessible()
{
    // Uses the stored pointer, purely as a key, because widget() may already give null here. The
    // entry has to go, or treeOf() would return a deleted tree.
    trees().remove(m_host);
    forget();
}

void NodeTreeAccessible::install(QWidget& widget, QAccessible::Role role)
{
    // The initialiser runs once per process; later calls only set the role. The role must be set
    // before Qt first asks for the widget's interface, since the factory reads it just then.
    static const bool installed = [] {
        QAccessible::installFactory(&createNodeTreeAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    widget.setProperty(roleProperty, int(role));
}

void NodeTreeAccessible::contentChanged(QWidget& widget)
{
    NodeTreeAccessible* tree = treeOf(widget);
    // A tree not read yet has handed out no parts, so there is nothing to drop or announce.
    if (!tree || !tree->m_read)
        return;
    // Done even when no screen reader is active, so that one started later does not meet old
    // nodes.
    tree->forget();
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent reordered(&widget, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reordered);
}

void NodeTreeAccessible::focusMoved(QWidget& widget)
{
    if (!QAccessible::isActive() || !widget.hasFocus())
        return;
    NodeTreeAccessible* tree = treeOf(widget);
    if (!tree)
        return;
    // Makes the part if nobody has asked for it yet; without a focused part no event is sent.
    if (QAccessibleInterface* part = tree->focusChild()) {
        QAccessibleEvent focused(part, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    }
}

void NodeTreeAccessible::read() const
{
    if (m_read)
        return;
    m_nodes = m_source.accessibleNodes();
    // One slot for each node, so an index means the same in both lists. Parts refer into m_nodes,
    // which therefore must not change until forget().
    m_parts.assign(m_nodes.size(), nullptr);
    m_read = true;
}

void NodeTreeAccessible::forget()
{
    for (NodeAccessible* part : m_parts) {
        if (!part)
            continue;
        // The order matters: parts are detached and deleted before the nodes they refer to are
        // cleared below.
        part->detach();
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(part));
    }
    m_parts.clear();
    m_nodes.clear();
    m_read = false;
}

// The pointer is only compared, not followed. Nested parts are not found, just those at the top
// level.
bool NodeTreeAccessible::holds(const NodeAccessible* part) const
{
    return std::find(m_parts.begin(), m_parts.end(), part) != m_parts.end();
}

QRect NodeTreeAccessible::visiblePart(const QWidget& widget, const QRect& local)
{
    QRect shown = local & widget.rect();
    QPoint offset;
    // Climbs to the window, clipping by each parent in that parent's coordinates, and sums the
    // offsets to come back at the end. For a widget at y -200 in a window 300 high, a part from y
    // 180 with height 50 moves to -20, is cut to 0 with height 30, and returns as y 200 with
    // height 30.
    for (const QWidget* inner = &widget; !inner->isWindow() && inner->parentWidget(); inner = inner->parentWidget()) {
        offset += inner->pos();
        shown = shown.translated(inner->pos()) & inner->parentWidget()->rect();
    }
    return shown.translated(-offset);
}

QRect NodeTreeAccessible::rect() const
{
    const QRect shown = visiblePart(*widget(), widget()->rect());
    // When the widget is hidden or wholly clipped, the full rectangle from the base class is given
    // instead of an empty one.
    return widget()->isVisible() && !shown.isEmpty() ? QRect(widget()->mapToGlobal(shown.topLeft()), shown.size())
                                                     : QAccessibleWidget::rect();
}

int NodeTreeAccessible::childCount() const
{
    read();
    return int(m_nodes.size());
}

QAccessibleInterface* NodeTreeAccessible::child(int index) const
{
    read();
    if (index < 0 || index >= int(m_nodes.size()))
        return nullptr;
    NodeAccessible*& part = m_parts[size_t(index)];
    if (!part) {
        auto* self = const_cast<NodeTreeAccessible*>(this);
        part = new NodeAccessible(*self, *self, m_nodes[size_t(index)], index);
        QAccessible::registerAccessibleInterface(part);
    }
    return part;
}

int NodeTreeAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto found = std::find(m_parts.begin(), m_parts.end(), child);
    return found == m_parts.end() ? -1 : int(found - m_parts.begin());
}

QAccessibleInterface* NodeTreeAccessible::childAt(int x, int y) const
{
    const QPoint point = widget()->mapFromGlobal(QPoint(x, y));
    // Where rectangles overlap, the lowest index wins. childCount() also makes sure that the nodes
    // have been read.
    for (int index = 0; index < childCount(); ++index) {
        if (m_source.accessibleNodeRect(index).contains(point))
            return child(index);
    }
    return nullptr;
}

QAccessibleInterface* NodeTreeAccessible::focusChild() const
{
    if (!widget()->hasFocus())
        return nullptr;
    // A path of {3, 0, 2} leads to top-level part 3, then its child 0, then that one's child 2. An
    // index out of range gives null and ends the walk.
    const std::vector<int> path = m_source.focusedPath();
    QAccessibleInterface* part = path.empty() ? nullptr : child(path.front());
    for (size_t depth = 1; part && depth < path.size(); ++depth)
        part = part->child(path[depth]);
    return part;
}

} // namespace velk
