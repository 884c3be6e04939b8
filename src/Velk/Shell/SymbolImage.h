#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

class QPainter;

namespace velk {

// The bundled drawings that stand in for the system symbols and the agents' images, drawn in a
// single colour: a symbol name in the table ":/symbols/symbols.json" is drawn by the Lucide icon it
// names; any other name by Velk's own drawing of that name under ":/icons/".
class SymbolImage {
public:
    SymbolImage() = delete;

    // Empty when the icon set has no drawing of that name.
    static QString resourcePath(const QString& symbolName);
    // The drawing stretched over `size` (device-independent pixels) and painted as a template:
    // every covered pixel takes `colour`, keeping the drawing's coverage as alpha. A null image
    // when there is no such symbol.
    static QImage render(const QString& symbolName, QSize size, const QColor& colour, qreal devicePixelRatio = 1.0);
    // The pixel ratio of what `painter` really draws on, which for a widget rendered into an image
    // is the image's, not the screen's.
    static qreal targetPixelRatio(QPainter& painter);
};

} // namespace velk
