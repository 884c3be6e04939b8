#include "BrowserPaneView.h"

#include "BrowserTabView.h"

#include <QBitmap>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velk {

namespace {

// The page's rounded edge inside the card.
QPainterPath pageShape(const QRect& area)
{
    QPainterPath inside;
    const qreal radius = SidePaneCard::cornerRadius - 1;
    inside.addRoundedRect(QRectF(area), radius, radius);
    return inside;
}

// Every pixel the page's rounded edge touches, and none beyond: the corners blend that edge into the
// card, and cover the pixels just outside it.
QBitmap pageMask(const QSize& size)
{
    QBitmap mask(size);
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    constexpr qreal reach = 0.7;
    const qreal radius = SidePaneCard::cornerRadius - 1 + reach;
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(-reach, -reach, reach, reach), radius, radius);
    return mask;
}

// One corner of the card laid over the page: the page is drawn apart from the card and can only
// be cut with a hard edge, which this covers with the card's own smooth one.
class CardCorner : public QWidget {
public:
    CardCorner(SidePaneCard& card, QWidget& page)
        : QWidget(&card)
        , m_card(card)
        , m_page(page)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.translate(-pos());
        m_card.paintAround(painter, pageShape(m_page.geometry()));
    }

private:
    SidePaneCard& m_card;
    QWidget& m_page;
};

} // namespace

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
    for (int corner = 0; corner < 4; ++corner)
        m_corners.append(new CardCorner(*this, *m_tabView));
    setTint(tint);
}

void BrowserPaneView::placeCorners()
{
    const int side = int(cornerRadius) + 1;
    const QRect card = rect();
    const QList<QPoint> origins{card.topLeft(), {card.right() - side + 1, card.top()},
                                {card.left(), card.bottom() - side + 1},
                                {card.right() - side + 1, card.bottom() - side + 1}};
    for (qsizetype i = 0; i < m_corners.size(); ++i) {
        m_corners[i]->setGeometry(QRect(origins[i], QSize(side, side)));
        m_corners[i]->raise();
        m_corners[i]->update();
    }
}

bool BrowserPaneView::eventFilter(QObject* watched, QEvent* event)
{
    // The page is drawn apart from the card, so only a mask keeps it inside the rounded corners.
    // Its hard edge lies under the corners.
    if (watched == m_tabView && event->type() == QEvent::Resize) {
        m_tabView->setMask(pageMask(m_tabView->size()));
        placeCorners();
    }
    return SidePaneCard::eventFilter(watched, event);
}

} // namespace velk
