#include "WebViewSurface.h"

#include <QOpenGLWidget>

namespace velk {

void prepareWindowForWebViews(QWidget& inside)
{
    // A texture-backed child marks the window for texture composition when its native window is
    // made; never shown, it makes no context of its own.
    auto* marker = new QOpenGLWidget(&inside);
    marker->hide();
}

} // namespace velk
