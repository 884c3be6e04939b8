/*
 * Keeps tab customizations, open tabs and browser tabs in memory and mirrors each to its own JSON
 * file in one folder. The constructor loads the files; after that the setters change the memory
 * and schedule a debounced write, which hands a copy of the content to a pool with a single
 * thread. Removals go through the same pool, so disk work happens in the order it was submitted. A
 * file marked frozen is neither written nor removed. flushNow() skips the debounce and blocks
 * until the pool is idle.
 */
#include "SessionPersistence.h"

#include "FolderQuestion.h"
#include "Log.h"

#include <Velk/AgentChannel/AtomicFile.h>
#include <Velk/AgentChannel/RunFolder.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr auto writeDelay = 250ms;
const auto restoreKey = u"velk.restoreTabsOnLaunch"_s;

// Runs on the pool's thread, where no caller can take an error, so a failure is only logged. The
// memory keeps its state, and the next change submits the file again.
void writeAtomically(const QString& path, const QByteArray& content)
{
    if (auto written = writeFileAtomically(path, content); !written)
        qCWarning(lcSessions).noquote() << "session file write failed:" << written.error();
}

} // namespace

SessionPersistence::SessionPersistence(QString folder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
{
    QDir().mkpath(m_folder);
    const QString names[] = {u"tab-customizations.json"_s, u"open-tabs.json"_s, u"browser-tabs.json"_s};
    // The names must stand in the order of File's values, because state() uses the value as the
    // index into m_files.
    for (int i = 0; i < 3; ++i)
        m_files[i] = {names[i], new Debouncer(writeDelay, this), false};
    // With more than one thread, an older write could land after a newer one, or a removal before
    // the write it should follow.
    m_io.setMaxThreadCount(1);
    // Loading comes last: it needs the folder and the file names set above, and may mark a file
    // frozen.
    load();
}

SessionPersistence::~SessionPersistence()
{
    // A change still waiting for its debounce is written rather than lost.
    for (FileState& file : m_files)
        file.debouncer->fireNow();
    // The writes fired above are only queued by then; this waits until they are on the disk.
    m_io.waitForDone();
}

namespace {

// Stands in for the default instance while set. It is a plain pointer: setShared() neither takes
// ownership nor deletes the one it replaces.
SessionPersistence* installedPersistence = nullptr;

} // namespace

SessionPersistence& SessionPersistence::shared()
{
    if (installedPersistence)
        return *installedPersistence;
    // Created at first use, so installing another instance before that keeps the default data
    // folder untouched. It is never deleted, so its destructor does not run at exit; a change
    // still in its debounce then needs flushNow().
    static SessionPersistence* instance = new SessionPersistence(velkDataPath());
    return *instance;
}

void SessionPersistence::setShared(SessionPersistence* persistence)
{
    installedPersistence = persistence;
}

bool SessionPersistence::restoreTabsOnLaunch()
{
    // A setting that was never stored counts as on.
    return QSettings().value(restoreKey, true).toBool();
}

void SessionPersistence::setRestoreTabsOnLaunch(bool restore)
{
    QSettings().setValue(restoreKey, restore);
    // Turning it on writes nothing by itself; the files come back with the next setOpenTabs() or
    // setBrowserTabs().
    if (restore)
        return;
    m_openTabs.clear();
    m_browserTabs.clear();
    for (File file : {File::openTabs, File::browserTabs}) {
        FileState& tabs = state(file);
        // Cancelled before the removal is queued, or the pending write would bring the file back
        // afterwards. Writes already handed to the pool run ahead of the removal, so their files
        // are deleted too.
        tabs.debouncer->cancel();
        if (tabs.frozen)
            continue;
        m_io.start([path = filePath(tabs)] { QFile::remove(path); });
    }
}

std::optional<sync::TabCustomization> SessionPersistence::customization(const QString& cwd) const
{
    // Resolving the folder asks the file system; a caller that already holds a canonical key can
    // use customizationUnder() and skip that.
    return customizationUnder(canonicalFolderKey(cwd));
}

std::optional<sync::TabCustomization> SessionPersistence::customizationUnder(const QString& key) const
{
    const auto found = m_customizations.constFind(key);
    if (found == m_customizations.constEnd() || found->isEmpty())
        return std::nullopt;
    return *found;
}

void SessionPersistence::setCustomization(const sync::TabCustomization& customization, const QString& cwd)
{
    const QString key = canonicalFolderKey(cwd);
    // An empty customization removes the entry, so the file does not gather folders with nothing
    // to say about them.
    if (customization.isEmpty())
        m_customizations.remove(key);
    else
        m_customizations.insert(key, customization);
    schedule(File::customizations);
}

void SessionPersistence::setOpenTabs(QList<OpenTabRecord> tabs)
{
    if (!restoreTabsOnLaunch())
        return;
    // Named as they really lead when written, off the GUI thread: a folder on a mount that does not
    // answer would hold every window while it was asked.
    for (OpenTabRecord& tab : tabs)
        tab.cwd = plainFolderKey(tab.cwd);
    // The memory holds the cleaned names, not the resolved ones; only the copy being written has
    // its links followed.
    m_openTabs = std::move(tabs);
    schedule(File::openTabs);
}

void SessionPersistence::setBrowserTabs(QList<BrowserRecord> tabs)
{
    if (!restoreTabsOnLaunch())
        return;
    m_browserTabs = std::move(tabs);
    schedule(File::browserTabs);
}

void SessionPersistence::flushNow()
{
    const bool restore = restoreTabsOnLaunch();
    for (File file : {File::customizations, File::openTabs, File::browserTabs}) {
        // The current content is submitted directly below, so a pending write would only repeat
        // it.
        state(file).debouncer->cancel();
        // With restoring off, only the customizations are written, so the tab files removed by
        // setRestoreTabsOnLaunch() do not reappear.
        if (file == File::openTabs && restore)
            submitOpenTabs(m_openTabs);
        else if (file == File::customizations || restore)
            submitWrite(file, encode(file));
    }
    // Blocks the caller until the folder questions and the writes queued so far are done.
    m_io.waitForDone();
}

QString SessionPersistence::canonicalFolderKey(const QString& path)
{
    const QString key = plainFolderKey(path);
    // A folder that does not answer keeps its name as given: the one its shell reports.
    const QString resolved = FolderQuestion::ask<QString>(key, [key] { return QFileInfo(key).canonicalFilePath(); })
                                 .value_or(QString());
    // canonicalFilePath() is empty for a folder that does not exist, which then keeps its cleaned
    // name. If "/tmp/link" leads to "/srv/app", "/tmp/link/" gives "/srv/app"; a missing "/gone/"
    // gives "/gone".
    return resolved.isEmpty() ? key : plainFolderKey(resolved);
}

QString SessionPersistence::plainFolderKey(const QString& path)
{
    // Works on the text alone, without the file system: "/home/me/./src/" becomes "/home/me/src".
    // The size check below keeps the root "/" from being cut to nothing.
    QString key = QDir::cleanPath(path);
    while (key.size() > 1 && key.endsWith(u'/'))
        key.chop(1);
    return key;
}

void SessionPersistence::canonicalizeFolders(QList<OpenTabRecord>& tabs)
{
    QStringList folders;
    for (const OpenTabRecord& tab : std::as_const(tabs))
        folders.append(tab.cwd);
    const QList<std::optional<QString>> resolved =
        FolderQuestion::askAll<QString>(folders, [](const QString& folder) { return QFileInfo(folder).canonicalFilePath(); });
    // The answers are matched to the tabs by index. A folder without an answer, or one that does
    // not exist, keeps the name it had.
    for (qsizetype i = 0; i < tabs.size(); ++i)
        if (resolved[i] && !resolved[i]->isEmpty())
            tabs[i].cwd = plainFolderKey(*resolved[i]);
}

void SessionPersistence::load()
{
    // Customizations load whether or not tabs are restored. A bad entry is skipped by itself and
    // the rest still load.
    if (const auto byCwd = readCollection(File::customizations, u"byCwd"_s, QJsonValue::Object)) {
        const QJsonObject entries = byCwd->toObject();
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            auto customization = sync::tabCustomizationFromJson(entry.value());
            if (!customization) {
                qCWarning(lcSessions).noquote() << "tab-customizations.json: skipped the entry for" << entry.key() << ":"
                                                << sync::describe(customization.error());
                continue;
            }
            if (!customization->isEmpty())
                m_customizations.insert(entry.key(), *customization);
        }
    }
    // With restoring off the tab files are not even opened, and both lists start empty.
    if (!restoreTabsOnLaunch())
        return;
    if (const auto tabs = readCollection(File::openTabs, u"tabs"_s, QJsonValue::Array)) {
        for (const QJsonValue& value : tabs->toArray()) {
            if (auto record = openTabRecordFromJson(value))
                m_openTabs.append(*record);
            else
                qCWarning(lcSessions).noquote() << "open-tabs.json: skipped a tab:" << sync::describe(record.error());
        }
    }
    if (const auto tabs = readCollection(File::browserTabs, u"tabs"_s, QJsonValue::Array)) {
        for (const QJsonValue& value : tabs->toArray()) {
            if (auto record = browserRecordFromJson(value))
                m_browserTabs.append(*record);
            else
                qCWarning(lcSessions).noquote() << "browser-tabs.json: skipped a tab:" << sync::describe(record.error());
        }
    }
}

std::optional<QJsonValue> SessionPersistence::readCollection(File file, const QString& key, QJsonValue::Type type)
{
    FileState& fileState = state(file);
    QFile input(filePath(fileState));
    // A missing file is the normal state of a first run, so it is not logged.
    if (!input.exists())
        return std::nullopt;
    if (!input.open(QIODevice::ReadOnly)) {
        qCWarning(lcSessions).noquote() << fileState.name << "cannot be read:" << input.errorString();
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(input.readAll());
    input.close();
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(u"version"_s);
    // JSON numbers are doubles, so the version is also checked to be whole: 2.0 passes, while 1.5
    // differs from what toInteger() returns and fails. Text that does not parse gives a document
    // that is no object, and a missing version is not a number.
    if (!document.isObject() || !version.isDouble() || version.toDouble() != static_cast<double>(version.toInteger())) {
        setAside(fileState, u"it is not a session file"_s);
        return std::nullopt;
    }
    // A newer Velk's file is read for what this build understands of it, and never written over.
    if (version.toInteger() > fileVersion) {
        fileState.frozen = true;
        qCWarning(lcSessions).noquote() << fileState.name << "was written by a newer Velk (version" << version.toInteger()
                                        << "); it is read but left as it is";
    }
    const QJsonValue collection = object.value(key);
    if (collection.type() != type) {
        // A newer file may well keep its content under another key, so it stays in place. Any
        // other file is moved away, which leaves its name free for the next write.
        if (!fileState.frozen)
            setAside(fileState, u"its \""_s + key + u"\" is missing or of the wrong type"_s);
        return std::nullopt;
    }
    return collection;
}

void SessionPersistence::setAside(const FileState& fileState, const QString& why)
{
    // An earlier damaged copy is kept too: the first free name of NAME.corrupt, NAME.corrupt.2, ...
    const QString path = filePath(fileState);
    QString corrupt = path + u".corrupt"_s;
    for (int n = 2; QFile::exists(corrupt); ++n)
        corrupt = path + u".corrupt."_s + QString::number(n);
    // QFile::rename() does not overwrite an existing file, so a copy kept earlier cannot be lost
    // here.
    if (QFile::rename(path, corrupt))
        qCWarning(lcSessions).noquote() << fileState.name << "does not decode:" << why << "; kept as" << corrupt;
    else
        qCWarning(lcSessions).noquote() << fileState.name << "does not decode:" << why << "; it could not be set aside";
}

// Encodes what the memory holds at the call, so it belongs on the thread that changes the lists,
// not on the pool. The version put at the root is what readCollection() demands on the next
// launch.
QByteArray SessionPersistence::encode(File file) const
{
    QJsonObject root{{u"version"_s, fileVersion}};
    switch (file) {
    case File::customizations: {
        QJsonObject byCwd;
        for (auto entry = m_customizations.begin(); entry != m_customizations.end(); ++entry)
            byCwd.insert(entry.key(), sync::toJson(entry.value()));
        root.insert(u"byCwd"_s, byCwd);
        break;
    }
    case File::openTabs:
        return encodeOpenTabs(m_openTabs);
    case File::browserTabs: {
        QJsonArray tabs;
        for (const BrowserRecord& record : m_browserTabs)
            tabs.append(toJson(record));
        root.insert(u"tabs"_s, tabs);
        break;
    }
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void SessionPersistence::schedule(File file)
{
    // The content is taken now: the write carries the state of the last change. A burst of changes
    // (a pane's width dragged, a folder changing at every prompt) is written no later than the delay
    // after its first change, so a process ended at any moment loses no more than that.
    Debouncer& debouncer = *state(file).debouncer;
    if (file == File::openTabs) {
        // The list itself is captured, not its JSON, because the folder names are still to be
        // resolved on the pool's thread before encoding.
        debouncer.scheduleWithinDelay([this, tabs = m_openTabs] { submitOpenTabs(tabs); });
        return;
    }
    debouncer.scheduleWithinDelay([this, file, content = encode(file)] { submitWrite(file, content); });
}

void SessionPersistence::submitOpenTabs(QList<OpenTabRecord> tabs)
{
    const FileState& fileState = state(File::openTabs);
    // Checked when the write is submitted, here and in submitWrite(), which between them carry
    // every write.
    if (fileState.frozen)
        return;
    // The folders are asked together, on the writing thread: one folder that does not answer costs the
    // write one question's time, and the writes stay in their order.
    m_io.start([path = filePath(fileState), tabs = std::move(tabs)]() mutable {
        // The task works on its own copy and does not capture this, so the lists can change
        // meanwhile without a lock.
        canonicalizeFolders(tabs);
        writeAtomically(path, encodeOpenTabs(tabs));
    });
}

// Uses only its argument, which lets the pool's thread call it while encode() serves the same
// format from memory.
QByteArray SessionPersistence::encodeOpenTabs(const QList<OpenTabRecord>& tabs)
{
    QJsonArray records;
    for (const OpenTabRecord& record : tabs)
        records.append(toJson(record));
    return QJsonDocument(QJsonObject{{u"version"_s, fileVersion}, {u"tabs"_s, records}}).toJson(QJsonDocument::Compact);
}

void SessionPersistence::submitWrite(File file, QByteArray content)
{
    const FileState& fileState = state(file);
    if (fileState.frozen)
        return;
    // The path is built before the task starts, so the pool's thread does not read m_files or
    // m_folder.
    m_io.start([path = filePath(fileState), content = std::move(content)] { writeAtomically(path, content); });
}

QString SessionPersistence::filePath(const FileState& fileState) const
{
    return m_folder + u'/' + fileState.name;
}

SessionPersistence::FileState& SessionPersistence::state(File file)
{
    // No bounds check: a new File value needs its own slot in m_files and its name in the
    // constructor.
    return m_files[static_cast<int>(file)];
}

} // namespace velk
