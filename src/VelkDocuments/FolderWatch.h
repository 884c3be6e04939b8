#pragma once

#include <VelkSupport/Expected.h>

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace velk::documents {

// Reports changes to the entries of one folder: a file created, deleted, renamed, or written and
// closed in it, and the folder itself deleted or renamed. Owns its own inotify descriptor, closed when the watch goes, so a watch replaced by a
// new one never touches the new one's descriptor. Lives on the thread that makes it.
class FolderWatch : public QObject {
    Q_OBJECT

public:
    // A watch on `folder`, or the errno of the failure (the folder does not exist, no descriptors left).
    static Expected<FolderWatch*, int> start(const QString& folder, QObject* parent = nullptr);
    // The two halves of start(): the descriptor that watches `folder` (any thread; it waits while
    // the folder's file system does not answer), then the watch that owns it.
    static Expected<int, int> openDescriptor(const QString& folder);
    static FolderWatch* adopt(int fd, QObject* parent = nullptr);
    ~FolderWatch() override;

Q_SIGNALS:
    // One or more entries changed since the last report.
    void changed();

private:
    FolderWatch(int fd, QObject* parent);
    void drain();

    int m_fd;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace velk::documents
