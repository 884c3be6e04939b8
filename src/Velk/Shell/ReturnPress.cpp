#include "ReturnPress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QRadioButton>

namespace velk {

namespace {

bool isPlainReturn(const QEvent& event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    const bool plain = (key.modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) == Qt::NoModifier;
    return plain && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
}

class ReturnPressFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isPlainReturn(*event))
            return false;
        static_cast<QAbstractButton*>(watched)->click();
        return true;
    }
};

// Sees the key on its way from the focused button up through its parents: it is pressed only
// when the button has left the key unused, so a button with Return of its own keeps it.
class FocusedButtonReturnFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isPlainReturn(*event))
            return false;
        auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        if (!button || watched == button || !watched->isWidgetType()
            || !static_cast<QWidget*>(watched)->isAncestorOf(button))
            return false;
        if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button) || !button->isEnabled())
            return false;
        button->click();
        return true;
    }
};

} // namespace

void pressWithReturn(QAbstractButton& button)
{
    button.installEventFilter(new ReturnPressFilter(&button));
}

void pressFocusedButtonsWithReturn()
{
    static const bool installed = [] {
        qApp->installEventFilter(new FocusedButtonReturnFilter(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace velk
