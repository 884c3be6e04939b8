/*
 * Renders a symbol with the menu's text colour and pixel ratio as they are at the call, so an icon
 * already made does not follow a later palette change.
 */
#include "MenuIcon.h"

#include <Velk/Shell/SymbolImage.h>

#include <QPixmap>
#include <QWidget>

namespace velk {

QIcon menuIcon(const QString& symbolName, const QWidget& menu)
{
    constexpr int side = 16;
    const qreal ratio = menu.devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(
        SymbolImage::render(symbolName, QSize(side, side), menu.palette().color(QPalette::Text), ratio));
    return QIcon(pixmap);
}

} // namespace velk
