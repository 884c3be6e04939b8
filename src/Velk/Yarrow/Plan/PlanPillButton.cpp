/*
 * Ties the pill to the window's view mode in one direction: a click writes the plan mode into the
 * window model, and the model's change signal, rather than the click itself, brings the symbol,
 * tint and accessible state up to date. The look therefore also follows mode changes made
 * elsewhere.
 */
#include "PlanPillButton.h"

#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/ReturnPress.h>
#include <Velk/Shell/TabAccessible.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QEvent>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int horizontalPadding = 8;
constexpr int symbolSize = 11;

} // namespace

PlanPillButton::PlanPillButton(WindowSessionModel& window, QWidget* parent)
    : ChangesIconPill(u"list.bullet.rectangle"_s, u"Plan"_s, parent)
    , m_window(window)
{
    // 27 wide: 11 for the symbol and 8 on either side.
    setPillWidth(symbolSize + 2 * horizontalPadding);
    pressWithReturn(*this);
    TabAccessible::install();
    connect(this, &QAbstractButton::clicked, this, &PlanPillButton::showPlan);
    connect(&m_window, &WindowSessionModel::viewModeChanged, this, &PlanPillButton::refresh);
    refresh();
}

bool PlanPillButton::isActive() const
{
    return m_window.viewMode() == ViewMode::plan();
}

void PlanPillButton::showPlan()
{
    m_window.setViewMode(ViewMode::plan());
}

void PlanPillButton::changeEvent(QEvent* event)
{
    ChangesIconPill::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void PlanPillButton::refresh()
{
    const bool on = isActive();
    setSymbolName(on ? u"list.bullet.rectangle.fill"_s : u"list.bullet.rectangle"_s);
    // The accent is resolved for the palette's present appearance, which is why changeEvent has to
    // run this again when the palette changes.
    setTint(on ? std::optional(Palette::accent().resolve(appearanceOf(palette()))) : std::nullopt);
    TabAccessible::describe(*this, accessibleName(), QString());
}

} // namespace velk
