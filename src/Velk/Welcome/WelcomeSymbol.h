#pragma once

#include <Velk/Shell/Appearance.h>

#include <QColor>
#include <QWidget>

#include <functional>

namespace velk {

// A symbol or an agent's badge drawn in one colour, centred in a fixed box; its colour is asked
// for at every paint, so it follows the appearance and the window's tint.
class WelcomeSymbol : public QWidget {
    Q_OBJECT

public:
    using Colour = std::function<QColor(Appearance)>;

    WelcomeSymbol(const QString& name, int glyphSize, QSize box, Colour colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    int m_glyphSize;
    Colour m_colour;
};

} // namespace velk
