#pragma once

#include "DownloadItem.h"

#include <QObject>
#include <QString>
#include <QUrl>

namespace velk {

// One transfer a page started, as the web engine offers it; it goes when the engine drops it. GUI
// thread.
class WebDownload : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QUrl url() const = 0;
    virtual QString suggestedFileName() const = 0;
    virtual void setDestination(const QString& folder, const QString& fileName) = 0;
    // 0 or less while the size is unknown.
    virtual qint64 totalBytes() const = 0;
    virtual qint64 receivedBytes() const = 0;
    virtual bool isFinished() const = 0;
    // How it ended, once finished.
    virtual DownloadItem::Phase finalPhase() const = 0;
    virtual void accept() = 0;
    virtual void cancel() = 0;

Q_SIGNALS:
    void progressChanged();
    void finishedChanged();
};

} // namespace velk
