/*
 * Saves a text as a new Markdown file named after a given moment. The constructor just stores the
 * folder; write creates it when needed, so a folder deleted in between comes back with the next
 * note.
 */
#include "NotesFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// Two notes in the same second get "(2)", "(3)"… rather than one replacing the other.
constexpr int maxSameSecond = 100;

} // namespace

QString NotesFolder::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u"/Velk Notes"_s;
}

NotesFolder::NotesFolder(QString path)
    : m_path(std::move(path))
{
}

Expected<QString, QString> NotesFolder::write(const QString& text, const QDateTime& now) const
{
    if (!QDir().mkpath(m_path))
        return unexpected(u"cannot create "_s + m_path);
    const QString stem = m_path + u"/Note "_s + now.toString(u"yyyy-MM-dd HH.mm.ss"_s);
    // The first attempt has no number: a note at 09.30.05 ends in "09.30.05.md", the next in
    // "09.30.05 (2).md".
    for (int attempt = 1; attempt <= maxSameSecond; ++attempt) {
        const QString path = attempt == 1 ? QString(stem + u".md"_s)
                                          : QString(stem + u" ("_s + QString::number(attempt) + u").md"_s);
        QFile file(path);
        // NewOnly makes creation fail when the file exists, so no separate check can race with
        // another writer.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            return unexpected(file.errorString());
        }
        const QByteArray bytes = text.toUtf8();
        // Flushing here brings out errors such as a full disk while they can still be returned.
        if (file.write(bytes) != bytes.size() || !file.flush())
            return unexpected(file.errorString());
        return path;
    }
    return unexpected(u"too many notes in one second"_s);
}

} // namespace velk
