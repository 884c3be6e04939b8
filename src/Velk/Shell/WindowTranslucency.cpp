/*
 * Tells whether transparent windows will show properly by asking Qt's platform layer about
 * compositing under X11.
 */
#include "WindowTranslucency.h"

#include <QGuiApplication>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>

using namespace Qt::StringLiterals;

namespace velk {

bool translucentWindowsWork(const QWidget& widget)
{
    // Other display systems compose every window.
    if (QGuiApplication::platformName() != u"xcb"_s)
        return true;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = widget.screen();
    // The returned pointer serves as a flag: non-null means compositing is on. Without a native
    // interface or a screen the answer is no.
    return native && screen && native->nativeResourceForScreen("compositingenabled", screen) != nullptr;
}

} // namespace velk
