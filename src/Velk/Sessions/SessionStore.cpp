/*
 * Keeps the open terminal and browser tabs, owning each through a unique pointer and handing out
 * plain pointers looked up by identifier. Opening a terminal tab starts its session, attaches a
 * SessionWatch that turns the session's signals into store signals, scans and saves, and then
 * announces the new list. The watches hold raw pointers to sessions, so a watch must go before its
 * session does. Saves hand the whole current list to SessionPersistence and are held back by
 * m_restoring while saved tabs are rebuilt. Construction restores the saved tabs at once, and the
 * answers about their folders arrive later and may close or renumber some.
 */
#include "SessionStore.h"

#include "FolderPresence.h"
#include "FolderQuestion.h"
#include "Log.h"
#include "SessionPersistence.h"
#include "SessionRecords.h"
#include "SessionWatch.h"
#include "TerminalSession.h"
#include "VelkTerminalView.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/Browser/BrowserController.h>
#include <Velk/Browser/BrowserSession.h>
#include <Velk/Shell/SymbolImage.h>
#include <VelkDetect/Classifier.h>
#include <VelkSync/TabTint.h>

#include <QDir>
#include <QHash>
#include <QSet>
#include <QSettings>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {

namespace {

// The delay before a newly observed session's first scan, which comes even if its screen never
// changes.
constexpr auto firstScanDelay = 500ms;
constexpr auto screenChangeThrottle = 1s;
constexpr auto slowTickPeriod = 5s;
const auto newTabTintKey = u"newTab.tint"_s;

// Borrowed, not owned: whoever installs the store destroys it, and the destructor clears this
// pointer if it still names that store.
SessionStore* sharedStore = nullptr;

// Apostrophes belong to their word, so "don't" stays one word.
bool isWordCharacter(QChar c)
{
    // 0x2019 is the typographic apostrophe. Marks count as well, so a combining accent does not
    // end the word it sits in.
    return c.isLetterOrNumber() || c.isMark() || c == u'\'' || c == QChar(0x2019);
}

// The last name in a path, whatever slashes trail it: "/home/me/app//" gives "app". The root stays
// "/", since at least one character is kept, and a text without a slash comes back whole because
// lastIndexOf then gives -1 and the cut starts at 0.
QString lastPathComponent(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    if (trimmed == u"/")
        return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

// A linear search for the first match. The pointer is borrowed from the list, and nullptr means
// that no entry has the identifier.
template <class T>
T* findById(const std::vector<std::unique_ptr<T>>& list, const QUuid& id)
{
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry->id() == id; });
    return found == list.end() ? nullptr : found->get();
}

// Takes every entry with that identifier out of the list, in order.
template <class T>
std::vector<std::unique_ptr<T>> takeById(std::vector<std::unique_ptr<T>>& list, const QUuid& id)
{
    std::vector<std::unique_ptr<T>> taken;
    // The stable partition keeps the remaining tabs in their order, which is also the order they
    // are saved and numbered in. The matches end up behind `kept`; once moved out they leave null
    // pointers there, which the erase removes.
    const auto kept = std::stable_partition(list.begin(), list.end(), [&](const auto& entry) { return entry->id() != id; });
    std::move(kept, list.end(), std::back_inserter(taken));
    list.erase(kept, list.end());
    return taken;
}

} // namespace

SessionStore::SessionStore(QObject* parent)
    : QObject(parent)
    , m_detector(std::make_unique<ServerDetector>())
{
    // Single-shot: each further tick has to be started anew. The generation is read when the timer
    // fires, not when it is connected.
    m_slowTick.setSingleShot(true);
    m_slowTick.setInterval(slowTickPeriod);
    connect(&m_slowTick, &QTimer::timeout, this, [this] { runSlowTick(m_slowTickGeneration); });
    // Runs before a caller can connect to this store, so signals sent during the restore reach no
    // outside listener; whoever builds the store reads the lists afterwards.
    restore();
}

SessionStore::~SessionStore()
{
    if (sharedStore == this)
        sharedStore = nullptr;
    // Scans still running finish first; their results are queued to this store and go with it.
    m_detector.reset();
    // Before the sessions: the watches' timers and connections hold raw pointers to them, and
    // destroying sessions with watches attached could call back into a store that is half gone.
    m_watches.clear();
    m_browserSubscriptions.clear();
    // Every terminal is hung up before the first one is destroyed, so the shells exit side by side
    // rather than one after another.
    for (const auto& session : m_sessions)
        session->terminalView().terminal().pty().terminate();
    m_sessions.clear();
    m_browserSessions.clear();
}

// Never creates a store: asking before setShared has installed one ends the process.
SessionStore& SessionStore::shared()
{
    if (!sharedStore)
        qFatal("SessionStore.shared accessed before VelkApp.init assigned it");
    return *sharedStore;
}

void SessionStore::setShared(SessionStore* store)
{
    sharedStore = store;
}

// A snapshot in tab order. The list does not follow later changes, and its pointers are good only
// while their tabs stay open.
QList<TerminalSession*> SessionStore::sessions() const
{
    QList<TerminalSession*> list;
    list.reserve(qsizetype(m_sessions.size()));
    for (const auto& session : m_sessions)
        list.append(session.get());
    return list;
}

QList<BrowserSession*> SessionStore::browserSessions() const
{
    QList<BrowserSession*> list;
    list.reserve(qsizetype(m_browserSessions.size()));
    for (const auto& browser : m_browserSessions)
        list.append(browser.get());
    return list;
}

TerminalSession* SessionStore::session(const QUuid& id) const
{
    return findById(m_sessions, id);
}

BrowserSession* SessionStore::browserSession(const QUuid& id) const
{
    return findById(m_browserSessions, id);
}

AgentSession* SessionStore::agentSession(const QUuid& sessionId)
{
    return session(sessionId);
}

bool SessionStore::hasSymbolImage(const QString& symbolName) const
{
    return !SymbolImage::resourcePath(symbolName).isEmpty();
}

// Raises the first letter of each word and lowers the rest; other characters pass through and end
// the word. "npm run-DEV" becomes "Npm Run-Dev", and "DON'T" becomes "Don't".
QString SessionStore::capitalizedWords(const QString& text)
{
    QString result;
    result.reserve(text.size());
    bool inWord = false;
    for (const QChar c : text) {
        if (!isWordCharacter(c)) {
            inWord = false;
            result.append(c);
            continue;
        }
        result.append(inWord ? c.toLower() : c.toUpper());
        inWord = true;
    }
    return result;
}

// A tab opened this way looks after its own folder question, whereas restored tabs wait for
// settleRestoredFolder to tell them.
TerminalSession& SessionStore::newTab(const std::optional<QString>& title, const std::optional<QString>& cwd,
                                      const std::optional<QString>& launchCommand)
{
    return openTab(title, cwd, launchCommand, TerminalSession::FolderQuestions::askOwn);
}

// The one way a terminal tab comes into being, for new and restored tabs alike. A given title
// wins; a folder and a command together make one, so "claude" in "/home/me/app" is "Claude — app";
// anything else is numbered. The number is the count of open tabs plus one, as the new tab is not
// in the list yet: the first is "Terminal 1".
TerminalSession& SessionStore::openTab(const std::optional<QString>& title, const std::optional<QString>& cwd,
                                       const std::optional<QString>& launchCommand,
                                       TerminalSession::FolderQuestions folderQuestions)
{
    QString tabTitle;
    if (title)
        tabTitle = *title;
    else if (cwd && launchCommand)
        tabTitle = capitalizedWords(*launchCommand) + u" \u2014 "_s + lastPathComponent(*cwd);
    else
        tabTitle = u"Terminal "_s + QString::number(m_sessions.size() + 1);

    auto owned = std::make_unique<TerminalSession>(QUuid::createUuid(), tabTitle, cwd.value_or(QDir::homePath()),
                                                   launchCommand, nullptr, folderQuestions);
    TerminalSession& session = *owned;
    session.setMonitoringPolicyStore(m_policyStore);
    if (const auto tint = sync::tabTintFromString(QSettings().value(newTabTintKey).toString()))
        session.applyNewTabTint(*tint);
    // The command line already tells which agent is about to run, so the tab need not wait for its
    // first scan to show it.
    if (launchCommand) {
        if (const auto agent = detect::Classifier::classifyCommandLine(*launchCommand))
            session.setRunningAgent(*agent, TerminalSession::now());
    }
    // Started before it is observed: the watch takes its first values from the started session,
    // and signals sent directly from within start() trigger no save or scan.
    session.start();
    observeSession(session);
    m_sessions.push_back(std::move(owned));
    // Sent once the tab is in the list and watched, so a listener can already find it by its
    // identifier.
    Q_EMIT sessionsChanged();
    if (m_policyStore)
        m_policyStore->registerSession(session.id());
    persistOpenTabs();
    return session;
}

BrowserSession& SessionStore::newBrowserTab(const std::optional<QUrl>& url)
{
    // The address is set before the tab is appended, while its signals are not connected yet, so
    // opening a tab saves the list once rather than twice.
    auto owned = BrowserSession::makeStandalone(QUuid::createUuid());
    BrowserSession& browser = *owned;
    // The page loads when its tab is first shown.
    browser.setUrl(url);
    appendBrowserSession(std::move(owned));
    return browser;
}

// Stops the process and the watch first, then takes the tab out of the list, and only then tells
// others and saves, so that both see the list without it. An unknown identifier does nothing,
// which makes a second close harmless.
void SessionStore::closeSession(const QUuid& id)
{
    TerminalSession* found = session(id);
    if (!found)
        return;
    found->terminate();
    if (const auto entry = m_watches.find(id); entry != m_watches.end()) {
        SessionWatch& watch = *entry->second;
        // Cuts the session's connections to the store. The two scan timers are connected with the
        // store as their context, so this does not reach them; they are stopped on their own and
        // go with the watch.
        watch.subscriptions.reset();
        watch.paneSubscription.reset();
        watch.scanTask.stop();
        watch.agentClearTask.stop();
        m_watches.erase(entry);
    }
    if (m_policyStore)
        m_policyStore->unregister(id);
    // Deleted later: the caller may be inside one of the session's own signals.
    for (auto& closed : takeById(m_sessions, id)) {
        // The list no longer owns the session once it is released. With the store as parent it is
        // still destroyed if the store goes before the event loop gets to the deferred deletion.
        closed->setParent(this);
        closed.release()->deleteLater();
    }
    Q_EMIT sessionsChanged();
    clearSlowTickWhenNoRoleLeft();
    persistOpenTabs();
}

void SessionStore::closeBrowserTab(const QUuid& id)
{
    BrowserSession* found = browserSession(id);
    if (!found)
        return;
    found->controller()->close();
    // Dropping the context object disconnects the saving slots, so nothing the closed tab still
    // emits before its deferred deletion saves the list.
    m_browserSubscriptions.erase(id);
    for (auto& closed : takeById(m_browserSessions, id)) {
        closed->setParent(this);
        closed.release()->deleteLater();
    }
    Q_EMIT browserSessionsChanged();
    persistBrowserTabs();
}

MonitoringPolicyStore* SessionStore::monitoringPolicyStore() const
{
    return m_policyStore;
}

// Null is ignored, so a store once set can be replaced but not taken away; setting the same one
// again registers nothing twice. Tabs that were opened earlier, such as those restored in the
// constructor, are registered here, and later ones by openTab.
void SessionStore::setMonitoringPolicyStore(MonitoringPolicyStore* store)
{
    if (!store || store == m_policyStore)
        return;
    m_policyStore = store;
    for (const auto& session : m_sessions) {
        session->setMonitoringPolicyStore(store);
        store->registerSession(session->id());
    }
}

// Rebuilds terminal tabs first, then browser tabs, each group under m_restoring and followed by
// one save. Without the user's choice to reopen tabs nothing is read.
void SessionStore::restore()
{
    if (!SessionPersistence::restoreTabsOnLaunch())
        return;
    SessionPersistence& files = SessionPersistence::shared();

    // Every tab would save the list again; one save at the end writes the same.
    m_restoring = true;
    // A copy: the save further down hands SessionPersistence a new list in place of the one
    // openTabs() refers to.
    const QList<OpenTabRecord> records = files.openTabs();
    // Every tab opens at once, in its order, with its look; its folder is asked after, off the GUI thread,
    // so that no folder on a mount that does not answer holds the window from showing.
    QList<std::pair<QString, QList<QUuid>>> tabsByFolder;
    // Where each folder stands in tabsByFolder, which keeps the order of first appearance. Tabs in
    // A, B and A give A place 0 with the first and third tab, and B place 1 with the second.
    // Folders are compared as text, so two spellings of one folder are asked after separately.
    QHash<QString, qsizetype> folderPlace;
    for (const OpenTabRecord& record : records) {
        TerminalSession& session =
            openTab(std::nullopt, record.cwd, std::nullopt, TerminalSession::FolderQuestions::waitToBeTold);
        if (record.paneWidth)
            session.setBrowserPaneWidth(*record.paneWidth);
        if (record.paneURL && record.paneURL->isValid()) {
            // The pane has to exist before its address can be set, as paneBrowser() may be null
            // until then.
            session.browserController().ensurePaneSession();
            session.paneBrowser()->setUrl(*record.paneURL);
        }
        if (!folderPlace.contains(record.cwd)) {
            folderPlace.insert(record.cwd, tabsByFolder.size());
            tabsByFolder.append({record.cwd, {}});
        }
        tabsByFolder[folderPlace.value(record.cwd)].second.append(session.id());
        // Remembered so that numberRestoredTabsAgain can tell a title given here from one that has
        // changed since.
        m_restoredTitles.insert(session.id(), session.title());
    }
    // Lowered before the save, which would otherwise return without doing anything. The list saved
    // here still holds every restored tab; one whose folder proves missing leaves it later,
    // through closeSession.
    m_restoring = false;
    persistOpenTabs();
    askRestoredFolders(tabsByFolder);

    const QList<BrowserRecord> browserRecords = files.browserTabs();
    if (browserRecords.isEmpty())
        return;
    m_restoring = true;
    QSet<QUuid> seen;
    for (const BrowserRecord& record : browserRecords) {
        QUuid id = record.id;
        // Two tabs under one identifier could be neither found nor closed apart.
        if (seen.contains(id)) {
            id = QUuid::createUuid();
            qCWarning(lcSessions).noquote() << u"restore: browser tab %1 is listed twice; the second one is now %2"_s.arg(
                record.id.toString(QUuid::WithoutBraces).toUpper(), id.toString(QUuid::WithoutBraces).toUpper());
        }
        // Holds the identifiers actually used, new ones included. The first tab of a pair keeps
        // its own, and the save at the end writes the new one, so the clash does not return at the
        // next launch.
        seen.insert(id);
        auto browser = BrowserSession::makeStandalone(id);
        // The look and the address are set before appending, while nothing listens to the tab yet.
        // An address that is not valid is left out and the tab opens without a page.
        browser->setTitle(record.title);
        browser->setCustomTitle(record.customTitle);
        browser->setIconSymbolName(record.iconSymbolName);
        browser->setTintColorID(record.tintColorID);
        if (record.url && record.url->isValid())
            browser->setUrl(record.url);
        appendBrowserSession(std::move(browser));
    }
    m_restoring = false;
    persistBrowserTabs();
}

// Asks about each distinct folder and passes every outcome to settleRestoredFolder, with nullopt
// for a folder that was given up on. The count is set before the first question, so no outcome can
// find it too low.
void SessionStore::askRestoredFolders(const QList<std::pair<QString, QList<QUuid>>>& tabsByFolder)
{
    // One question a folder, all at once: many tabs in folders of a mount that does not answer take one
    // thread a folder, and every later question there gives up at once once these ran out of time.
    m_restoredFoldersUnanswered = tabsByFolder.size();
    for (const auto& [folder, tabs] : tabsByFolder) {
        // Both callbacks hold copies of this closure but share one flag through the pointer.
        // Without it, a folder that ran out of time and then answered would count twice: with two
        // folders the count would reach 0 while the other was still open.
        const auto settle = [this, folder, tabs, told = std::make_shared<bool>(false)](
                                std::optional<FolderPresence> presence) {
            // Told once: an answer after the question was given up on changes nothing.
            if (!std::exchange(*told, true))
                settleRestoredFolder(folder, tabs, presence);
        };
        // The look at the folder captures only its own copy of the path, since it runs off the GUI
        // thread and must not touch the store.
        FolderQuestion::askLater<FolderPresence>(
            folder, this, [folder] { return lookAtFolder(folder); },
            [settle](FolderPresence presence) { settle(presence); }, [settle] { settle(std::nullopt); });
    }
}

// Applies one folder's outcome to all the tabs restored in it. They are looked up by identifier,
// not held by pointer, because a tab may have been closed while the question was open.
void SessionStore::settleRestoredFolder(const QString& folder, const QList<QUuid>& tabs,
                                        std::optional<FolderPresence> presence)
{
    for (const QUuid& id : tabs) {
        TerminalSession* restored = session(id);
        // Closed by the user meanwhile.
        if (!restored)
            continue;
        // Only a folder that is really gone loses its tab. One that does not answer (a network mount not
        // back yet) or cannot be entered (its server gone) keeps it, and its record: its shell then starts
        // outside it as any terminal's does.
        if (!presence)
            qCWarning(lcSessions).noquote() << u"restore: a cwd that does not answer "_s + folder;
        else if (*presence == FolderPresence::unusable)
            qCWarning(lcSessions).noquote() << u"restore: a cwd that cannot be entered "_s + folder;
        if (presence == FolderPresence::missing) {
            qCWarning(lcSessions).noquote() << u"restore: skipping missing cwd "_s + folder;
            dropRestoredTab(id);
            continue;
        }
        // True only for a folder that can be entered. An empty optional equals neither presence,
        // so a folder that did not answer passes the check for a missing one and tells its tabs
        // false.
        restored->folderKnown(presence == FolderPresence::enterable);
    }
    // Counts folders, not tabs, and goes down even if all the folder's tabs were closed meanwhile;
    // otherwise the renumbering would never come.
    if (--m_restoredFoldersUnanswered == 0)
        numberRestoredTabsAgain();
}

void SessionStore::dropRestoredTab(const QUuid& id)
{
    // Sent before the tab is closed, while listeners can still look the session up by this
    // identifier.
    Q_EMIT restoredTabDropped(id);
    closeSession(id);
}

// If the second of "Terminal 1", "Terminal 2" and "Terminal 3" is dropped, the third becomes
// "Terminal 2".
void SessionStore::numberRestoredTabsAgain()
{
    // As if the tabs whose folders are gone had never been restored: those that still carry the number
    // they were given are numbered in their order again, once, after the last answer.
    for (size_t i = 0; i < m_sessions.size(); ++i) {
        // The number is the place among all open tabs, so a renamed tab keeps its title but still
        // uses up its number. Tabs opened since the restore are not in m_restoredTitles and stay
        // as they are.
        TerminalSession& session = *m_sessions[i];
        if (const QString given = m_restoredTitles.value(session.id()); !given.isEmpty() && session.title() == given)
            session.setTitle(u"Terminal "_s + QString::number(qsizetype(i) + 1));
    }
    m_restoredTitles.clear();
}

// Connects one session to the store. The watch remembers the values last acted on, so that a
// signal without a real change neither saves nor announces anything. Its `subscriptions` object is
// the context of the session's connections: destroying it cuts them together.
void SessionStore::observeSession(TerminalSession& session)
{
    auto owned = std::make_unique<SessionWatch>();
    SessionWatch& watch = *owned;
    TerminalSession* observed = &session;
    QObject* context = watch.subscriptions.get();
    watch.needsAttention = session.needsAttention();
    watch.workingDirectory = session.workingDirectory();
    watch.paneURL = paneURLText(session);
    watch.paneWidth = session.browserPaneWidth();

    connect(observed, &TerminalSession::attentionChanged, context, [this, observed, &watch] {
        if (observed->needsAttention() == watch.needsAttention)
            return;
        watch.needsAttention = observed->needsAttention();
        Q_EMIT changed();
    });
    connect(observed, &TerminalSession::frontRequested, context, [this, observed] { Q_EMIT frontRequested(observed->id()); });
    // The session emits these only when the value changes.
    connect(observed, &TerminalSession::hasSelectionChanged, context, [this] { Q_EMIT changed(); });
    connect(observed, &TerminalSession::detectedRoleChanged, context, [this] { Q_EMIT changed(); });
    connect(observed, &TerminalSession::pinChanged, context, [this] { Q_EMIT changed(); });
    connect(observed, &TerminalSession::statusChanged, context, [this] { Q_EMIT changed(); });

    // Compared with the folder last seen, so a shell that reports the same folder after each
    // prompt causes no save.
    connect(observed, &TerminalSession::workingDirectoryChanged, context, [this, &watch](const QString& folder) {
        if (folder == watch.workingDirectory)
            return;
        watch.workingDirectory = folder;
        persistOpenTabs();
    });
    connect(observed, &TerminalSession::paneChanged, context, [this, observed, &watch] {
        // A pane browser that was swapped is followed before the values are compared; otherwise
        // later address changes in the new one would go unnoticed.
        if (observed->paneBrowser() != watch.paneBrowser)
            observePaneBrowser(*observed, watch);
        const std::optional<QString> url = paneURLText(*observed);
        const double width = observed->browserPaneWidth();
        if (url == watch.paneURL && width == watch.paneWidth)
            return;
        watch.paneURL = url;
        watch.paneWidth = width;
        persistOpenTabs();
    });
    observePaneBrowser(session, watch);

    // At most one restart a second: the first change scans at once, later ones within the second
    // leave one scan for its end, so the last change is never lost.
    watch.screenChangeThrottle.setSingleShot(true);
    watch.screenChangeThrottle.setInterval(screenChangeThrottle);
    connect(observed, &TerminalSession::previewLinesChanged, context, [this, observed, &watch] {
        // Sent for every change; only the scan is throttled.
        Q_EMIT screenChanged(observed->id());
        if (watch.screenChangeThrottle.isActive()) {
            watch.screenChangePending = true;
            return;
        }
        watch.screenChangeThrottle.start();
        restartScan(*observed);
    });
    connect(&watch.screenChangeThrottle, &QTimer::timeout, context, [this, observed, &watch] {
        if (!std::exchange(watch.screenChangePending, false))
            return;
        // The delayed scan opens a new second of its own. Changes at 0, 0.3 and 0.7 s ask for
        // scans at 0 and 1 s, and one at 1.2 s then waits until 2 s. If nothing was pending, the
        // timer rests and the next change scans at once.
        watch.screenChangeThrottle.start();
        restartScan(*observed);
    });

    // Both timers end in the same scan. They live in the watch, so the raw session pointer they
    // use is good for as long as they can fire.
    watch.scanTask.setSingleShot(true);
    connect(&watch.scanTask, &QTimer::timeout, this, [this, observed] { scanSession(*observed); });
    watch.agentClearTask.setSingleShot(true);
    connect(&watch.agentClearTask, &QTimer::timeout, this, [this, observed] { scanSession(*observed); });
    watch.scanTask.start(firstScanDelay);
    // Moves only the pointer: the watch stays at its address, which the closures above hold by
    // reference.
    m_watches.emplace(session.id(), std::move(owned));
}

// Follows the address of the session's current pane browser. Replacing paneSubscription destroys
// the former context and with it the connection to the earlier browser, so calling this again
// never leaves two connections. Without a pane nothing is connected.
void SessionStore::observePaneBrowser(TerminalSession& session, SessionWatch& watch)
{
    watch.paneSubscription = std::make_unique<QObject>();
    watch.paneBrowser = session.paneBrowser();
    if (!watch.paneBrowser)
        return;
    connect(watch.paneBrowser, &BrowserSession::urlChanged, watch.paneSubscription.get(), [this, &session, &watch] {
        const std::optional<QString> url = paneURLText(session);
        if (url == watch.paneURL)
            return;
        watch.paneURL = url;
        persistOpenTabs();
    });
}

void SessionStore::appendBrowserSession(std::unique_ptr<BrowserSession> owned)
{
    BrowserSession* browser = owned.get();
    m_browserSessions.push_back(std::move(owned));
    Q_EMIT browserSessionsChanged();
    auto context = std::make_unique<QObject>();
    // One loop can connect all five because these signals share one type. Each save writes the
    // whole list, so it does not matter which value changed.
    for (auto signal : {&BrowserSession::urlChanged, &BrowserSession::titleChanged, &BrowserSession::customTitleChanged,
                        &BrowserSession::iconSymbolNameChanged, &BrowserSession::tintColorIDChanged})
        connect(browser, signal, context.get(), [this] { persistBrowserTabs(); });
    m_browserSubscriptions[browser->id()] = std::move(context);
    persistBrowserTabs();
}

// Saves all terminal tabs in their order, read afresh from the sessions. While m_restoring is set
// this does nothing, as a half-rebuilt list would replace the full one.
void SessionStore::persistOpenTabs()
{
    if (m_restoring)
        return;
    QList<OpenTabRecord> records;
    records.reserve(qsizetype(m_sessions.size()));
    for (const auto& session : m_sessions)
        records.append(openTabRecord(*session));
    SessionPersistence::shared().setOpenTabs(std::move(records));
}

void SessionStore::persistBrowserTabs()
{
    if (m_restoring || !SessionPersistence::restoreTabsOnLaunch())
        return;
    QList<BrowserRecord> records;
    records.reserve(qsizetype(m_browserSessions.size()));
    for (const auto& browser : m_browserSessions) {
        // The values follow the order of BrowserRecord's fields. Several are optional texts, so
        // two of them swapped would still compile and be saved under the wrong names.
        records.append({browser->id(), browser->url(), browser->title(), browser->customTitle(),
                        browser->iconSymbolName(), browser->tintColorID()});
    }
    SessionPersistence::shared().setBrowserTabs(std::move(records));
}

// What restore() needs to bring a tab back. Only the address of a private pane is withheld; its
// width is still saved. A width of 0 or less is left out, and the restored tab then keeps its
// default.
OpenTabRecord SessionStore::openTabRecord(const TerminalSession& session)
{
    OpenTabRecord record{session.workingDirectory(), std::nullopt, std::nullopt};
    // A pane with a private data store is never saved.
    if (const BrowserSession* pane = session.paneBrowser(); pane && !session.browserIsFresh() && pane->url())
        record.paneURL = *pane->url();
    if (session.browserPaneWidth() > 0)
        record.paneWidth = session.browserPaneWidth();
    return record;
}

// The pane's address as text, for telling whether it changed; no pane and a pane without an
// address are the same. It does not look at whether the pane is private, which openTabRecord
// decides when saving.
std::optional<QString> SessionStore::paneURLText(const TerminalSession& session)
{
    const BrowserSession* pane = session.paneBrowser();
    if (!pane || !pane->url())
        return std::nullopt;
    return pane->url()->toString(QUrl::FullyEncoded);
}

// Borrowed from the map and nullptr once the tab is closed, so ask again rather than keep the
// pointer.
SessionWatch* SessionStore::watch(const QUuid& id) const
{
    const auto found = m_watches.find(id);
    return found == m_watches.end() ? nullptr : found->second.get();
}

} // namespace velk
