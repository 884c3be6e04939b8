#pragma once

#include "SessionRecords.h"

#include <VelkSupport/Debouncer.h>
#include <VelkSync/TabCustomization.h>

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QThreadPool>

#include <optional>

namespace velk {

// The state that outlives a run, in three JSON files of Velk's data folder: per-folder tab
// customizations, the open terminal tabs and the standalone browser tabs. Writes are debounced by
// 250 ms per file and done, atomically, one after another on a background thread. A file that does
// not decode is set aside as NAME.corrupt, and one written by a newer Velk is never overwritten.
// GUI thread.
class SessionPersistence : public QObject {
    Q_OBJECT

public:
    static constexpr int fileVersion = 1;

    // Reads the files of `folder` at once.
    explicit SessionPersistence(QString folder, QObject* parent = nullptr);
    ~SessionPersistence() override;

    // The process's one instance over Velk's data folder, made on first use unless one was installed.
    static SessionPersistence& shared();
    // Tests install their own; nullptr goes back to the default.
    static void setShared(SessionPersistence* persistence);

    // The user's choice to reopen tabs at launch; the tab files are neither read nor written without it.
    static bool restoreTabsOnLaunch();
    void setRestoreTabsOnLaunch(bool restore);

    std::optional<sync::TabCustomization> customization(const QString& cwd) const;
    // The one saved under `key`, a folder's name as canonicalFolderKey or plainFolderKey gives it:
    // asks the file system nothing.
    std::optional<sync::TabCustomization> customizationUnder(const QString& key) const;
    void setCustomization(const sync::TabCustomization& customization, const QString& cwd);

    const QList<OpenTabRecord>& openTabs() const { return m_openTabs; }
    void setOpenTabs(QList<OpenTabRecord> tabs);
    const QList<BrowserRecord>& browserTabs() const { return m_browserTabs; }
    void setBrowserTabs(QList<BrowserRecord> tabs);

    // Writes everything now and waits for it: the last thing before the application quits.
    void flushNow();

    // The path with "." and ".." resolved, symbolic links followed and trailing slashes removed.
    static QString canonicalFolderKey(const QString& path);
    // The same without asking the file system: symbolic links stay.
    static QString plainFolderKey(const QString& path);

private:
    enum class File { customizations, openTabs, browserTabs };
    struct FileState {
        QString name;
        Debouncer* debouncer = nullptr;
        bool frozen = false; // written by a newer Velk: never overwrite it
    };

    void load();
    // The file's collection (the value under `key`), or nothing when the file is missing, set
    // aside as corrupt, or frozen.
    std::optional<QJsonValue> readCollection(File file, const QString& key, QJsonValue::Type type);
    void setAside(const FileState& state, const QString& why);
    QByteArray encode(File file) const;
    static QByteArray encodeOpenTabs(const QList<OpenTabRecord>& tabs);
    // Replaces each tab's folder by where it really leads, for those that answer in time.
    static void canonicalizeFolders(QList<OpenTabRecord>& tabs);
    void schedule(File file);
    void submitWrite(File file, QByteArray content);
    void submitOpenTabs(QList<OpenTabRecord> tabs);
    QString filePath(const FileState& state) const;
    FileState& state(File file);

    QString m_folder;
    QHash<QString, sync::TabCustomization> m_customizations;
    QList<OpenTabRecord> m_openTabs;
    QList<BrowserRecord> m_browserTabs;
    FileState m_files[3];
    QThreadPool m_io;
};

} // namespace velk
