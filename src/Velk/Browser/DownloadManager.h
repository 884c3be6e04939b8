#pragma once

#include "DownloadItem.h"
#include "DownloadMoveQueue.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace velk {

class WebDownload;

// Every download started in a browser pane or tab, newest first, for the life of the process.
// The engine writes each download into a folder of Velk's own on the local disk, never into the
// user's downloads folder: it looks at the folder it writes to on the GUI thread, and the downloads
// folder may be on a mount that stops answering. A finished file is then moved, off the GUI thread
// and after the files that finished before it, into the downloads folder under the suggested name,
// or the first free name with "-2", "-3"… before the extension; the item runs until it is there, and
// meanwhile says it is moving, or that the folder does not answer. A move that fails leaves the file
// where it was written, and the item says so and where. Each item ends in exactly one final phase:
// the first one reported stays. GUI thread.
class DownloadManager : public QObject {
    Q_OBJECT

public:
    static DownloadManager& shared();

    explicit DownloadManager(QObject* parent = nullptr);

    QList<DownloadItem*> items() const { return m_items; }
    bool hasActiveDownloads() const;
    bool hasFinishedDownloads() const;

    // Takes over a download the web engine offers: chooses its file, follows it, lists it.
    void track(WebDownload* download);
    // Removes every item that has ended; the files stay where they are.
    void clearFinished();
    // Stops the item's transfer and marks it cancelled at once.
    void cancel(DownloadItem& item);

    // $XDG_DOWNLOAD_DIR, else the desktop's download folder, else ~/Downloads. Not created here.
    static QString downloadsFolder();
    // Where the engine writes downloads: Downloads in Velk's own data folder. Not created here.
    static QString writingFolder();
    // What a download is listed as until its file is chosen: the last part of its address.
    static QString initialFilename(const std::optional<QUrl>& url);

Q_SIGNALS:
    // The list or any listed item changed.
    void changed();

private:
    void insert(DownloadItem* item);
    void finish(DownloadItem& item, const DownloadItem::Phase& phase);
    // Moves a finished file into the downloads folder; the item completes once it is there, or
    // once the move failed and it stays where it was written.
    void moveToDownloads(DownloadItem& item, const QString& written, const QString& name);
    // A path in `folder` for `name` that no file and none of `reserved` has; any thread.
    static QString freePath(const QString& folder, const QString& name, const QSet<QString>& reserved);

    QList<DownloadItem*> m_items;
    // Paths in the writing folder of downloads still being written.
    QSet<QString> m_reservedPaths;
    DownloadMoveQueue m_moves;
};

} // namespace velk
