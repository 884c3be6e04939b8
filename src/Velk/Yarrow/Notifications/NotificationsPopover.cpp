/*
 * Wraps the drawer in a popup frame, places it by an anchor widget and reports when it goes away.
 * The drawer is built once as a child and lives as long as the popup, so hiding and showing again
 * reuses it.
 */
#include "NotificationsPopover.h"

#include "NotificationsDrawer.h"

#include <Velk/Shell/PopoverPlacement.h>
#include <Velk/Shell/PopupKeyboard.h>

#include <QBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int gap = 6;

} // namespace

NotificationsPopover::NotificationsPopover(NotificationsStore& store, QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    // Without this Qt would replay the closing click to the bell, which could open the popup
    // again.
    setAttribute(Qt::WA_NoMouseReplay);
    setFrameShape(QFrame::StyledPanel);
    // Screen readers name the window, as the drawer's heading does.
    setWindowTitle(u"Notifications"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_drawer = new NotificationsDrawer(store, this);
    layout->addWidget(m_drawer);
}

void NotificationsPopover::showBelow(QWidget& anchor)
{
    PopoverPlacement placement;
    placement.gap = gap;
    placement.place(*this, anchor);
    showPopupFrom(*this, anchor);
}

void NotificationsPopover::hideEvent(QHideEvent* event)
{
    // Each hide ends here, whatever caused it, so listeners need no other signal.
    QFrame::hideEvent(event);
    Q_EMIT dismissed();
}

} // namespace velk
