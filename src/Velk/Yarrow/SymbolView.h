#pragma once

#include <Velk/Shell/Palette.h>

#include <QWidget>

namespace velk {

// One symbol drawn in a palette colour, centred in a box of a fixed size.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& symbolName, int side, const DynamicColor& colour, QWidget* parent = nullptr);

    const QString& symbolName() const { return m_symbolName; }
    void setSymbol(const QString& symbolName, const DynamicColor& colour);
    void setColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbolName;
    int m_side = 0;
    DynamicColor m_colour;
    // A fixed colour, where the caller chose one outside the palette.
    QColor m_fixedColour;
};

} // namespace velk
