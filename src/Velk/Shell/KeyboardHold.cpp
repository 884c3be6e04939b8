#include "KeyboardHold.h"

#include <QVariant>
#include <QWidget>

namespace velk {

namespace {

// Set on a control while its parent holds the keyboard for it.
constexpr char holding[] = "velkParentHoldsKeyboard";

} // namespace

void setEnabledHoldingKeyboard(QWidget& control, bool enabled)
{
    QWidget* parent = control.parentWidget();
    if (!parent || enabled == control.isEnabled()) {
        control.setEnabled(enabled);
        return;
    }
    if (!enabled) {
        // Qt would move the keyboard on to the next control, where Space would act on something else.
        if (control.window()->focusWidget() == &control) {
            parent->setFocus(Qt::OtherFocusReason);
            control.setProperty(holding, true);
        }
        control.setEnabled(false);
        return;
    }
    control.setEnabled(true);
    if (!control.property(holding).toBool())
        return;
    control.setProperty(holding, QVariant());
    if (control.window()->focusWidget() == parent)
        control.setFocus(Qt::OtherFocusReason);
}

} // namespace velk
