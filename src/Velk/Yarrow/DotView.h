#pragma once

#include <Velk/Shell/Palette.h>

#include <QWidget>

namespace velk {

// A small filled circle in a palette colour.
class DotView : public QWidget {
    Q_OBJECT
public:
    DotView(int diameter, const DynamicColor& colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor m_colour;
};

} // namespace velk
