#include "AccessibilityBusCheck.h"

#include "Log.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>

#include <cerrno>
#include <cstring>
#include <optional>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

using Clock = std::chrono::steady_clock;

// The name under which Qt keeps its connection to the accessibility bus: a connection made under it
// first is the one Qt then uses, without connecting again.
constexpr auto qtConnectionName = "a11y"_L1;
// Fails at once, touching no file system that could itself wait.
constexpr auto nowhere = "unix:path=/dev/null/accessibility-bus"_L1;

class Socket {
public:
    Socket()
        : fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
    {
    }
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    const int fd;
};

// The socket of the first unix transport in a D-Bus address ("unix:path=…" or "unix:abstract=…",
// with its values %-escaped), and its length.
std::optional<std::pair<sockaddr_un, socklen_t>> unixSocket(const QString& address)
{
    for (const QString& transport : address.split(u';', Qt::SkipEmptyParts)) {
        if (!transport.startsWith("unix:"_L1))
            continue;
        for (const QString& pair : transport.mid(5).split(u',')) {
            const qsizetype equals = pair.indexOf(u'=');
            const QString key = pair.left(equals);
            if (equals < 0 || (key != "path"_L1 && key != "abstract"_L1))
                continue;
            const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(equals + 1).toUtf8());
            sockaddr_un target{};
            target.sun_family = AF_UNIX;
            const bool abstract = key == "abstract"_L1;
            const auto offset = abstract ? 1 : 0;
            if (value.size() + offset >= qsizetype(sizeof target.sun_path))
                return std::nullopt;
            std::memcpy(target.sun_path + offset, value.constData(), size_t(value.size()));
            const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(offset + value.size()) + (abstract ? 0 : 1));
            return std::pair{target, length};
        }
    }
    return std::nullopt;
}

bool waitFor(int fd, short event, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd watched{fd, event, 0};
        const int ready = ::poll(&watched, 1, int(left.count()));
        if (ready > 0)
            return (watched.revents & event) != 0;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// The address the session bus's accessibility service hands out; nothing when it is not running,
// and an empty text when it does not answer in time either.
std::optional<QString> askAddress(std::chrono::milliseconds within)
{
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected())
        return std::nullopt;
    QDBusMessage question =
        QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, u"GetAddress"_s);
    // Started only by whoever needs it, as Qt itself would not start it.
    question.setAutoStartService(false);
    const QDBusMessage reply = session.call(question, QDBus::Block, int(within.count()));
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        return reply.arguments().constFirst().toString();
    if (reply.errorName() == "org.freedesktop.DBus.Error.NoReply"_L1)
        return QString();
    return std::nullopt;
}

} // namespace

bool AccessibilityBusCheck::busAnswers(const QString& address, std::chrono::milliseconds within)
{
    const auto target = unixSocket(address);
    if (!target)
        return true;
    const Clock::time_point deadline = Clock::now() + within;
    const Socket socket;
    if (socket.fd < 0)
        return true;
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&target->first), target->second) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN)
            return false;
        int error = 0;
        socklen_t length = sizeof error;
        if (!waitFor(socket.fd, POLLOUT, deadline) || ::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0
            || error != 0)
            return false;
    }
    // The first words of any client: a daemon that reads and answers them takes clients.
    const QByteArray greeting = QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(::getuid()).toHex() + "\r\n";
    if (::send(socket.fd, greeting.constData(), size_t(greeting.size()), MSG_NOSIGNAL) != greeting.size())
        return false;
    if (!waitFor(socket.fd, POLLIN, deadline))
        return false;
    char reply[64];
    return ::recv(socket.fd, reply, sizeof reply, 0) > 0;
}

void AccessibilityBusCheck::run()
{
    const std::optional<QString> address = askAddress(answerWithin);
    if (!address)
        return;
    if (!address->isEmpty() && busAnswers(*address, answerWithin))
        return;
    qCWarning(lcApp) << "the accessibility bus does not answer: screen readers cannot reach Velk in this run";
    // Qt finds this connection under its own name and uses it, failed as it is, rather than wait.
    QDBusConnection::connectToBus(QString(nowhere), qtConnectionName);
}

} // namespace velk
