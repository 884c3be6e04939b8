/*
 * Holds one download's state and announces its changes. Each setter returns early when the new
 * value equals the stored one, else stores it before emitting changed, so listeners read the new
 * state back through the getters.
 */
#include "DownloadItem.h"

namespace velk {

DownloadItem::DownloadItem(QString filename, std::optional<QUrl> sourceURL, QObject* parent)
    : QObject(parent)
    , m_sourceURL(std::move(sourceURL))
    , m_filename(std::move(filename))
{
}

void DownloadItem::setFilename(const QString& filename)
{
    if (filename == m_filename)
        return;
    m_filename = filename;
    Q_EMIT changed();
}

void DownloadItem::setPhase(const Phase& phase)
{
    // The message is compared too, so a failure with another message counts as a change. Nothing
    // here protects a final phase; DownloadManager::finish does.
    if (phase == m_phase)
        return;
    m_phase = phase;
    Q_EMIT changed();
}

void DownloadItem::setProgress(double fraction, qint64 receivedBytes)
{
    // Both values are stored before the one signal, so listeners do not see a new fraction beside
    // an old byte count.
    if (fraction == m_fractionCompleted && receivedBytes == m_receivedBytes)
        return;
    m_fractionCompleted = fraction;
    m_receivedBytes = receivedBytes;
    Q_EMIT changed();
}

void DownloadItem::setTotalBytes(qint64 totalBytes)
{
    if (totalBytes == m_totalBytes)
        return;
    m_totalBytes = totalBytes;
    Q_EMIT changed();
}

void DownloadItem::setDestinationPath(const QString& path)
{
    if (path == m_destinationPath)
        return;
    m_destinationPath = path;
    Q_EMIT changed();
}

void DownloadItem::setPlaceNote(const std::optional<QString>& note)
{
    if (note == m_placeNote)
        return;
    m_placeNote = note;
    Q_EMIT changed();
}

void DownloadItem::setMoving(const std::optional<Moving>& moving)
{
    if (moving == m_moving)
        return;
    m_moving = moving;
    Q_EMIT changed();
}

} // namespace velk
