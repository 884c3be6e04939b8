/*
 * Paints an agent's image on a bordered disc at a fixed size. The constructor sets the texts and
 * size from the kind; each paint then resolves its colours anew from the widget's current palette,
 * so no colour is kept between paints.
 */
#include "AgentBadge.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>

#include <QPainter>

namespace velk {

namespace {

constexpr int imageSide = 10;
constexpr int padding = 3;
constexpr qreal badgeOpacity = 0.75;
constexpr qreal fillOpacity = 0.6;
constexpr qreal borderOpacity = 0.5;
constexpr qreal borderWidth = 0.5;

} // namespace

AgentBadge::AgentBadge(detect::AgentKind kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
{
    const QString name = detect::displayName(kind);
    setToolTip(tr("%1 running").arg(name));
    setAccessibleName(tr("%1 agent running").arg(name));
    setFixedSize(sizeHint());
}

QSize AgentBadge::sizeHint() const
{
    // 10 + 2 * 3 = 16 units each way.
    return QSize(imageSide + 2 * padding, imageSide + 2 * padding);
}

void AgentBadge::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(palette());
    QPainter painter(this);
    const qreal ratio = SymbolImage::targetPixelRatio(painter);

    // The badge is drawn whole first and then faded once, so the image does not let the disc show
    // through it the way fading each part separately would.
    QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    // From here the layer is painted in widget units: at ratio 2 it has 32 pixels a side but still
    // measures 16.
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        // The pen straddles the outline, so the disc is inset by half its width, from 0.25 to
        // 15.75, to keep the border from being cut off.
        const QRectF disc = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
        layerPainter.setPen(QPen(withOpacity(Palette::separator().resolve(appearance), borderOpacity), borderWidth));
        layerPainter.setBrush(withOpacity(Palette::controlBackground().resolve(appearance), fillOpacity));
        layerPainter.drawEllipse(disc);
        const QImage image = SymbolImage::render(detect::badgeAssetName(m_kind), QSize(imageSide, imageSide),
                                                 Palette::textPrimary().resolve(appearance), ratio);
        layerPainter.drawImage(QPointF(padding, padding), image);
    }

    // Multiplies with the parts' own opacity: the fill ends at 0.6 * 0.75 = 0.45.
    painter.setOpacity(badgeOpacity);
    painter.drawImage(QPointF(0, 0), layer);
}

} // namespace velk
