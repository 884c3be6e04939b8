#pragma once

#include <VelkSupport/Expected.h>
#include <VelkYarrow/YarrowSpecRecords.h>

#include <QString>
#include <QUrl>
#include <QUuid>

namespace velk {

// Specs opened from the Plan screen are shown as Markdown files kept under
// $XDG_DATA_HOME/com.velk.app/yarrow-specs, one per spec, named by the spec's id alone so that no text
// from the service can steer the path. Nothing deletes them.
class CachedSpecFile {
public:
    // "<UPPER-CASE UUID>.md".
    static QString fileName(const QUuid& id);
    // Writes the product document's Markdown exactly, as UTF-8, replacing any earlier copy in one step, so a reader
    // never sees half a file; the folders are made first. Returns the file's URL, or why it failed.
    static Expected<QUrl, QString> write(const yarrow::YarrowSpec& spec);
    // Whether the file is one of these.
    static bool holds(const QUrl& fileURL);

private:
    // Empty when there is no folder for application data.
    static QString folder();
};

} // namespace velk
