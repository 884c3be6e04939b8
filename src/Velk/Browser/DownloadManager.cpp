/*
 * Takes browser downloads from the engine's offer to a final phase. track picks and reserves a
 * path in the writing folder and ties the transfer's signals to a DownloadItem; a completed
 * transfer goes on through moveToDownloads, while other endings go straight to finish, the one
 * place here that sets a phase. Item changes are passed on as the manager's own changed signal.
 * Reserved paths cover the time from choosing a path to the end of its transfer, so two running
 * downloads do not write to one file.
 */
#include "DownloadManager.h"

#include "DownloadMove.h"
#include "WebDownload.h"

#include <Velk/Sessions/FolderQuestion.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace velk {

// The application object becomes the owner, so it must exist before the first call.
DownloadManager& DownloadManager::shared()
{
    static auto* manager = new DownloadManager(QCoreApplication::instance());
    return *manager;
}

DownloadManager::DownloadManager(QObject* parent)
    : QObject(parent)
    , m_moves(&DownloadManager::downloadsFolder)
{
}

// An item whose file is still being moved counts as active, because its phase stays inProgress
// until the move reports back.
bool DownloadManager::hasActiveDownloads() const
{
    return std::any_of(m_items.begin(), m_items.end(), [](const DownloadItem* item) { return !item->phase().isFinal(); });
}

bool DownloadManager::hasFinishedDownloads() const
{
    return std::any_of(m_items.begin(), m_items.end(), [](const DownloadItem* item) { return item->phase().isFinal(); });
}

void DownloadManager::track(WebDownload* download)
{
    const QUrl source = download->url();
    auto* item = new DownloadItem(initialFilename(source.isEmpty() ? std::nullopt : std::optional(source)),
                                  source.isEmpty() ? std::nullopt : std::optional(source), this);
    // The item can outlive the transfer, so the callbacks hold a guarded pointer and do nothing
    // once the transfer is gone.
    QPointer<WebDownload> transfer = download;
    item->cancelAction = [transfer] {
        if (transfer)
            transfer->cancel();
    };

    // Velk's own folder is asked within the usual limit too: a home on a mount that stopped
    // answering must not hold the window either.
    const QString folder = writingFolder();
    const QString name = DownloadMove::safeName(download->suggestedFileName());
    // The lambda takes copies, the reserved set included, so it does not touch the manager's
    // members while the folder is being asked.
    const std::optional<QString> chosen =
        FolderQuestion::ask<QString>(folder, [folder, name, reserved = m_reservedPaths] {
            QDir().mkpath(folder);
            return freePath(folder, name, reserved);
        });
    if (!chosen) {
        // Listed before it fails, so the failure shows up as an ended item in the list.
        insert(item);
        finish(*item, DownloadItem::Phase::failed(u"Velk's own downloads folder does not answer."_s));
        download->cancel();
        return;
    }
    const QString written = *chosen;
    // The file may not exist yet, so the disk check alone would give the same path to a second
    // download. With report.pdf reserved, the next one gets report-2.pdf.
    m_reservedPaths.insert(written);
    const QFileInfo destination(written);
    download->setDestination(destination.absolutePath(), destination.fileName());
    // The item shows the suggested name even when the file is written under a numbered one, since
    // the number only avoids a clash in the writing folder.
    item->setFilename(name);
    item->setDestinationPath(written);
    if (download->totalBytes() > 0)
        item->setTotalBytes(download->totalBytes());

    QPointer<DownloadItem> tracked = item;
    auto progress = [tracked, transfer] {
        if (!tracked || !transfer || tracked->phase().isFinal())
            return;
        const qint64 total = transfer->totalBytes();
        const qint64 received = transfer->receivedBytes();
        // An unknown size is reported as 0 or less and leaves the known total alone.
        if (total > 0)
            tracked->setTotalBytes(total);
        // 50 of 200 bytes gives 0.25, and more bytes than announced stay at 1.0. Without a total
        // the last fraction is kept while the byte count still moves.
        const double fraction = total > 0 ? std::min(1.0, double(received) / double(total)) : tracked->fractionCompleted();
        tracked->setProgress(fraction, received);
    };
    connect(download, &WebDownload::progressChanged, item, progress);
    connect(download, &WebDownload::finishedChanged, item, [this, tracked, transfer, written, name] {
        if (!tracked || !transfer || !transfer->isFinished())
            return;
        // Released here because a successful move changes the destination path, by which finish
        // would look up the reservation. The written file itself now keeps the name taken.
        m_reservedPaths.remove(written);
        const DownloadItem::Phase phase = transfer->finalPhase();
        // An item cancelled before its transfer reported completion is not moved; finish then
        // leaves its phase as it is.
        if (phase.kind == DownloadItem::Phase::Kind::completed && !tracked->phase().isFinal())
            moveToDownloads(*tracked, written, name);
        else
            finish(*tracked, phase);
    });
    // Inserted once its fields are set, so the manager emits one change for the new item. The
    // transfer is accepted last, when destination and connections are in place.
    insert(item);
    download->accept();
}

void DownloadManager::moveToDownloads(DownloadItem& item, const QString& written, const QString& name)
{
    // The transfer has ended: there is nothing left to stop.
    item.cancelAction = nullptr;
    QPointer<DownloadItem> tracked = &item;
    m_moves.move(item, written, name, item.receivedBytes(), [this, tracked, written](const DownloadMove::Outcome& outcome) {
        if (!outcome.movedTo) {
            // Named as the file it is: two downloads of one name are written under two names.
            tracked->setFilename(QFileInfo(written).fileName());
            tracked->setPlaceNote(u"The file could not be moved to the Downloads folder: "_s + outcome.error
                                  + u". Kept in "_s + QFileInfo(written).absolutePath() + u'.');
        } else {
            tracked->setDestinationPath(*outcome.movedTo);
            tracked->setFilename(QFileInfo(*outcome.movedTo).fileName());
        }
        // A failed move also ends as completed: the download itself succeeded, and the place note
        // tells where the file is.
        finish(*tracked, DownloadItem::Phase::completed());
    });
}

void DownloadManager::insert(DownloadItem* item)
{
    m_items.prepend(item);
    connect(item, &DownloadItem::changed, this, &DownloadManager::changed);
    Q_EMIT changed();
}

void DownloadManager::finish(DownloadItem& item, const DownloadItem::Phase& phase)
{
    // Keeps the first final phase: a later report, such as that of a cancelled transfer, changes
    // nothing.
    if (item.phase().isFinal())
        return;
    if (const auto path = item.destinationPath())
        m_reservedPaths.remove(*path);
    item.cancelAction = nullptr;
    // A download of unknown size may still stand at fraction 0, so it is filled up before the
    // phase tells views that it is complete.
    if (phase.kind == DownloadItem::Phase::Kind::completed)
        item.setProgress(1.0, item.receivedBytes());
    item.setPhase(phase);
}

void DownloadManager::cancel(DownloadItem& item)
{
    if (item.phase().isFinal())
        return;
    // Final before the transfer stops: what the stopping transfer reports on its way out is dropped.
    const auto action = std::exchange(item.cancelAction, nullptr);
    finish(item, DownloadItem::Phase::cancelled());
    // Taken out of the item beforehand, because finish clears the field.
    if (action)
        action();
}

void DownloadManager::clearFinished()
{
    QList<DownloadItem*> kept;
    bool removed = false;
    for (DownloadItem* item : std::as_const(m_items)) {
        if (item->phase().isFinal()) {
            // Deletion waits for the event loop, so an item that is just emitting a signal stays
            // valid until it returns. Disconnecting keeps its later changes from being passed on.
            item->deleteLater();
            disconnect(item, nullptr, this, nullptr);
            removed = true;
        } else {
            kept.append(item);
        }
    }
    if (!removed)
        return;
    m_items = std::move(kept);
    Q_EMIT changed();
}

QString DownloadManager::downloadsFolder()
{
    const QString configured = qEnvironmentVariable("XDG_DOWNLOAD_DIR");
    // An unset or relative value fails this test and falls through to the desktop's folder.
    if (QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!desktop.isEmpty())
        return desktop;
    return QDir::home().filePath(u"Downloads"_s);
}

QString DownloadManager::writingFolder()
{
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::home().filePath(u".local/share"_s);
    return QDir(data).filePath(u"Velk/Downloads"_s);
}

// Tries the plain name first, then counts from 2, as numberedName adds no number below that:
// a.pdf, a-2.pdf, a-3.pdf. The answer holds only for the moment of the check, so the caller has to
// reserve it.
QString DownloadManager::freePath(const QString& folderPath, const QString& name, const QSet<QString>& reserved)
{
    const QDir folder(folderPath);
    QString candidate = folder.filePath(name);
    for (int counter = 2; QFileInfo::exists(candidate) || reserved.contains(candidate); ++counter)
        candidate = folder.filePath(DownloadMove::numberedName(name, counter));
    return candidate;
}

// An address whose path ends in a slash has an empty last part and is listed as "download", like
// one without an address.
QString DownloadManager::initialFilename(const std::optional<QUrl>& url)
{
    if (!url)
        return u"download"_s;
    const QString last = url->fileName();
    return last.isEmpty() || last == u"/" ? u"download"_s : last;
}

} // namespace velk
