/*
 * Makes several buttons act as one keyboard stop by rewriting their focus policies and filtering
 * their key presses. An arrow key becomes focus and a click on a neighbouring option. The click
 * does not move the Tab stop by itself: that waits for refresh(), which follow() reaches through a
 * property that leads from the option to its group.
 */
#include "ChoiceGroup.h"

#include "AccessibleChoice.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QVariant>

namespace velk {

namespace {

constexpr const char* groupProperty = "velkChoiceGroup";

bool chosen(const QAbstractButton* button)
{
    const auto* choice = dynamic_cast<const AccessibleChoice*>(button);
    return choice && choice->isChosen();
}

} // namespace

ChoiceGroup::ChoiceGroup(const QList<QAbstractButton*>& options, QObject* parent)
    : QObject(parent)
{
    for (QAbstractButton* button : options) {
        // The policy is saved before refresh() takes Tab focus away, so that it can be given back
        // later.
        m_options.append({button, int(button->focusPolicy()) | Qt::TabFocus});
        button->setProperty(groupProperty, QVariant::fromValue(static_cast<QObject*>(this)));
        button->installEventFilter(this);
    }
    refresh();
}

void ChoiceGroup::refresh()
{
    const bool anyChosen = std::any_of(m_options.begin(), m_options.end(),
                                       [](const Option& option) { return option.button && chosen(option.button); });
    bool stopPlaced = false;
    for (const Option& option : std::as_const(m_options)) {
        if (!option.button)
            continue;
        // The first match wins: with options A, B, C and B chosen, only B keeps Tab focus; with
        // none chosen, A does.
        const bool stop = !stopPlaced && (!anyChosen || chosen(option.button));
        stopPlaced = stopPlaced || stop;
        option.button->setFocusPolicy(Qt::FocusPolicy(stop ? option.policy : option.policy & ~int(Qt::TabFocus)));
    }
}

void ChoiceGroup::follow(QWidget& option)
{
    if (auto* group = qobject_cast<ChoiceGroup*>(option.property(groupProperty).value<QObject*>()))
        group->refresh();
}

bool ChoiceGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Arrows on the numeric pad carry KeypadModifier, so it is let in; other modifiers leave the
    // key to the button.
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
        return false;
    int by = 0;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        by = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        by = 1;
        break;
    default:
        return false;
    }
    qsizetype at = -1;
    for (qsizetype index = 0; index < m_options.size(); ++index)
        if (m_options[index].button == watched)
            at = index;
    // As in a group of radio buttons, the ends hold: the arrows do not wrap around.
    for (qsizetype next = at + by; at >= 0 && next >= 0 && next < m_options.size(); next += by) {
        QAbstractButton* button = m_options[next].button;
        // Destroyed, hidden and disabled options are stepped over; if no other is left on that
        // side, focus and choice stay.
        if (!button || !button->isVisible() || !button->isEnabled())
            continue;
        button->setFocus(by < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        button->click();
        break;
    }
    // Consumed even when nothing moved, so the button does not handle the arrow as well.
    return true;
}

} // namespace velk
