// The session's folder and what follows from it: repository, pull request, saved tab customization,
// sidebar bucket.
#include "TerminalSession.h"

#include "FolderQuestion.h"
#include "Log.h"
#include "PullRequestProbe.h"
#include "PullRequestRefreshTick.h"
#include "SessionPersistence.h"

#include <QFileInfo>

#include <utility>

namespace velk {

namespace {

constexpr qint64 idleAfterMilliseconds = 300'000;

} // namespace

void TerminalSession::setWorkingDirectory(const QString& folder)
{
    const bool changed = folder != m_workingDirectory;
    m_workingDirectory = folder;
    // Before the shell's second prompt no command has run in it that could have changed the answer.
    refreshRepoName(m_shellPrompts <= 1 ? pullRequestAnswerStands : std::chrono::milliseconds{});
    if (!changed)
        return;
    Q_EMIT workingDirectoryChanged(folder);
    applyCustomization(folder);
}

void TerminalSession::refreshRepoName(std::chrono::milliseconds freshFor)
{
    // Asked off the GUI thread: a folder on a mount that stopped answering would hold every window
    // (and the keystroke typed next) for as long as the question is given. The pull request follows
    // the answer, and is looked up again if the answer comes after the question was given up on.
    // An answer about a folder the session has left is dropped; one that comes late about the folder it
    // is in is taken, so a mount that answers again brings the repository back without another prompt.
    const QString folder = PullRequestProbe::standardizePath(m_workingDirectory);
    const auto current = [this, folder] { return PullRequestProbe::standardizePath(m_workingDirectory) == folder; };
    FolderQuestion::askLater<std::optional<QString>>(
        folder, this, [folder] { return PullRequestProbe::findRepoRoot(folder); },
        [this, current, freshFor](const std::optional<QString>& root) {
            if (!current())
                return;
            std::optional<QString> name;
            if (root)
                name = QFileInfo(*root).fileName();
            if (name != m_repoName) {
                m_repoName = name;
                Q_EMIT repoNameChanged(name);
            }
            refreshPullRequestWithin(freshFor);
        },
        // A folder that does not answer keeps the name it had until it does.
        [this, current, freshFor] {
            if (current())
                refreshPullRequestWithin(freshFor);
        });
}

void TerminalSession::refreshPullRequest()
{
    refreshPullRequestWithin(pullRequestAnswerStands);
}

void TerminalSession::refreshPullRequestWithin(std::chrono::milliseconds freshFor)
{
    // A lookup in a folder that does not answer would only wait too, holding one of the probe's
    // threads each time the prompt comes back; the session keeps what it had.
    if (FolderQuestion::isStalled(PullRequestProbe::standardizePath(m_workingDirectory)))
        return;
    // Outside a repository there is no branch to ask about: no lookup thread, no answer to wake for.
    if (!m_repoName) {
        dropPullRequestLookup();
        if (!m_terminated)
            followPullRequestTick(&PullRequestRefreshTick::seldom());
        if (std::exchange(m_pullRequest, std::nullopt))
            Q_EMIT pullRequestChanged(std::nullopt);
        return;
    }
    // In a repository the answer picks the pace; until it comes, the session keeps the one it had.
    if (!m_terminated && !m_pullRequestTick)
        followPullRequestTick(&PullRequestRefreshTick::often());
    startPullRequestLookup(std::nullopt, freshFor);
}

void TerminalSession::startPullRequestLookup(const std::optional<QString>& askedBranch,
                                             std::chrono::milliseconds freshFor)
{
    // A lookup still running for the folder answers as freshly as a new one (a tab restored at
    // launch asks as it is made, then again at its shell's first prompt). Only a checkout since it
    // read the branch can change the answer: the branch is read again once it ends.
    if (m_pullRequestLookup && !m_pullRequestLookup->isFinished() && m_pullRequestLookupFolder == m_workingDirectory) {
        m_pullRequestLookAgain = true;
        return;
    }
    // Each lookup answers through a watcher the session owns: only the newest one is connected, and
    // none outlives the session, so an answer never reaches a session that is gone.
    dropPullRequestLookup();
    m_pullRequestLookAgain = false;
    m_pullRequestLookupFolder = m_workingDirectory;
    m_pullRequestLookup = std::make_unique<QFutureWatcher<PullRequestProbe::Answer>>();
    auto* lookup = m_pullRequestLookup.get();
    connect(lookup, &QFutureWatcherBase::finished, this, [this, lookup] {
        const PullRequestProbe::Answer answer = lookup->result();
        if (!m_terminated)
            followPullRequestTick(answer.canChangeSoon ? &PullRequestRefreshTick::often() : &PullRequestRefreshTick::seldom());
        if (std::exchange(m_pullRequestLookAgain, false) && !m_terminated)
            startPullRequestLookup(answer.branch);
        if (answer.sameBranch || answer.pullRequest == m_pullRequest)
            return;
        m_pullRequest = answer.pullRequest;
        Q_EMIT pullRequestChanged(m_pullRequest);
    });
    lookup->setFuture(PullRequestProbe::probe(m_workingDirectory, askedBranch, freshFor));
}

void TerminalSession::refreshPullRequestOnTick()
{
    // A lookup still running for the same folder is as fresh as a new one would be; starting over
    // would drop it, and a lookup slower than the period would never answer.
    if (m_pullRequestLookup && !m_pullRequestLookup->isFinished())
        return;
    // The folder may have become a repository (or stopped being one) without a prompt saying so;
    // the pull request is looked up once that is known.
    refreshRepoName();
}

void TerminalSession::followPullRequestTick(PullRequestRefreshTick* tick)
{
    if (tick == m_pullRequestTick)
        return;
    disconnect(m_pullRequestRefresh);
    m_pullRequestTick = tick;
    if (tick)
        m_pullRequestRefresh = tick->subscribe(this, [this] { refreshPullRequestOnTick(); });
}

void TerminalSession::dropPullRequestLookup()
{
    if (!m_pullRequestLookup)
        return;
    // Deleted later: this may run inside a slot of the watcher's own signal.
    m_pullRequestLookup->disconnect(this);
    m_pullRequestLookup.release()->deleteLater();
}

bool TerminalSession::isBackground() const
{
    switch (m_pin) {
    case SessionPin::foreground:
    case SessionPin::idle:
        return false;
    case SessionPin::background:
        return true;
    case SessionPin::auto_:
        return m_detectedRole.has_value();
    }
    return false;
}

int TerminalSession::sidebarBucket(const QDateTime& now) const
{
    if (m_needsAttention)
        return 0;
    if (m_pin == SessionPin::idle)
        return 3;
    if (isBackground())
        return 2;
    switch (m_status.kind) {
    case SessionStatus::Kind::completed:
    case SessionStatus::Kind::failed:
        return 3;
    case SessionStatus::Kind::launching:
        return 1;
    case SessionStatus::Kind::running:
    case SessionStatus::Kind::waitingForInput:
        if (!m_lastContentChangeAt.isValid())
            return 1;
        // Counted in milliseconds: 300.5 s is already more than 300 s.
        return m_lastContentChangeAt.msecsTo(now) > idleAfterMilliseconds ? 3 : 1;
    }
    return 1;
}

void TerminalSession::applyCustomization(const QString& folder)
{
    // The look saved under the folder's name as given is applied at once. Where the folder really leads
    // (a symbolic link's target, the name its look is saved under) is asked off the GUI thread: a folder
    // on a mount that stopped answering would hold the window, and the key typed next, while it was
    // asked. Should it lead elsewhere, the look saved there follows, as it would have come first (the
    // new tab's tint, filled in meanwhile, stays where that look has none).
    if (const auto saved = SessionPersistence::shared().customizationUnder(SessionPersistence::plainFolderKey(folder)))
        applySavedCustomization(*saved, false);
    if (!m_folderUntold)
        followCustomizationWhereFolderLeads(folder);
}

void TerminalSession::applySavedCustomization(const sync::TabCustomization& saved, bool keepNewTabTint)
{
    m_suppressCustomizationWriteback = true;
    setCustomTitle(saved.customTitle);
    if (saved.tintColorID || !keepNewTabTint || !m_tintIsNewTabDefault)
        setTintColorID(saved.tintColorID);
    setIconSymbolName(saved.iconSymbolName);
    m_suppressCustomizationWriteback = false;
}

void TerminalSession::followCustomizationWhereFolderLeads(const QString& folder)
{
    const QString key = SessionPersistence::plainFolderKey(folder);
    FolderQuestion::askLater<QString>(
        key, this, [key] { return QFileInfo(key).canonicalFilePath(); },
        [this, folder, key](const QString& resolved) {
            if (m_workingDirectory != folder || resolved.isEmpty())
                return;
            const QString leadsTo = SessionPersistence::plainFolderKey(resolved);
            if (leadsTo == key)
                return;
            if (const auto saved = SessionPersistence::shared().customizationUnder(leadsTo))
                applySavedCustomization(*saved, true);
        },
        [] {});
}

void TerminalSession::setCustomTitle(const std::optional<QString>& title)
{
    if (title == m_customTitle)
        return;
    m_customTitle = title;
    Q_EMIT customizationChanged();
    writeCustomizationBack();
}

void TerminalSession::setTintColorID(std::optional<sync::TabTint> tint)
{
    // Choosing a tint, even the default one, makes it the folder's own.
    const bool wasNewTabDefault = std::exchange(m_tintIsNewTabDefault, false);
    if (tint == m_tintColorID && !wasNewTabDefault)
        return;
    const bool changed = tint != m_tintColorID;
    m_tintColorID = tint;
    if (changed)
        Q_EMIT customizationChanged();
    writeCustomizationBack();
}

void TerminalSession::applyNewTabTint(sync::TabTint tint)
{
    if (m_tintColorID)
        return;
    m_tintColorID = tint;
    m_tintIsNewTabDefault = true;
    Q_EMIT customizationChanged();
}

void TerminalSession::setIconSymbolName(const std::optional<QString>& symbolName)
{
    if (symbolName == m_iconSymbolName)
        return;
    m_iconSymbolName = symbolName;
    Q_EMIT customizationChanged();
    writeCustomizationBack();
}

void TerminalSession::writeCustomizationBack()
{
    if (m_suppressCustomizationWriteback)
        return;
    const std::optional<sync::TabTint> tint = m_tintIsNewTabDefault ? std::nullopt : m_tintColorID;
    SessionPersistence::shared().setCustomization({m_customTitle, tint, m_iconSymbolName}, m_workingDirectory);
}

} // namespace velk
