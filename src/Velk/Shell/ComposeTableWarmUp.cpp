#include "ComposeTableWarmUp.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QTimer>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatformintegration.h>

#include <xkbcommon/xkbcommon-keysyms.h>

namespace velk {

namespace {

bool focusTakesText()
{
    return QInputMethod::queryFocusObject(Qt::ImEnabled, {}).toBool();
}

QPlatformInputContext* composeContext()
{
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    QPlatformInputContext* context = integration ? integration->inputContext() : nullptr;
    if (!context || qstrcmp(context->metaObject()->className(), "QComposeInputContext") != 0)
        return nullptr;
    return context;
}

// The context loads its table on the first key press it filters, and only while the focus takes
// text. A lone Shift is ignored by every compose sequence, so it changes nothing else.
void feedShift(QPlatformInputContext& context)
{
    const QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, 0, XKB_KEY_Shift_L, 0);
    context.filterEvent(&shift);
}

} // namespace

void warmUpComposeTable()
{
    if (!composeContext())
        return;
    auto* watcher = new QObject(qApp);
    auto tryNow = [watcher] {
        if (!focusTakesText())
            return;
        QObject::disconnect(qApp, nullptr, watcher, nullptr);
        QTimer::singleShot(0, watcher, [watcher] {
            if (QPlatformInputContext* context = composeContext())
                feedShift(*context);
            watcher->deleteLater();
        });
    };
    QObject::connect(qApp, &QGuiApplication::focusObjectChanged, watcher, tryNow);
    tryNow();
}

} // namespace velk
