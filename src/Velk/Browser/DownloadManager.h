#pragma once

#include "DownloadItem.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace velk {

class WebDownload;

// Every download started in a browser pane or tab, newest first, for the life of the process.
// Files land in the user's download folder under the suggested name, or the first free name
// with "-2", "-3"… before the extension; a name handed to a running download is not given to
// another one even before its file exists. Each item ends in exactly one final phase: the first
// one reported stays. GUI thread.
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
    // The engine places each download in a folder of its own before track() chooses its file, and
    // looks there on the GUI thread: it is given the downloads folder once a question off the GUI
    // thread found that it answers, and a folder that always answers while it does not.
    void placeEngineDownloads(std::function<void(const QString&)> setEngineFolder);
    // Removes every item that has ended; the files stay where they are.
    void clearFinished();
    // Stops the item's transfer and marks it cancelled at once.
    void cancel(DownloadItem& item);

    // $XDG_DOWNLOAD_DIR, else the desktop's download folder, else ~/Downloads. Not created here.
    static QString downloadsFolder();
    // The path a download suggested under `suggestedFilename` is saved at: "/" becomes "_", an empty
    // name "download", and a name taken on disk or by a running download gets the next free counter.
    QString destinationPath(const QString& suggestedFilename) const;
    // What a download is listed as until its file is chosen: the last part of its address.
    static QString initialFilename(const std::optional<QUrl>& url);

Q_SIGNALS:
    // The list or any listed item changed.
    void changed();

private:
    // Asks off the GUI thread whether the downloads folder answers.
    void askAboutFolder();
    void learnFolder(const QString& folder, bool answers);
    void insert(DownloadItem* item);
    void finish(DownloadItem& item, const DownloadItem::Phase& phase);
    // destinationPath() in `folder`, apart from `reserved`; any thread.
    static QString freePath(const QString& folder, const QString& suggestedFilename, const QSet<QString>& reserved);

    QList<DownloadItem*> m_items;
    // Paths chosen for downloads that have not ended yet.
    QSet<QString> m_reservedPaths;
    std::function<void(const QString&)> m_setEngineFolder;
    // The downloads folder last heard of, and whether it answered then.
    QString m_knownFolder;
    bool m_knownFolderAnswers = false;
    // The folder a question is out about that has not answered yet: one that answers does so at once.
    QString m_askedFolder;
};

} // namespace velk
