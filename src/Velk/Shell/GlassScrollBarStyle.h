#pragma once

#include <QProxyStyle>

namespace velk {

// Velk's widget style: the base style, with thin scroll bars that suit the glass surfaces. A bar has no
// arrow buttons and no groove of its own, only a rounded thumb in the text colour, fainter at rest than
// under the pointer or while dragged, in the light and the dark look alike. The application owns it.
class GlassScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int extent = 10;
    static constexpr int minimumThumb = 28;

    explicit GlassScrollBarStyle(QStyle* base = nullptr);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

} // namespace velk
