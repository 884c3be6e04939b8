#include "EdgeFade.h"

#include <QLinearGradient>
#include <QPainter>

namespace velk {

EdgeFade::EdgeFade(QObject* parent)
    : QGraphicsEffect(parent)
{
    setEnabled(false);
}

void EdgeFade::setFaded(bool leading, bool trailing)
{
    if (leading == m_leading && trailing == m_trailing)
        return;
    m_leading = leading;
    m_trailing = trailing;
    // Off while nothing is faded: an effect on the row makes each tab's own effect (its entrance)
    // draw into a pixmap that is already being painted, and the tab stays blank.
    setEnabled(leading || trailing);
    update();
}

void EdgeFade::draw(QPainter* painter)
{
    if (!m_leading && !m_trailing) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    const qreal span = pixmap.width() / pixmap.devicePixelRatio();
    if (span <= 2 * width) {
        drawSource(painter);
        return;
    }
    // Only the alpha of the row is changed: the edges take the row's own pixels, thinned towards the end.
    QLinearGradient alpha(0, 0, span, 0);
    alpha.setColorAt(0, m_leading ? Qt::transparent : Qt::black);
    alpha.setColorAt(width / span, Qt::black);
    alpha.setColorAt(1 - width / span, Qt::black);
    alpha.setColorAt(1, m_trailing ? Qt::transparent : Qt::black);
    QPainter masked(&pixmap);
    masked.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    masked.fillRect(QRectF(0, 0, span, pixmap.height() / pixmap.devicePixelRatio()), alpha);
    masked.end();
    painter->drawPixmap(offset, pixmap);
}

} // namespace velk
