#pragma once

#include <VelkSupport/Expected.h>

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace velk::documents {

// What identifies one version of a file on disk: its modification time to the nanosecond, its
// inode and its size. Linux takes file times from a coarse clock, so two saves a few milliseconds
// apart can carry the same time; a save that renames a new file into place still changes the inode.
struct FileStamp {
    qint64 modifiedNanoseconds = 0;
    ino_t inode = 0;
    off_t size = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The whole text of a file that a pane shows. Paths come from agents, so only regular files of at
// most 8 MiB are read: a device, a FIFO or a huge log is refused at once instead of blocking a
// reader or filling memory. Any thread.
struct DocumentFile {
    static constexpr qint64 maximumSize = 8 * 1024 * 1024;

    // The text as UTF-8 bytes, checked to be valid.
    QByteArray utf8;
    // The stamp of the very file read, taken before reading it: a save that lands during the read
    // leaves a stamp older than the file, so the next check reads again.
    FileStamp stamp;

    // The file's text, or the one sentence that says why it cannot be shown.
    static Expected<DocumentFile, QString> read(const QString& path);
    // Why a file whose file system stopped answering (a network mount whose server went away) is
    // not shown.
    static QString notAnswering();
    // The stamp of whatever is at `path` now; none when nothing is there.
    static std::optional<FileStamp> stampOf(const QString& path);
};

} // namespace velk::documents
