#include "VelkStyle.h"

#include "Appearance.h"
#include "Palette.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// Fusion's outline is the window colour made 1.4 times darker, a radio button's ring 1.5 times.
constexpr int fusionOutlineFactor = 140;
constexpr int fusionRingFactor = 150;
constexpr int separatorMargin = 5;

bool isDark(const QStyleOption& option)
{
    return appearanceOf(option.palette) == Appearance::dark;
}

QColor outlineColour()
{
    return Palette::separatorStrong().resolve(Appearance::dark);
}

// A control's outline in the dark look: all there is to see of an empty field or an unchecked
// ring, so it reaches 3:1 against the window and the field's fill, antialiased edge and all.
QColor controlOutlineColour()
{
    return QColor(0x4E, 0x8C, 0x62);
}

} // namespace

VelkStyle::VelkStyle()
    : QProxyStyle(QStyleFactory::create(u"Fusion"_s))
{
}

void VelkStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    if (element == PE_PanelMenu && option && isDark(*option)) {
        // Fusion edges the menu's panel in a darker shade of the window colour, which on near-black
        // leaves a menu without a visible edge over the window: the edge is drawn over it.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        painter->save();
        painter->setPen(outlineColour());
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    const bool outlined = element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton
                          || element == PE_FrameLineEdit;
    if (!option || !outlined || !isDark(*option)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Handing Fusion a window colour whose darker shade is the wanted outline keeps the rest of its
    // drawing (fill, check mark, focus ring) as it is.
    // The copy keeps the option's own class, whose fields Fusion reads; the options have no virtual
    // destructor, so each copy lives as a value of that class.
    const int factor = element == PE_IndicatorRadioButton ? fusionRingFactor : fusionOutlineFactor;
    const auto drawAdjusted = [&](auto adjusted) {
        adjusted.palette.setColor(QPalette::Window, controlOutlineColour().lighter(factor));
        QProxyStyle::drawPrimitive(element, &adjusted, painter, widget);
    };
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option))
        drawAdjusted(*button);
    else if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option))
        drawAdjusted(*frame);
    else
        drawAdjusted(*option);
}

int VelkStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const
{
    if (hint == SH_Menu_Scrollable)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void VelkStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const bool plainSeparator = element == CE_MenuItem && item
                                && item->menuItemType == QStyleOptionMenuItem::Separator && item->text.isEmpty();
    if (!plainSeparator || !isDark(*option)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setPen(outlineColour());
    const int y = item->rect.center().y();
    painter->drawLine(item->rect.left() + separatorMargin, y, item->rect.right() - separatorMargin, y);
    painter->restore();
}

} // namespace velk
