#include "NotificationsPopover.h"

#include "NotificationsDrawer.h"

#include <QBoxLayout>
#include <QScreen>

namespace velk {

namespace {

constexpr int gap = 6;

} // namespace

NotificationsPopover::NotificationsPopover(NotificationsStore& store, QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    setAttribute(Qt::WA_NoMouseReplay);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_drawer = new NotificationsDrawer(store, this);
    layout->addWidget(m_drawer);
}

void NotificationsPopover::showBelow(QWidget& anchor)
{
    adjustSize();
    QPoint topLeft = anchor.mapToGlobal(QPoint(0, anchor.height() + gap));
    if (const QScreen* screen = anchor.screen()) {
        const QRect available = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), available.left(), std::max(available.left(), available.right() - width())));
    }
    move(topLeft);
    show();
}

void NotificationsPopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    Q_EMIT dismissed();
}

} // namespace velk
