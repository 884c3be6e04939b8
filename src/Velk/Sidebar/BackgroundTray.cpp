/*
 * Folds and unfolds a list of row widgets under a header. The open state is not held here but in
 * the stored flag: a header click, new rows or a first reveal leads to applyCollapsed, which reads
 * the flag and moves the eased openness, whose changed signal has showOpenness size the rows' box.
 * The callback given at construction is handed on with each drop.
 */
#include "BackgroundTray.h"

#include "BackgroundTrayState.h"
#include "EasedValue.h"
#include "PinDropTarget.h"
#include "SidebarRow.h"
#include "TrayHeader.h"

#include <Velk/Shell/AccessibleRole.h>

#include <QDropEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr auto toggleTime = std::chrono::milliseconds(150);

} // namespace

BackgroundTray::BackgroundTray(std::function<bool(const QStringList&)> onDrop, QWidget* parent)
    : QWidget(parent)
    , m_onDrop(std::move(onDrop))
{
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_header = new TrayHeader(this);
    column->addWidget(m_header);
    // The rows sit in a box whose height follows the openness, so they slide in and out below the
    // header rather than squeezing.
    m_rowsBox = new QWidget(this);
    accessibleRole::set(*m_rowsBox, QAccessible::PageTabList);
    m_rowsBox->setAccessibleName(u"Background"_s);
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(4);
    // The layout must put no size limits on the box, because showOpenness sets its maximum height.
    m_rowsLayout->setSizeConstraint(QLayout::SetNoConstraint);
    column->addWidget(m_rowsBox);
    m_openness = new EasedValue(*this, toggleTime);
    connect(m_openness, &EasedValue::changed, this, &BackgroundTray::showOpenness);
    // The eased value starts at 0 without emitting changed, so the box is hidden by hand to match.
    showOpenness(0);
    connect(m_header, &QAbstractButton::clicked, this, [this] {
        BackgroundTrayState::toggle();
        applyCollapsed(true);
    });
}

void BackgroundTray::setRows(const QList<SidebarRow*>& rows)
{
    const bool countChanged = rows.size() != m_rows.size();
    // The old rows leave the layout before the new ones enter, so a row that stays is added again
    // at its new place. Nothing is deleted here.
    if (rows != m_rows) {
        for (SidebarRow* row : std::as_const(m_rows))
            m_rowsLayout->removeWidget(row);
        m_rows = rows;
        for (SidebarRow* row : rows) {
            row->setParent(m_rowsBox);
            m_rowsLayout->addWidget(row);
            // A change of parent hides a widget, so the row has to be shown again; it still
            // appears only while the box is visible.
            row->show();
        }
    }
    m_header->setCount(int(rows.size()));
    // Off screen the reveal is left to showEvent. The result is not needed, since applyCollapsed
    // reads the flag next in either case.
    if (countChanged && isVisible())
        BackgroundTrayState::reveal(int(rows.size()));
    applyCollapsed();
}

void BackgroundTray::applyCollapsed(bool animated)
{
    const bool collapsed = BackgroundTrayState::collapsed();
    m_header->setExpanded(!collapsed, animated);
    // Both ways end in showOpenness: jumpTo emits changed even when the value stays the same,
    // setTarget as the ease runs.
    if (animated)
        m_openness->setTarget(collapsed ? 0 : 1);
    else
        m_openness->jumpTo(collapsed ? 0 : 1);
}

void BackgroundTray::showOpenness(qreal openness)
{
    m_rowsBox->setVisible(openness > 0);
    // With rows 100 pixels high, an openness of 0.5 allows 50. Fully open there is no limit, so
    // rows added later are not cut off.
    m_rowsBox->setMaximumHeight(openness >= 1 ? QWIDGETSIZE_MAX
                                              : int(openness * m_rowsLayout->sizeHint().height()));
}

void BackgroundTray::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Coming on screen counts as a reveal; the first one ever opens the tray, without animation.
    if (BackgroundTrayState::reveal(int(m_rows.size())))
        applyCollapsed();
}

void BackgroundTray::dragEnterEvent(QDragEnterEvent* event)
{
    if (PinDropTarget::accepts(*event))
        event->acceptProposedAction();
}

void BackgroundTray::dragMoveEvent(QDragMoveEvent* event)
{
    // Moves arrive only after dragEnterEvent has accepted the drag, so its content is not checked
    // again.
    event->acceptProposedAction();
}

void BackgroundTray::dropEvent(QDropEvent* event)
{
    PinDropTarget::drop(*event, m_onDrop);
}

} // namespace velk
