#include "ThemeStartup.h"

#include "EffectiveAppearance.h"
#include "GlassScrollBarStyle.h"
#include "StockWidgetPalette.h"
#include "VelkStyle.h"

#include <Platform/AppearancePortal.h>

#include <QApplication>

namespace velk {

void startAppearanceTheme()
{
    // The desktop's own palette is the last word on light or dark where no portal answers; it is
    // read before Velk's palette replaces it.
    const Appearance desktopPaletteAppearance = appearanceOf(QGuiApplication::palette());
    // Velk's drawing of check marks and frames, under the thin scroll bars.
    QApplication::setStyle(new GlassScrollBarStyle(new VelkStyle));

    auto* portal = new platform::AppearancePortal(QDBusConnection::sessionBus(), qApp);
    auto* appearance = new EffectiveAppearance(storedAppTheme(), portal, desktopPaletteAppearance, qApp);
    EffectiveAppearance::setShared(appearance);
    QGuiApplication::setPalette(stockWidgetPalette(appearance->appearance()));
    QObject::connect(appearance, &EffectiveAppearance::appearanceChanged, qApp,
                     [](Appearance resolved) { QGuiApplication::setPalette(stockWidgetPalette(resolved)); });
}

} // namespace velk
