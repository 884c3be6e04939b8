#include "ReturnPress.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace velk {

namespace {

class ReturnPressFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = (key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) == Qt::NoModifier;
        if (!plain || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
            return false;
        static_cast<QAbstractButton*>(watched)->click();
        return true;
    }
};

} // namespace

void pressWithReturn(QAbstractButton& button)
{
    button.installEventFilter(new ReturnPressFilter(&button));
}

} // namespace velk
