/*
 * Sorts a window's tabs into sidebar sections and applies pins dropped on them. Each terminal
 * session names its own bucket for the model's reference time, so bucketedTabs and
 * groupingMovesWithTime agree as long as both ask with m_now.
 */
#include "SidebarModel.h"

#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Windows/WindowSessionModel.h>

namespace velk {

SidebarModel::SidebarModel(WindowSessionModel& window, QDateTime now)
    : m_window(window)
    , m_now(std::move(now))
{
}

SidebarGroups SidebarModel::bucketedTabs() const
{
    SidebarGroups groups;
    const QList<TerminalSession*> sessions = m_window.store().sessions();
    for (const TabEntry& tab : m_window.tabs()) {
        // Tabs of other kinds have no bucket and go straight to the active section.
        if (tab.kind != TabEntry::Kind::terminal) {
            groups.active.append(tab);
            continue;
        }
        const auto found = std::find_if(sessions.begin(), sessions.end(),
                                        [&tab](const TerminalSession* session) { return session->id() == tab.id; });
        // A terminal tab whose session is not in the store appears in no section.
        if (found == sessions.end())
            continue;
        // Bucket 1 and unknown numbers fall to the default, the active section.
        switch ((*found)->sidebarBucket(m_now)) {
        case 0:
            groups.review.append(tab);
            break;
        case 2:
            groups.background.append(*found);
            break;
        case 3:
            groups.idle.append(tab);
            break;
        default:
            groups.active.append(tab);
            break;
        }
    }
    return groups;
}

bool SidebarModel::groupingMovesWithTime() const
{
    // Quiet time only ever moves a terminal one way, so comparing with a far later time is enough.
    const QDateTime later = m_now.addDays(1);
    // One terminal whose bucket differs a day later is enough for true; with no terminals the
    // answer is false.
    const QList<TerminalSession*> sessions = m_window.terminalSessions();
    return std::any_of(sessions.begin(), sessions.end(), [this, &later](const TerminalSession* session) {
        return session->sidebarBucket(m_now) != session->sidebarBucket(later);
    });
}

bool SidebarModel::applyPinDrop(SessionPin pin, const QStringList& ids)
{
    bool changed = false;
    const QList<TerminalSession*> sessions = m_window.terminalSessions();
    for (const QString& text : ids) {
        const QUuid id = QUuid::fromString(text);
        // fromString gives a null UUID for text it cannot parse.
        if (id.isNull())
            continue;
        const auto found = std::find_if(sessions.begin(), sessions.end(),
                                        [&id](const TerminalSession* session) { return session->id() == id; });
        if (found == sessions.end())
            continue;
        TerminalSession& session = **found;
        // Skipped terminals leave changed as it was, so a drop that pins nothing returns false.
        if (pin == SessionPin::background && session.isBackground())
            continue;
        if (pin == SessionPin::foreground && !session.isBackground())
            continue;
        session.setPin(pin);
        changed = true;
    }
    return changed;
}

bool SidebarModel::showsYarrowPills(bool enabled, YarrowTokenSource::Kind source)
{
    return enabled && source != YarrowTokenSource::Kind::none;
}

} // namespace velk
