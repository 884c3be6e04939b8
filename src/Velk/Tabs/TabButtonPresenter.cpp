/*
 * Turns a tab's state into opacities, an icon choice, colours and menu entries, storing nothing,
 * so callers ask again whenever the state changes. The selected and hovered flags drive the
 * opacities and the close button, while the session or its tint drives the colours.
 */
#include "TabButtonPresenter.h"

#include "NewSessionMenuModel.h"
#include "SessionStatusStyle.h"

#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Shell/Palette.h>

using namespace Qt::StringLiterals;

namespace velk {

double TabButtonPresenter::titleOpacity(bool selected, bool hovered)
{
    // Selection wins over hovering: a tab that is both gets 1.0, not 0.95.
    return selected ? 1.0 : hovered ? 0.95 : 0.82;
}

bool TabButtonPresenter::showsCloseButton(bool selected, bool hovered)
{
    return selected || hovered;
}

double TabButtonPresenter::fillOpacity(bool selected, bool hovered)
{
    return hovered && !selected ? 0.5 : 0.0;
}

double TabButtonPresenter::tintOpacity(bool selected, bool hovered)
{
    return selected ? 0.22 : hovered ? 0.14 : 0.10;
}

TabButtonPresenter::BrowserIcon TabButtonPresenter::browserIcon(bool isLoading, bool hasSymbol, bool hasFavicon)
{
    if (isLoading)
        return BrowserIcon::spinner;
    if (hasSymbol)
        return BrowserIcon::symbol;
    return hasFavicon ? BrowserIcon::favicon : BrowserIcon::globe;
}

const DynamicColor& TabButtonPresenter::browserSymbolColor(std::optional<sync::TabTint> tint)
{
    // The colour is returned unresolved, so the caller still picks its light or dark value by
    // appearance.
    return tint ? tabTintColor(*tint) : Palette::textSecondary();
}

const DynamicColor& TabButtonPresenter::terminalIconColor(const TerminalSession& session)
{
    return session.tintColorID() ? tabTintColor(*session.tintColorID()) : SessionStatusStyle::statusColor(session);
}

QList<TabMenuEntry> TabButtonPresenter::terminalMenu(bool hasPullRequest, bool hasMonitoring)
{
    using Action = TabMenuEntry::Action;
    // The empty braces make a default entry, which is a separator.
    QList<TabMenuEntry> entries{
        {Action::moveToNewWindow, u"Move to New Window"_s},
        {Action::openBrowserInTab, u"Open Browser in Tab"_s},
        {},
    };
    // Each optional group brings its own trailing separator, so leaving it out never puts two
    // separators side by side.
    if (hasMonitoring)
        entries.append({{Action::monitoring, u"Triage"_s}, {}});
    entries.append({{Action::customize, customizeTitle.toString()}, {}});
    // This entry has an empty title too, so separators must be recognised by their action and not
    // by a missing title.
    if (hasPullRequest)
        entries.append({{Action::openPullRequest, {}}, {}});
    // These entries share one action and differ only in title and position.
    for (const auto& here : NewSessionMenuModel::hereItems())
        entries.append({Action::openHere, here.title});
    entries.append({{}, {Action::remindMe, u"Remind Me About This Later"_s}});
    return entries;
}

} // namespace velk
