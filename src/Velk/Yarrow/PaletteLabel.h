#pragma once

#include <Velk/Shell/Palette.h>

#include <QLabel>

namespace velk {

// Plain text in one of the palette's colours (at an opacity), following light and dark.
class PaletteLabel : public QLabel {
    Q_OBJECT
public:
    PaletteLabel(const QString& text, const QFont& font, const DynamicColor& colour, QWidget* parent = nullptr);

    void setColour(const DynamicColor& colour, qreal opacity = 1.0);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColour();

    DynamicColor m_colour;
    qreal m_opacity = 1.0;
};

} // namespace velk
