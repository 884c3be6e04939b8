/*
 * Attaches one child object to a widget, which resolves a dynamic colour against the widget's
 * current palette and writes it back. Palette change events repeat that step, and a later apply()
 * swaps the colour in the same follower.
 */
#include "FollowedTextColour.h"

#include <Velk/Shell/Appearance.h>

#include <QEvent>
#include <QWidget>

namespace velk {

FollowedTextColour::FollowedTextColour(QWidget& widget, const DynamicColor& colour)
    : QObject(&widget)
    , m_widget(widget)
    , m_colour(colour)
{
    widget.installEventFilter(this);
}

void FollowedTextColour::apply(QWidget& widget, const DynamicColor& colour)
{
    // Only direct children are searched, so a follower belonging to a nested widget is not
    // mistaken for this one's.
    auto* follower = widget.findChild<FollowedTextColour*>(QString(), Qt::FindDirectChildrenOnly);
    if (follower)
        follower->m_colour = colour;
    else
        follower = new FollowedTextColour(widget, colour);
    follower->setColour();
}

bool FollowedTextColour::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_widget && event->type() == QEvent::PaletteChange)
        setColour();
    // The event is only observed; returning false lets the widget handle it too.
    return false;
}

void FollowedTextColour::setColour()
{
    QPalette palette = m_widget.palette();
    const QColor resolved = m_colour.resolve(appearanceOf(palette));
    // Setting the colours it already has sends no palette change, which ends the round.
    if (palette.color(QPalette::WindowText) == resolved && palette.color(QPalette::Text) == resolved
        && palette.color(QPalette::ButtonText) == resolved)
        return;
    // Three roles are set because labels, text views and buttons draw their text with different
    // ones.
    palette.setColor(QPalette::WindowText, resolved);
    palette.setColor(QPalette::Text, resolved);
    palette.setColor(QPalette::ButtonText, resolved);
    m_widget.setPalette(palette);
}

} // namespace velk
