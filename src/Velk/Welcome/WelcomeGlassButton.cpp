/*
 * Draws a text button as a capsule in two looks: filled with the text colour when prominent, glass
 * otherwise. The constructor fixes the font and the size policy, and sizeHint derives the size
 * from the title. Painting goes in layers, background, title, then focus ring, and reads hover and
 * press straight from the widget.
 */
#include "WelcomeGlassButton.h"

#include "WelcomeStyle.h"

#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/LiquidGlassModifier.h>
#include <Velk/Shell/Palette.h>

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velk {

WelcomeGlassButton::WelcomeGlassButton(const QString& title, bool prominent, bool large, QWidget* parent)
    : QAbstractButton(parent)
    , m_prominent(prominent)
    , m_large(large)
{
    setText(title);
    setFont(WelcomeStyle::font(large ? 14 : 12, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    // Has Qt repaint the button when the pointer enters or leaves, which the hover looks in
    // paintEvent rely on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WelcomeGlassButton::sizeHint() const
{
    const int horizontal = m_large ? 28 : 16;
    const int vertical = m_large ? 12 : 8;
    const QSize label = fontMetrics().size(Qt::TextSingleLine, text());
    const int width = label.width() + 2 * horizontal;
    // A large button is at least 200 wide: a label of 100 gives 156 and is widened to 200, one of
    // 160 gives 216.
    return {m_large ? std::max(width, 200) : width, label.height() + 2 * vertical};
}

bool WelcomeGlassButton::hitButton(const QPoint& position) const
{
    // Replaces the base class's test against the whole rectangle with that of the glass shape.
    return LiquidGlassModifier{}.contains(rect(), position);
}

void WelcomeGlassButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    const QRectF bounds = rect();
    if (m_prominent) {
        QPainterPath capsule;
        const qreal radius = bounds.height() / 2;
        capsule.addRoundedRect(bounds, radius, radius);
        const qreal strength = underMouse() ? 1.0 : 0.92;
        painter.fillPath(capsule, withOpacity(Palette::textPrimary().resolve(appearance), strength));
    } else {
        LiquidGlassModifier{.active = true, .interactive = true, .shape = GlassShape::capsule(), .tint = std::nullopt}.paint(
            painter, bounds, appearance, isDown() ? GlassInteraction::pressed
                                         : underMouse() ? GlassInteraction::hovered
                                                        : GlassInteraction::none);
    }
    // Dims only the title of a pressed button: the background is already painted, and the focus
    // ring sets the opacity back to 1.0.
    painter.setOpacity(isDown() ? 0.85 : 1.0);
    // The prominent fill has the text colour, so its title takes the canvas colour to stand out.
    painter.setPen((m_prominent ? Palette::canvas() : Palette::textPrimary()).resolve(appearance));
    painter.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        painter.setOpacity(1.0);
        paintCapsuleFocusRing(painter, bounds.adjusted(1, 1, -1, -1), appearance);
    }
}

} // namespace velk
