#include "OpacityFade.h"

#include "EasedValue.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QWidget>

namespace velk {

void fadeOpacity(QWidget& widget, QWidget& onScreen, std::chrono::milliseconds duration, bool in)
{
    auto* effect = new QGraphicsOpacityEffect(&widget);
    effect->setOpacity(in ? 0 : 1);
    widget.setGraphicsEffect(effect);
    auto* fade = new EasedValue(onScreen, duration, in ? 0 : 1);
    fade->setParent(&widget);
    QObject::connect(fade, &EasedValue::changed, effect, [&widget, effect, in](qreal opacity) {
        effect->setOpacity(opacity);
        if (!in && opacity <= 0)
            widget.deleteLater();
        // Drawn whole again, the widget paints straight to its window; the effect goes after this
        // call, since deleting it now would delete the connection that runs it. A fade out begun
        // meanwhile has put an effect of its own in its place, which must stay to run it: the
        // call takes away only the effect it was meant for.
        if (in && opacity >= 1)
            QMetaObject::invokeMethod(
                &widget,
                [&widget, mine = QPointer<QGraphicsOpacityEffect>(effect)] {
                    if (mine && widget.graphicsEffect() == mine)
                        widget.setGraphicsEffect(nullptr);
                },
                Qt::QueuedConnection);
    });
    fade->setTarget(in ? 1 : 0);
}

} // namespace velk
