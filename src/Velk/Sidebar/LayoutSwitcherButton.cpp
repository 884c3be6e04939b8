#include "LayoutSwitcherButton.h"

#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>

#include <QPainter>
#include <QPainterPath>

namespace velk {

LayoutSwitcherButton::LayoutSwitcherButton(QString symbolName, std::function<bool()> selected, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbolName(std::move(symbolName))
    , m_selected(std::move(selected))
{
    // First: a name or help text set below has screen readers read the widget already.
    AccessibleChoice::install();
    setFixedSize(22, 18);
    // Reached with Tab, never taken by a click: a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
}

void LayoutSwitcherButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    const bool selected = m_selected();
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    if (selected)
        painter.fillPath(capsule, Palette::controlBackground().resolve(appearance));
    if (hasFocus())
        paintCapsuleFocusRing(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), appearance);
    const QColor colour = (selected ? Palette::textPrimary() : Palette::textSecondary()).resolve(appearance);
    painter.drawImage(QRectF(6, 4, 10, 10),
                      SymbolImage::render(m_symbolName, QSize(10, 10), colour, SymbolImage::targetPixelRatio(painter)));
}

} // namespace velk
