#pragma once

#include <QString>

#include <optional>

namespace velk {

class DownloadMoveWatch;

// Moving a finished download out of the folder the engine wrote it in, into the user's downloads
// folder, under the name the page gave it. Runs on a thread of its own: the downloads folder may be
// on a mount that stops answering. Any thread.
namespace DownloadMove {

struct Outcome {
    // Where the file is now; none when it stayed where it was.
    std::optional<QString> movedTo;
    // Why it stayed, when it did.
    QString error;
};

// The name a page suggested made fit for a folder: "/" becomes "_", an empty name "download".
QString safeName(const QString& suggested);
// `name`, or for a counter from 2 on the name with "-N" before its extension: the extension follows
// the last dot, unless that dot begins or ends the name.
QString numberedName(const QString& name, int counter);

// Moves `file` into `folder` (created when missing) under `name`, or the first numbered name no file
// there has; a file already there is never replaced, whatever else writes to the folder meanwhile.
// The file is renamed where it can be and copied where it cannot (another file system). A copy gets
// its name only once it is whole, so a copy that fails, or a process that ends half way, leaves
// nothing in `folder` that looks like the file, and the file where it was. `watch` follows every call
// into `folder` and the bytes copied.
Outcome moveInto(const QString& file, const QString& folder, const QString& name, DownloadMoveWatch& watch);

} // namespace DownloadMove

} // namespace velk
