#include "AtomicFile.h"

#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace velk {

Expected<void, QString> writeFileAtomically(const QString& path, const QByteArray& content,
                                            std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return unexpected(file.errorString());
    // The temporary file is 0600 until it takes the target's mode; setting the mode here, before
    // any byte is written, means a private file is never readable by others, not even briefly.
    if (permissions && !file.setPermissions(*permissions))
        return unexpected(file.errorString());
    if (file.write(content) != content.size())
        return unexpected(file.errorString());
    if (!file.commit())
        return unexpected(file.errorString());
    return {};
}

} // namespace velk
