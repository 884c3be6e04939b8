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
    // One line, cut at the end with an ellipsis when it does not fit; the label may then shrink.
    void elideAtTail();

    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColour();

    DynamicColor m_colour;
    qreal m_opacity = 1.0;
    bool m_elided = false;
};

} // namespace velk
