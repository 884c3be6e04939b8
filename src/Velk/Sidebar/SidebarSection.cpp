/*
 * Holds one titled column of rows that are built elsewhere and handed over as a whole list on each
 * change. Taking a row also makes the section its parent, so a row moves between sections simply
 * by being listed in another one. Drops are checked on entry and passed to the callback given at
 * construction.
 */
#include "SidebarSection.h"

#include "PinDropTarget.h"
#include "SectionHeader.h"
#include "SidebarRow.h"

#include <Velk/Shell/AccessibleRole.h>

#include <QDropEvent>
#include <QVBoxLayout>

namespace velk {

SidebarSection::SidebarSection(const QString& title, std::function<bool(const QStringList&)> onPin, QWidget* parent)
    : QWidget(parent)
    , m_onPin(std::move(onPin))
{
    setAcceptDrops(true);
    // The section's rows are page tabs: they sit in a list of them named as the section.
    accessibleRole::set(*this, QAccessible::PageTabList);
    setAccessibleName(title);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    m_header = new SectionHeader(title, this);
    m_header->setContentsMargins(12, 0, 12, 2);
    m_layout->addWidget(m_header);
    setVisible(false);
}

void SidebarSection::setRows(const QList<SidebarRow*>& rows)
{
    // The same rows in the same order need no work, which spares the layout.
    if (rows == m_rows)
        return;
    for (SidebarRow* row : std::as_const(m_rows))
        m_layout->removeWidget(row);
    m_rows = rows;
    for (SidebarRow* row : rows) {
        row->setParent(this);
        m_layout->addWidget(row);
        // Changing its parent hides a widget, so a row that came from another section must be
        // shown again.
        row->show();
    }
    setVisible(!rows.isEmpty());
}

void SidebarSection::dragEnterEvent(QDragEnterEvent* event)
{
    if (PinDropTarget::accepts(*event))
        event->acceptProposedAction();
}

void SidebarSection::dragMoveEvent(QDragMoveEvent* event)
{
    // Qt sends moves only after the enter event was accepted, so the data isn't checked again.
    event->acceptProposedAction();
}

void SidebarSection::dropEvent(QDropEvent* event)
{
    PinDropTarget::drop(*event, m_onPin);
}

} // namespace velk
