#include "DownloadManager.h"

#include "WebDownload.h"

#include <Velk/Sessions/FolderQuestion.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// The base and the extension of a file name: the extension follows the last dot, unless that dot
// begins or ends the name.
std::pair<QString, QString> splitExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return {name, QString()};
    return {name.left(dot), name.mid(dot + 1)};
}

} // namespace

DownloadManager& DownloadManager::shared()
{
    static auto* manager = new DownloadManager(QCoreApplication::instance());
    return *manager;
}

DownloadManager::DownloadManager(QObject* parent)
    : QObject(parent)
{
}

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
    QPointer<WebDownload> transfer = download;
    item->cancelAction = [transfer] {
        if (transfer)
            transfer->cancel();
    };

    // The folder may be on a mount that stopped answering: the download is then refused rather
    // than the window held until it answers. One already found silent is not waited for at all; one
    // whose first question has not come back yet (a busy machine right after launch) is asked within
    // the usual limit, never refused for being slow to be asked.
    const QString folder = downloadsFolder();
    const bool knownSilent = folder == m_knownFolder && !m_knownFolderAnswers;
    const std::optional<QString> chosen =
        knownSilent ? std::nullopt
                    : FolderQuestion::ask<QString>(folder, [folder, name = download->suggestedFileName(),
                                                            reserved = m_reservedPaths] {
                          return freePath(folder, name, reserved);
                      });
    if (!chosen) {
        insert(item);
        finish(*item, DownloadItem::Phase::failed(u"The Downloads folder does not answer."_s));
        download->cancel();
        learnFolder(folder, false);
        // Heard back from when it answers again, for the next download.
        askAboutFolder();
        return;
    }
    learnFolder(folder, true);
    const QString path = *chosen;
    m_reservedPaths.insert(path);
    const QFileInfo destination(path);
    download->setDestination(destination.absolutePath(), destination.fileName());
    item->setFilename(destination.fileName());
    item->setDestinationPath(path);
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
        const double fraction = total > 0 ? std::min(1.0, double(received) / double(total)) : tracked->fractionCompleted();
        tracked->setProgress(fraction, received);
    };
    connect(download, &WebDownload::progressChanged, item, progress);
    connect(download, &WebDownload::finishedChanged, item, [this, tracked, transfer] {
        if (tracked && transfer && transfer->isFinished())
            finish(*tracked, transfer->finalPhase());
    });
    insert(item);
    download->accept();
}

void DownloadManager::placeEngineDownloads(std::function<void(const QString&)> setEngineFolder)
{
    m_setEngineFolder = std::move(setEngineFolder);
    askAboutFolder();
}

void DownloadManager::askAboutFolder()
{
    const QString folder = downloadsFolder();
    m_askedFolder = folder;
    FolderQuestion::askLater<bool>(
        folder, this, [folder] { return QFileInfo(folder).isDir() || !QFileInfo::exists(folder); },
        [this, folder](bool) { learnFolder(folder, true); }, [this, folder] { learnFolder(folder, false); });
}

void DownloadManager::learnFolder(const QString& folder, bool answers)
{
    if (folder == m_askedFolder)
        m_askedFolder.clear();
    if (folder == m_knownFolder && answers == m_knownFolderAnswers)
        return;
    m_knownFolder = folder;
    m_knownFolderAnswers = answers;
    if (m_setEngineFolder)
        m_setEngineFolder(answers ? folder : QDir::tempPath());
}

void DownloadManager::insert(DownloadItem* item)
{
    m_items.prepend(item);
    connect(item, &DownloadItem::changed, this, &DownloadManager::changed);
    Q_EMIT changed();
}

void DownloadManager::finish(DownloadItem& item, const DownloadItem::Phase& phase)
{
    if (item.phase().isFinal())
        return;
    if (const auto path = item.destinationPath())
        m_reservedPaths.remove(*path);
    item.cancelAction = nullptr;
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
    if (action)
        action();
}

void DownloadManager::clearFinished()
{
    QList<DownloadItem*> kept;
    bool removed = false;
    for (DownloadItem* item : std::as_const(m_items)) {
        if (item->phase().isFinal()) {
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
    if (QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!desktop.isEmpty())
        return desktop;
    return QDir::home().filePath(u"Downloads"_s);
}

QString DownloadManager::destinationPath(const QString& suggestedFilename) const
{
    return freePath(downloadsFolder(), suggestedFilename, m_reservedPaths);
}

QString DownloadManager::freePath(const QString& folderPath, const QString& suggestedFilename,
                                  const QSet<QString>& reserved)
{
    const QDir folder(folderPath);
    QString name = suggestedFilename;
    name.replace(u'/', u'_');
    if (name.isEmpty())
        name = u"download"_s;
    const auto [base, extension] = splitExtension(name);
    QString candidate = folder.filePath(name);
    for (int counter = 2; QFileInfo::exists(candidate) || reserved.contains(candidate); ++counter) {
        const QString numbered = base + u'-' + QString::number(counter);
        candidate = folder.filePath(extension.isEmpty() ? numbered : numbered + u'.' + extension);
    }
    return candidate;
}

QString DownloadManager::initialFilename(const std::optional<QUrl>& url)
{
    if (!url)
        return u"download"_s;
    const QString last = url->fileName();
    return last.isEmpty() || last == u"/" ? u"download"_s : last;
}

} // namespace velk
