#include "PlainTabButton.h"

#include <Velk/Shell/TabAccessible.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QKeyEvent>

namespace velk {

PlainTabButton::PlainTabButton(WindowSessionModel& window, const TabEntry& tab, const QString& title,
                               std::optional<QUuid>& draggedSessionID, QWidget* parent)
    : QToolButton(parent)
    , m_window(window)
    , m_tab(tab)
    , m_dropTarget(tab.id, window, draggedSessionID)
{
    setText(title);
    setAutoRaise(true);
    setCheckable(true);
    // Reached with Tab as every tab is; a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setAcceptDrops(true);
    TabAccessible::install();
    // Follows the button's state. The tab shown stays checked: turning it off shows it checked again.
    connect(this, &QToolButton::toggled, this, [this](bool checked) {
        if (checked)
            m_window.select(m_tab);
        else if (m_window.viewMode() == m_tab.viewMode())
            setChecked(true);
    });
    TabAccessible::describe(*this, title, QString());
    // Screen readers hear of the selection as the strip checks the tab shown.
    connect(this, &QToolButton::toggled, this, [this] { TabAccessible::describe(*this, text(), QString()); });
}

bool PlainTabButton::isSelected() const
{
    return m_window.viewMode() == m_tab.viewMode();
}

void PlainTabButton::select()
{
    m_window.select(m_tab);
}

void PlainTabButton::keyPressEvent(QKeyEvent* event)
{
    if (!selectOnActivationKey(*event))
        QToolButton::keyPressEvent(event);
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

} // namespace velk
