#include "WelcomeThemeStep.h"

#include "WelcomeChoices.h"
#include "WelcomeStepHeader.h"
#include "WelcomeSwatch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

WelcomeThemeStep::WelcomeThemeStep(WindowSessionModel& window, std::optional<sync::TabTint> selected, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
    , m_selected(selected)
{
    auto* column = WelcomeStepHeader::stepColumn(
        *this, window,
        {.title = u"Choose your new tab color"_s,
         .subtitle = u"Every new tab starts with this color. Any single tab can be changed later from its Customize menu."_s,
         .symbol = u"paintpalette"_s,
         .showsAppIcon = false});
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch();
    QList<std::optional<sync::TabTint>> tints{std::nullopt};
    for (sync::TabTint tint : sync::allTabTints)
        tints.append(tint);
    for (const std::optional<sync::TabTint>& tint : tints) {
        auto* swatch = new WelcomeSwatch(tint, this);
        swatch->setSelected(tint == m_selected);
        connect(swatch, &QAbstractButton::clicked, this, [this, tint] { select(tint); });
        m_swatches.append(swatch);
        row->addWidget(swatch);
    }
    row->addStretch();
    column->addLayout(row);
}

void WelcomeThemeStep::select(std::optional<sync::TabTint> tint)
{
    m_selected = tint;
    for (WelcomeSwatch* swatch : std::as_const(m_swatches))
        swatch->setSelected(swatch->tint() == tint);
    WelcomeChoices::chooseTint(m_window, tint);
}

} // namespace velk
