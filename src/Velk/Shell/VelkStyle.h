#pragma once

#include <QProxyStyle>

namespace velk {

// Qt's Fusion style with the stock widgets' lines kept visible in the dark look. Fusion draws the
// outlines of check boxes, radio buttons and text fields a shade darker than the window colour and
// its menu separators in a translucent black, and edges a menu in a darker shade of the window
// colour: on the dark look's near-black window all of them vanish. There they take the palette's
// strong separator colour instead. A menu taller than the screen scrolls in one column, where Fusion
// would spread it over columns off the screen's edge. Set once as the application's style; GUI thread.
class VelkStyle : public QProxyStyle {
    Q_OBJECT

public:
    VelkStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace velk
