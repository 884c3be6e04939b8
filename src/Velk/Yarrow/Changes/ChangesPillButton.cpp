/*
 * Keeps a pill button in step with the window's view mode. A click only sets the mode; the filled
 * symbol and the tint follow when viewModeChanged runs refresh, so a switch made elsewhere shows
 * in the same way. The window is held by reference and must outlive the pill.
 */
#include "ChangesPillButton.h"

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

ChangesPillButton::ChangesPillButton(WindowSessionModel& window, QWidget* parent)
    : ChangesIconPill(u"rectangle.split.3x1"_s, u"Changes"_s, parent)
    , m_window(window)
{
    // The symbol plus padding on both sides: 11 + 2 * 8 = 27 px.
    setPillWidth(symbolSize + 2 * horizontalPadding);
    pressWithReturn(*this);
    TabAccessible::install();
    connect(this, &QAbstractButton::clicked, this, [this] { m_window.setViewMode(ViewMode::changes()); });
    connect(&m_window, &WindowSessionModel::viewModeChanged, this, &ChangesPillButton::refresh);
    refresh();
}

bool ChangesPillButton::selected() const
{
    return m_window.viewMode() == ViewMode::changes();
}

void ChangesPillButton::changeEvent(QEvent* event)
{
    ChangesIconPill::changeEvent(event);
    // The tint is a colour already resolved for one appearance, so it has to be worked out again
    // when the palette changes.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void ChangesPillButton::refresh()
{
    const bool on = selected();
    setSymbolName(on ? u"rectangle.split.3x1.fill"_s : u"rectangle.split.3x1"_s);
    setTint(on ? std::optional(Palette::accent().resolve(appearanceOf(palette()))) : std::nullopt);
    TabAccessible::describe(*this, accessibleName(), QString());
}

} // namespace velk
