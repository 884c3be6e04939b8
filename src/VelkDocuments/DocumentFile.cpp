#include "DocumentFile.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace velk::documents {
namespace {

FileStamp stampFrom(const struct stat& info)
{
    return {.modifiedNanoseconds = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
            .inode = info.st_ino,
            .size = info.st_size};
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the descriptor whichever way the read ends.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

Expected<DocumentFile, QString> DocumentFile::read(const QString& path)
{
    // Non-blocking, so that opening a FIFO with no writer returns at once; the type check below
    // then refuses it.
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return unexpected(errnoText(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return unexpected(errnoText(errno));
    if (!S_ISREG(info.st_mode))
        return unexpected(u"Not a regular file."_s);
    if (info.st_size > maximumSize)
        return unexpected(u"The file is larger than 8 MiB."_s);

    DocumentFile file;
    file.stamp = stampFrom(info);
    // Read to the end rather than to the size seen: the file may grow meanwhile, and one byte past
    // the limit is enough to refuse it.
    file.utf8.reserve(qsizetype(info.st_size) + 1);
    char chunk[64 * 1024];
    while (file.utf8.size() <= maximumSize) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return unexpected(errnoText(errno));
        if (got == 0)
            break;
        file.utf8.append(chunk, got);
    }
    if (file.utf8.size() > maximumSize)
        return unexpected(u"The file is larger than 8 MiB."_s);
    if (!isValidUtf8(file.utf8))
        return unexpected(u"The file isn't valid UTF-8 text."_s);
    return file;
}

std::optional<FileStamp> DocumentFile::stampOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return stampFrom(info);
}

QString DocumentFile::notAnswering()
{
    return u"The file does not answer."_s;
}

} // namespace velk::documents
