/*
 * Holds the display rules of a tab capsule as pure functions: opacities and close button
 * visibility from the selected and hovered flags, the icon colour from the session, and the
 * context menu as a plain list. Selection takes precedence over hover in each opacity.
 */
#include "SessionTabButtonPresenter.h"

#include "NewSessionMenuModel.h"
#include "SessionStatusStyle.h"

#include <Velk/Sessions/TerminalSession.h>

using namespace Qt::StringLiterals;

namespace velk {

const DynamicColor& SessionTabButtonPresenter::iconColor(const TerminalSession& session)
{
    return session.tintColorID() ? tabTintColor(*session.tintColorID()) : SessionStatusStyle::statusColor(session);
}

double SessionTabButtonPresenter::titleOpacity(bool selected, bool hovered)
{
    return selected ? 1.0 : hovered ? 0.95 : 0.82;
}

bool SessionTabButtonPresenter::showsCloseButton(bool selected, bool hovered)
{
    return selected || hovered;
}

double SessionTabButtonPresenter::baseFillOpacity(bool selected, bool hovered)
{
    return hovered && !selected ? 0.5 : 0.0;
}

double SessionTabButtonPresenter::tintWashOpacity(bool selected, bool hovered)
{
    return selected ? 0.22 : hovered ? 0.14 : 0.10;
}

QList<TabMenuEntry> SessionTabButtonPresenter::contextMenu(bool hasPullRequest, bool hasMonitoring)
{
    using Action = TabMenuEntry::Action;
    // An empty pair of braces is a separator, the default action. Each optional group brings its
    // own trailing separator, so leaving one out never leaves two lines together before
    // "Customize…".
    QList<TabMenuEntry> entries{
        {Action::moveToNewWindow, u"Move to New Window"_s},
        {Action::openBrowserInTab, u"Open Browser in Tab"_s},
        {},
    };
    if (hasMonitoring)
        entries.append({{Action::monitoring, u"Triage"_s}, {}});
    entries.append({{Action::customize, u"Customize…"_s}, {}});
    // The title stays empty here; the menu builder gets the text from the pull-request badge.
    if (hasPullRequest)
        entries.append({{Action::openPullRequest, {}}, {}});
    for (const auto& here : NewSessionMenuModel::hereItems())
        entries.append({Action::openHere, here.title});
    entries.append({{}, {Action::remindMe, u"Remind Me About This Later"_s}});
    return entries;
}

} // namespace velk
