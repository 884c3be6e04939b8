/*
 * Implements a checkable tool button that acts as a tab. Its checked state is the selection, so
 * select() and a click both end in the toggled signal, which also renews the accessible
 * description.
 */
#include "SettingsTabButton.h"

#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/TabAccessible.h>

#include <QPainter>
#include <QPainterPath>

namespace velk {

SettingsTabButton::SettingsTabButton(const QString& label, QWidget* parent)
    : QToolButton(parent)
{
    setText(label);
    setCheckable(true);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(20, 20));
    setMinimumWidth(72);
    TabAccessible::install();
    TabAccessible::describe(*this, label, QString());
    connect(this, &QToolButton::toggled, this, [this] { TabAccessible::describe(*this, text(), QString()); });
}

bool SettingsTabButton::isSelected() const
{
    return isChecked();
}

void SettingsTabButton::select()
{
    // In an exclusive button group this also unchecks the button that was selected before.
    setChecked(true);
}

void SettingsTabButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    // The style draws no focus frame on a flat tool button.
    if (!hasFocus())
        return;
    QPainter painter(this);
    QPainterPath ring;
    // Inset by one pixel on each side: a 72 by 50 button gets a 70 by 48 ring.
    ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    paintFocusRing(painter, ring, appearanceOf(palette()));
}

} // namespace velk
