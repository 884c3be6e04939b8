/*
 * Loads a token and an optional API base from a JSON file in the user's home directory. The file
 * is read through a size-limited reader, parsed, and checked before a record is filled. Any
 * failure on the way gives an empty result without saying which step failed.
 */
#include "YarrowCLIAuth.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace velk::yarrow {

namespace {

// The file holds two short strings; anything much bigger is not that file.
constexpr qint64 maxFileSize = 64 * 1024;

// Opening without blocking and checking the opened file (not the name) keeps a FIFO or a device put in
// its place from stalling the caller, which may be the UI thread.
std::optional<QByteArray> readRegularFile(const QString& path)
{
    // O_CLOEXEC keeps the descriptor from leaking into programs this process starts.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> contents;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxFileSize) {
        // One byte more than the limit, so a file that grew after fstat() shows up as 65537 bytes
        // read and is refused instead of being cut short.
        QByteArray buffer(maxFileSize + 1, Qt::Uninitialized);
        qsizetype length = 0;
        while (length < buffer.size()) {
            const ssize_t count = ::read(fd, buffer.data() + length, size_t(buffer.size() - length));
            if (count == 0)
                break;
            if (count < 0) {
                // A signal interrupted the read before any data arrived; trying again loses
                // nothing.
                if (errno == EINTR)
                    continue;
                // Marks the read as failed, so the part already in the buffer is not returned.
                length = -1;
                break;
            }
            length += count;
        }
        if (length >= 0 && length <= maxFileSize) {
            buffer.truncate(length);
            contents = std::move(buffer);
        }
    }
    ::close(fd);
    return contents;
}

} // namespace

QString YarrowCLIAuth::filePath()
{
    return QDir::homePath() + u"/.yarrow/auth.json"_s;
}

std::optional<YarrowCLIAuth> YarrowCLIAuth::load(const QString& filePath)
{
    const auto bytes = readRegularFile(filePath);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    const QJsonValue token = object.value(u"token");
    const QJsonValue apiBase = object.value(u"api_base");
    // Missing and null are treated alike, but a number or an object under either key rejects the
    // whole file, even when the other key is fine.
    const auto absentOrString = [](const QJsonValue& value) {
        return value.isUndefined() || value.isNull() || value.isString();
    };
    if (!absentOrString(token) || !absentOrString(apiBase))
        return std::nullopt;
    // Here the token must really be there: missing, null and empty all mean there is no login to
    // use.
    if (!token.isString() || token.toString().isEmpty())
        return std::nullopt;

    YarrowCLIAuth auth;
    auth.token = token.toString();
    // An empty string is passed on as it is; only a missing or null value leaves the field at its
    // initial value.
    if (apiBase.isString())
        auth.apiBase = apiBase.toString();
    return auth;
}

} // namespace velk::yarrow
