#pragma once

#include <Velk/Shell/LiquidGlassModifier.h>

#include <QAbstractButton>
#include <QMargins>

#include <optional>

namespace velk {

class DynamicColor;

// A plain button on glass: a text or a symbol over the translucent surface, optionally with the
// soft white fill and hairline the answer surfaces put under their chips and round buttons. Only
// the glass shape takes clicks, and the pointer turns back into an arrow over it (the terminal
// underneath may have set a text cursor).
class GlassButton : public QAbstractButton {
    Q_OBJECT

public:
    struct Look {
        LiquidGlassModifier glass;
        // The white fill (0.06) and inner hairline (0.18) of chips and round buttons.
        bool whiteFrame = false;
        QMargins padding;
        // A fixed size; otherwise the text's size plus the padding.
        std::optional<QSize> fixedSize;
        int pixelSize = 12;
        QFont::Weight weight = QFont::Medium;
        const DynamicColor* colour = nullptr;
        qreal colourOpacity = 1.0;
    };

    // Interactive glass in a shape, optionally tinted; inactive glass draws nothing.
    static LiquidGlassModifier glass(GlassShape shape, std::optional<QColor> tint = std::nullopt, bool active = true);
    // A text label sized by its padding.
    static Look textLook(const LiquidGlassModifier& glass, QMargins padding, int pixelSize, QFont::Weight weight,
                         const DynamicColor& colour, bool whiteFrame = false);
    // A symbol centred in a fixed size.
    static Look symbolLook(const LiquidGlassModifier& glass, QSize size, int pixelSize, QFont::Weight weight,
                           const DynamicColor* colour, bool whiteFrame = false);

    GlassButton(Look look, QWidget* parent = nullptr);

    // Shown instead of the text when set.
    void setSymbol(const QString& symbolName);
    void setColour(const DynamicColor& colour, qreal opacity = 1.0);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    Look m_look;
    QString m_symbol;
    bool m_hovered = false;
};

} // namespace velk
