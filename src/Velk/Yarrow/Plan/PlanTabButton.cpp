/*
 * Expresses the chosen state as a look, semi-bold and opaque against medium at 0.82 opacity, and
 * renews the accessible description with it. Buttons start unselected and don't change on a click;
 * their owner calls setSelected.
 */
#include "PlanTabButton.h"

#include <Velk/Shell/TabAccessible.h>

namespace velk {

namespace {

GlassLabelPill::Look tabLook(bool selected)
{
    GlassLabelPill::Look look;
    look.horizontalPadding = 14;
    look.weight = selected ? QFont::DemiBold : QFont::Medium;
    look.opacity = selected ? 1.0 : 0.82;
    return look;
}

} // namespace

PlanTabButton::PlanTabButton(const QString& text, QWidget* parent)
    : GlassLabelPill(text, tabLook(false), parent)
{
    TabAccessible::install();
    TabAccessible::describe(*this, text, QString());
}

void PlanTabButton::setSelected(bool selected)
{
    m_selected = selected;
    setLook(tabLook(selected));
    TabAccessible::describe(*this, text(), QString());
}

} // namespace velk
