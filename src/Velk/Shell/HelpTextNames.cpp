/*
 * Watches tool tip changes across the application and copies the tip into the accessible name of
 * buttons that have no text. The copied name is also kept as a property on the button, so that the
 * next change can tell it from a name set elsewhere.
 */
#include "HelpTextNames.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>

namespace velk {

namespace {

// The name this filter gave, to tell it from one the button set itself.
constexpr char givenNameProperty[] = "velkNameFromHelpText";

} // namespace

HelpTextNames::HelpTextNames(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

HelpTextNames::~HelpTextNames()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool HelpTextNames::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTipChange)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->text().isEmpty())
        return false;
    const QString given = button->property(givenNameProperty).toString();
    // An empty name, or the one given here last time, may be replaced.
    if (!button->accessibleName().isEmpty() && button->accessibleName() != given)
        return false;
    button->setAccessibleName(button->toolTip());
    button->setProperty(givenNameProperty, button->toolTip());
    // The change is only observed; the button still receives the event.
    return false;
}

} // namespace velk
