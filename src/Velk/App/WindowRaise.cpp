#include "WindowRaise.h"

#include "VelkWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace velk {

void raiseWindow(const WindowID& id, const QString& activationToken)
{
    const QString identifier = id.value.toString(QUuid::WithoutBraces).toUpper();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->property(VelkWindow::idProperty.data()).toString() != identifier)
            continue;
        // show() and raise() leave a minimised window minimised: it is restored to the size it had,
        // full screen or maximised as it was. The window manager may have minimised it before Qt
        // heard of it (a minimise that crossed another state change on the way), and Qt asks for the
        // window back only when it leaves a state it knows as minimised: a window off the screen is
        // told minimised first.
        const QWindow* handle = window->windowHandle();
        if (!window->isMinimized() && handle && !handle->isExposed())
            window->setWindowState(window->windowState() | Qt::WindowMinimized);
        if (window->isMinimized())
            window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->show();
        window->raise();
        // Qt's Wayland shell takes the token from the environment when the window asks to be
        // activated. Elsewhere nothing would take it, and the shells started later would inherit it.
        const bool handOver = !activationToken.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1StringView("wayland"));
        if (handOver)
            qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
        window->activateWindow();
        if (handOver)
            qunsetenv("XDG_ACTIVATION_TOKEN");
        return;
    }
}

} // namespace velk
