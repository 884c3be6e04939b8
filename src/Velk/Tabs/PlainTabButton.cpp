#include "PlainTabButton.h"

#include "OpenTerminalInTabMenuItems.h"
#include "TabDragSource.h"

#include <Velk/Browser/BrowserSession.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

namespace velk {

PlainTabButton::PlainTabButton(WindowSessionModel& window, const TabEntry& tab, std::optional<QUuid>& draggedSessionID,
                               QWidget* parent)
    : QToolButton(parent)
    , m_window(window)
    , m_tab(tab)
    , m_draggedSessionID(draggedSessionID)
    , m_dropTarget(tab.id, window, draggedSessionID)
{
    setAutoRaise(true);
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    connect(this, &QToolButton::clicked, this, [this] { m_window.select(m_tab); });
}

void PlainTabButton::mousePressEvent(QMouseEvent* event)
{
    m_pressedAt.reset();
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->position().toPoint();
    QToolButton::mousePressEvent(event);
}

void PlainTabButton::mouseMoveEvent(QMouseEvent* event)
{
    // The welcome tab stays where it is; a tab dragged over it still takes its place.
    const bool draggable = m_tab.kind == TabEntry::Kind::browser;
    if (!draggable || !m_pressedAt || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance()) {
        QToolButton::mouseMoveEvent(event);
        return;
    }
    m_pressedAt.reset();
    setDown(false);
    TabDragSource::run(*this, m_window.id(), m_tab.id, m_draggedSessionID);
    Q_EMIT dragFinished();
}

void PlainTabButton::dragEnterEvent(QDragEnterEvent* event)
{
    m_dropTarget.dragEnterEvent(*event);
}

void PlainTabButton::dragMoveEvent(QDragMoveEvent* event)
{
    m_dropTarget.dragMoveEvent(*event);
}

void PlainTabButton::dropEvent(QDropEvent* event)
{
    m_dropTarget.dropEvent(*event);
}

void PlainTabButton::contextMenuEvent(QContextMenuEvent* event)
{
    BrowserSession* browser =
        m_tab.kind == TabEntry::Kind::browser ? m_window.store().browserSession(m_tab.id) : nullptr;
    if (!browser)
        return;
    QMenu menu(this);
    OpenTerminalInTabMenuItems::add(menu, m_window, *browser);
    menu.exec(event->globalPos());
}

} // namespace velk
