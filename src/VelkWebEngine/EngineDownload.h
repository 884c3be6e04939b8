#pragma once

#include <Velk/Browser/WebDownload.h>

#include <QPointer>

class QWebEngineDownloadRequest;

namespace velk {

// A download the engine offers; lives as the engine's request's child. GUI thread.
class EngineDownload : public WebDownload {
    Q_OBJECT

public:
    explicit EngineDownload(QWebEngineDownloadRequest& request);

    QUrl url() const override;
    QString suggestedFileName() const override;
    void setDestination(const QString& folder, const QString& fileName) override;
    qint64 totalBytes() const override;
    qint64 receivedBytes() const override;
    bool isFinished() const override;
    DownloadItem::Phase finalPhase() const override;
    void accept() override;
    void cancel() override;

private:
    QWebEngineDownloadRequest& m_request;
};

} // namespace velk
