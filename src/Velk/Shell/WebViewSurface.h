#pragma once

class QWidget;

namespace velk {

// A web view is composited from a texture, which needs a window made for texture composition; a
// window without web views keeps plain raster drawing, far cheaper where there is no GPU. Call just
// before a web view is placed inside `host`. A window not yet created is only marked, and is made
// ready when it is created. A created one has its native window replaced by Qt now, which leaves it
// inactive: if it had the keyboard it asks for it back, and the widget that held it gets it again.
void prepareWindowForWebViews(QWidget& host);

// True while a window replaced for web views waits to be active again; until then its terminal does
// not take the keyboard from the widget that held it.
bool isReturningKeyboard(const QWidget& window);

} // namespace velk
