/*
 * Works out what a sidebar row displays from the current state of its terminal or browser session:
 * titles, tooltip, icon, context menu and the opacities behind the hover effect. Most answers are
 * chains of fallbacks in which the first usable source wins, so the order of the checks is the
 * behaviour. The functions keep no state and change no session. A menu is returned as plain
 * entries that name an action and, for pinning, the pin to set; carrying it out is left to the
 * caller.
 */
#include "SidebarRowPresenter.h"

#include <Velk/Browser/BrowserSession.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Tabs/NewSessionMenuModel.h>

using namespace Qt::StringLiterals;

namespace velk {

QString SidebarRowPresenter::rowTitle(const TerminalSession& session)
{
    // A custom title can be set and still be empty; that counts as no custom title, so the row
    // doesn't end up blank.
    if (session.customTitle() && !session.customTitle()->isEmpty())
        return *session.customTitle();
    if (session.detectedRole())
        return session.detectedRole()->label();
    return session.title();
}

QString SidebarRowPresenter::helpText(const TerminalSession& session)
{
    QStringList parts;
    if (const auto& role = session.detectedRole()) {
        parts.append(role->label());
        // The port is a part of its own, not glued to the label: a role labelled "Server" on port
        // 3000 in the repository "shop" gives "Server · :3000 · shop".
        if (const auto port = role->port())
            parts.append(u':' + QString::number(*port));
    } else {
        parts.append(session.title());
    }
    if (session.repoName())
        parts.append(*session.repoName());
    return parts.join(u" · "_s);
}

std::optional<QString> SidebarRowPresenter::leadingSymbol(const TerminalSession& session)
{
    if (session.iconSymbolName())
        return session.iconSymbolName();
    if (session.detectedRole())
        return session.detectedRole()->symbolName();
    // This looks at the pin itself, not at isBackground(): a terminal that is in the background
    // under automatic detection gets no pin symbol.
    if (session.pin() == SessionPin::background)
        return u"pin.fill"_s;
    return std::nullopt;
}

// The entry offers the opposite of the present state. Under auto_ that depends on where the
// terminal is now: in the background it offers foreground, otherwise background. Any explicit pin
// is offered its removal, back to auto_, so going from a background pin to a foreground pin takes
// more than one step.
SidebarMenuEntry SidebarRowPresenter::pinItem(SessionPin pin, bool isBackground)
{
    using Action = SidebarMenuEntry::Action;
    switch (pin) {
    case SessionPin::auto_:
        if (isBackground)
            return {Action::pin, u"Pin out of Background"_s, SessionPin::foreground};
        return {Action::pin, u"Pin to Background"_s, SessionPin::background};
    case SessionPin::background:
        return {Action::pin, u"Unpin from Background"_s, SessionPin::auto_};
    // Both share the return below the switch, which also covers a value outside the enum.
    case SessionPin::foreground:
    case SessionPin::idle:
        break;
    }
    return {Action::pin, u"Unpin (auto-detect)"_s, SessionPin::auto_};
}

QList<SidebarMenuEntry> SidebarRowPresenter::contextMenu(const TerminalSession& session)
{
    return contextMenu(session.pin(), session.isBackground(), session.pullRequest());
}

QList<SidebarMenuEntry> SidebarRowPresenter::contextMenu(SessionPin pin, bool isBackground,
                                                         const std::optional<PullRequestInfo>& pullRequest)
{
    using Action = SidebarMenuEntry::Action;
    // A default entry, written {}, is a separator. The list ends with one, so whatever is appended
    // next starts a new group.
    QList<SidebarMenuEntry> entries{
        {Action::moveToNewWindow, u"Move to New Window"_s, std::nullopt},
        {Action::openBrowserInTab, u"Open Browser in Tab"_s, std::nullopt},
        {},
        {Action::triage, u"Triage"_s, std::nullopt},
        {},
        {Action::customize, u"Customize…"_s, std::nullopt},
        {},
    };
    // The pull request brings its own separator along; without one, neither is added and no two
    // separators end up side by side.
    if (pullRequest) {
        entries.append({Action::openPullRequest, u"Open PR #%1 in Browser"_s.arg(pullRequest->number), std::nullopt});
        entries.append(SidebarMenuEntry{});
    }
    for (const auto& here : NewSessionMenuModel::hereItems())
        entries.append({Action::openHere, here.title, std::nullopt});
    entries.append(SidebarMenuEntry{});
    entries.append(pinItem(pin, isBackground));
    entries.append(SidebarMenuEntry{});
    entries.append({Action::remindMe, u"Remind Me About This Later"_s, std::nullopt});
    return entries;
}

QList<SidebarMenuEntry> SidebarRowPresenter::browserContextMenu()
{
    using Action = SidebarMenuEntry::Action;
    // The first entry has an empty title but a real action, so separators must be told apart by
    // their action and not by a missing title.
    return {
        {Action::openTerminalInTab, {}, std::nullopt},
        {},
        {Action::customize, u"Customize…"_s, std::nullopt},
    };
}

bool SidebarRowPresenter::hasSecondLine(const TerminalSession& session)
{
    return session.repoName().has_value() || session.runningAgent().has_value();
}

QString browserRowTitle(const BrowserSession& browser)
{
    if (browser.customTitle() && !browser.customTitle()->isEmpty())
        return *browser.customTitle();
    // A page title of exactly "New Tab" counts as no title, so a page that has an address shows
    // its host instead.
    if (!browser.title().isEmpty() && browser.title() != u"New Tab"_s)
        return browser.title();
    if (browser.url() && !browser.url()->host().isEmpty())
        return browser.url()->host();
    return u"New Tab"_s;
}

double tintWashOpacity(bool selected, double hovered)
{
    // Selection ignores the hover value. Otherwise the wash runs in a straight line from 0.08 to
    // 0.12; halfway in, at 0.5, it is 0.10.
    return selected ? 0.18 : 0.08 + (0.12 - 0.08) * hovered;
}

double titleOpacity(bool selected, double hovered)
{
    // Unselected, the title goes from 0.82 to 0.95, so at a hover of 0.5 it is 0.885.
    return selected ? 1.0 : 0.82 + (0.95 - 0.82) * hovered;
}

BrowserRowIcon browserRowIcon(bool loading, bool hasSymbol, bool hasFavicon)
{
    // Loading comes first, so a tab with its own symbol still shows the spinner until the page is
    // done.
    if (loading)
        return BrowserRowIcon::spinner;
    if (hasSymbol)
        return BrowserRowIcon::symbol;
    return hasFavicon ? BrowserRowIcon::favicon : BrowserRowIcon::globe;
}

QList<QPair<qreal, QColor>> sidebarBorderStops(std::optional<sync::TabTint> themeTint, Appearance appearance)
{
    if (themeTint) {
        const QColor tint = tabTintColor(*themeTint).resolve(appearance);
        return {{0, withOpacity(tint, 0.6)}, {0.35, withOpacity(tint, 0.28)}, {1, withOpacity(tint, 0.06)}};
    }
    return {{0, withOpacity(Palette::separatorStrong().resolve(appearance), 0.75)},
            {0.35, withOpacity(Palette::separator().resolve(appearance), 0.35)},
            {1, withOpacity(Palette::separator().resolve(appearance), 0.08)}};
}

} // namespace velk
