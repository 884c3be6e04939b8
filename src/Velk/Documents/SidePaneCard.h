#pragma once

#include <QWidget>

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const DynamicColor* m_tint = nullptr;
};

} // namespace velk
