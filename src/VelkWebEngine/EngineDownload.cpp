/*
 * Wraps one engine download request as the application's WebDownload. Questions and orders go
 * straight to the request and its change signals come back as the download's own. No state is
 * copied, so each answer is what the request says at that moment.
 */
#include "EngineDownload.h"

#include <QWebEngineDownloadRequest>

namespace velk {

EngineDownload::EngineDownload(QWebEngineDownloadRequest& request)
    : WebDownload(&request)
    , m_request(request)
{
    // Received and total bytes share one signal, so a listener reads both again on either change.
    connect(&request, &QWebEngineDownloadRequest::receivedBytesChanged, this, &WebDownload::progressChanged);
    connect(&request, &QWebEngineDownloadRequest::totalBytesChanged, this, &WebDownload::progressChanged);
    connect(&request, &QWebEngineDownloadRequest::isFinishedChanged, this, &WebDownload::finishedChanged);
}

QUrl EngineDownload::url() const
{
    return m_request.url();
}

QString EngineDownload::suggestedFileName() const
{
    return m_request.suggestedFileName();
}

void EngineDownload::setDestination(const QString& folder, const QString& fileName)
{
    // The engine takes a folder and name only until the request is accepted, so this has to come
    // before accept().
    m_request.setDownloadDirectory(folder);
    m_request.setDownloadFileName(fileName);
}

qint64 EngineDownload::totalBytes() const
{
    return m_request.totalBytes();
}

qint64 EngineDownload::receivedBytes() const
{
    return m_request.receivedBytes();
}

bool EngineDownload::isFinished() const
{
    return m_request.isFinished();
}

DownloadItem::Phase EngineDownload::finalPhase() const
{
    // Meaningful only once isFinished() is true: the default branch also catches a request still
    // waiting or running, and would report it as failed.
    switch (m_request.state()) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        return DownloadItem::Phase::completed();
    case QWebEngineDownloadRequest::DownloadCancelled:
        return DownloadItem::Phase::cancelled();
    default:
        return DownloadItem::Phase::failed(m_request.interruptReasonString());
    }
}

void EngineDownload::accept()
{
    m_request.accept();
}

void EngineDownload::cancel()
{
    m_request.cancel();
}

} // namespace velk
