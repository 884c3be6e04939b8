#include "BrowserPaneView.h"

#include "BrowserTabView.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace velk {

BrowserPaneView::BrowserPaneView(BrowserSession& pane, bool isActive, bool isFresh, std::function<void()> onClose,
                                 const DynamicColor* tint, QWidget* parent)
    : SidePaneCard(parent)
    , m_pane(pane)
{
    auto* column = new QVBoxLayout(this);
    // Inside the card's border, so the page does not cover its rounded edge.
    column->setContentsMargins(1, 1, 1, 1);
    m_tabView = new BrowserTabView(pane, BrowserSurfaceContext::pane(isFresh), isActive, std::move(onClose), {}, this);
    column->addWidget(m_tabView);
    m_tabView->installEventFilter(this);
    setTint(tint);
}

bool BrowserPaneView::eventFilter(QObject* watched, QEvent* event)
{
    // The page is drawn apart from the card, so only a mask keeps it inside the rounded corners.
    if (watched == m_tabView && event->type() == QEvent::Resize) {
        QPainterPath inside;
        const qreal radius = cornerRadius - 1;
        inside.addRoundedRect(QRectF(m_tabView->rect()), radius, radius);
        m_tabView->setMask(QRegion(inside.toFillPolygon().toPolygon()));
    }
    return SidePaneCard::eventFilter(watched, event);
}

} // namespace velk
