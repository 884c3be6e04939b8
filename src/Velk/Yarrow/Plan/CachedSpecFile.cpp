/*
 * Saves a spec's Markdown to disk and later tells whether a URL points into that place; write()
 * and holds() both ask folder() afresh, and when it is empty the one fails and the other answers
 * false.
 */
#include "CachedSpecFile.h"

#include <VelkYarrow/UuidText.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace velk {

QString CachedSpecFile::fileName(const QUuid& id)
{
    return yarrow::uuidText(id) + u".md"_s;
}

Expected<QUrl, QString> CachedSpecFile::write(const yarrow::YarrowSpec& spec)
{
    const QString folder = CachedSpecFile::folder();
    if (folder.isEmpty())
        return unexpected(u"No folder for application data."_s);
    if (!QDir().mkpath(folder))
        return unexpected(u"Couldn't create the folder “%1”."_s.arg(folder));
    const QString path = QDir(folder).filePath(fileName(spec.id));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return unexpected(file.errorString());
    const QByteArray bytes = spec.content.toUtf8();
    // A short write or a failed commit leaves any earlier copy as it was, since QSaveFile replaces
    // the target only on commit.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return unexpected(file.errorString());
    return QUrl::fromLocalFile(path);
}

bool CachedSpecFile::holds(const QUrl& fileURL)
{
    const QString folder = CachedSpecFile::folder();
    // Compares paths only: the file need not exist, and one in a subfolder doesn't count.
    return !folder.isEmpty() && fileURL.isLocalFile() && QFileInfo(fileURL.toLocalFile()).absolutePath() == folder;
}

QString CachedSpecFile::folder()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return dataHome.isEmpty() ? QString() : QDir(dataHome).filePath(u"com.velk.app/yarrow-specs"_s);
}

} // namespace velk
