#pragma once

#include <QWidget>

class QPainterPath;

namespace velk {

class DynamicColor;

// The card a side pane's header and content sit on: a top-to-bottom chrome gradient in a rounded
// rectangle with a fading hairline border, and a second border in the terminal tab's tint when the
// tab has one. Children are laid out by the pane; the card only paints.
class SidePaneCard : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 16;

    explicit SidePaneCard(QWidget* parent = nullptr);

    // The tint border's colour; none for no tint border.
    void setTint(const DynamicColor* tint);
    // Paints, in the card's coordinates, the card's background and border where they lie outside
    // `inner`: what covers the corners of content that may not be drawn with smooth edges of its own.
    void paintAround(QPainter& painter, const QPainterPath& inner) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintBorder(QPainter& painter) const;

    const DynamicColor* m_tint = nullptr;
};

} // namespace velk
