#include "BackgroundTray.h"

#include "BackgroundTrayState.h"
#include "PinDropTarget.h"
#include "SidebarRow.h"
#include "TrayHeader.h"

#include <QDropEvent>
#include <QVBoxLayout>

namespace velk {

BackgroundTray::BackgroundTray(std::function<bool(const QStringList&)> onDrop, QWidget* parent)
    : QWidget(parent)
    , m_onDrop(std::move(onDrop))
{
    setAcceptDrops(true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    m_header = new TrayHeader(this);
    m_layout->addWidget(m_header);
    connect(m_header, &QAbstractButton::clicked, this, [this] {
        BackgroundTrayState::toggle();
        applyCollapsed(true);
    });
}

void BackgroundTray::setRows(const QList<SidebarRow*>& rows)
{
    const bool countChanged = rows.size() != m_rows.size();
    if (rows != m_rows) {
        for (SidebarRow* row : std::as_const(m_rows))
            m_layout->removeWidget(row);
        m_rows = rows;
        for (SidebarRow* row : rows) {
            row->setParent(this);
            m_layout->addWidget(row);
        }
    }
    m_header->setCount(int(rows.size()));
    if (countChanged && isVisible())
        BackgroundTrayState::reveal(int(rows.size()));
    applyCollapsed();
}

void BackgroundTray::applyCollapsed(bool animated)
{
    const bool collapsed = BackgroundTrayState::collapsed();
    m_header->setExpanded(!collapsed, animated);
    for (SidebarRow* row : std::as_const(m_rows))
        row->setVisible(!collapsed);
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
    event->acceptProposedAction();
}

void BackgroundTray::dropEvent(QDropEvent* event)
{
    PinDropTarget::drop(*event, m_onDrop);
}

} // namespace velk
