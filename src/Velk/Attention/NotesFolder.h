#pragma once

#include <VelkSupport/Expected.h>

#include <QDateTime>
#include <QString>

namespace velk {

// The folder where "New Note from Selection" puts one Markdown file per note.
class NotesFolder {
public:
    // "Velk Notes" in the user's documents folder ($XDG_DOCUMENTS_DIR).
    static QString defaultPath();

    explicit NotesFolder(QString path);

    // Writes the text exactly as given into a new file named after the moment; never overwrites
    // a file. The file's path, or why it could not be written.
    Expected<QString, QString> write(const QString& text, const QDateTime& now) const;

private:
    QString m_path;
};

} // namespace velk
