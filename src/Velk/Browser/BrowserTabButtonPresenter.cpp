/*
 * Maps a few flags and an optional tint to the capsule's icon, colour and opacities. The functions
 * keep no state, so equal arguments give equal results, and BrowserTabButton can call them both
 * for its layout and while painting.
 */
#include "BrowserTabButtonPresenter.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Tabs/SessionStatusStyle.h>

namespace velk {

BrowserTabButtonPresenter::Icon BrowserTabButtonPresenter::icon(bool isLoading, bool hasSymbol, bool hasFavicon)
{
    if (isLoading)
        return Icon::spinner;
    if (hasSymbol)
        return Icon::symbol;
    return hasFavicon ? Icon::favicon : Icon::globe;
}

const DynamicColor& BrowserTabButtonPresenter::symbolColor(std::optional<sync::TabTint> tint)
{
    return tint ? tabTintColor(*tint) : Palette::textSecondary();
}

double BrowserTabButtonPresenter::titleOpacity(bool selected, bool hovered)
{
    if (selected)
        return 1.0;
    return hovered ? 0.95 : 0.82;
}

bool BrowserTabButtonPresenter::showsCloseButton(bool selected, bool hovered)
{
    return selected || hovered;
}

double BrowserTabButtonPresenter::fillOpacity(bool selected, bool hovered)
{
    // The condition groups as (not selected and hovered), so a selected tab gets 0.0 even under
    // the pointer.
    return !selected && hovered ? 0.5 : 0.0;
}

double BrowserTabButtonPresenter::borderOpacity(bool selected, bool hovered)
{
    if (selected)
        return 0.22;
    return hovered ? 0.14 : 0.1;
}

} // namespace velk
