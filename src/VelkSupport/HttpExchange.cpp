/*
 * Carries out one HTTP/1.1 request over its own TCP or TLS socket. The constructor builds the
 * request bytes and connects; the request is written once the connection is ready. Incoming bytes
 * go through `readSocket` and `parse`, which move `m_stage` from the head through the body or
 * chunk stages to done, while body bytes gather in `m_body` until `readAll` takes them. Success,
 * failure, timeout and cancellation end in `finish`, which takes effect once. Signal handlers may
 * delete the object, so `parse` and `parseHead` check a QPointer to it after emitting.
 */
#include "HttpExchange.h"

#include <QMetaObject>
#include <QSslSocket>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// A head longer than this is not taken for HTTP.
constexpr qsizetype maxHeadBytes = 64 * 1024;

QNetworkReply::NetworkError networkError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError: return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError: return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError: return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError: return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::NetworkError: return QNetworkReply::UnknownNetworkError;
    default: return QNetworkReply::UnknownNetworkError;
    }
}

// "HTTP/1.x " as far as `bytes` go: false as soon as they cannot begin a status line.
bool mayBeginStatusLine(QByteArrayView bytes)
{
    constexpr QByteArrayView prefix = "HTTP/1.";
    // Only the bytes at hand are compared: `HTT` passes and waits for more, `SSH-` fails at once,
    // and an empty buffer passes.
    const qsizetype compared = std::min(bytes.size(), prefix.size());
    return bytes.first(compared) == prefix.first(compared);
}

// The index of the LF ending the line that starts at `from`; -1 while the line is incomplete.
qsizetype lineEnd(const QByteArray& buffer, qsizetype from)
{
    return buffer.indexOf('\n', from);
}

// Drops one CR before the LF, so lines ending in CRLF and in a bare LF read alike.
QByteArray lineAt(const QByteArray& buffer, qsizetype from, qsizetype end)
{
    QByteArray line = buffer.mid(from, end - from);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

HttpExchange::HttpExchange(const Request& request, QObject* parent)
    : QObject(parent)
    , m_headOnly(request.method == "HEAD")
{
    const QUrl& url = request.url;
    const bool secure = url.scheme() == u"https"_s;
    if ((!secure && url.scheme() != u"http"_s) || url.host().isEmpty()) {
        finish(QNetworkReply::ProtocolUnknownError, u"Only http and https addresses are supported."_s);
        return;
    }
    const int defaultPort = secure ? 443 : 80;
    const int port = url.port(defaultPort);

    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 host without brackets, but the header needs them to keep its colons apart
    // from the port's.
    if (host.contains(':'))
        host = '[' + host + ']';
    if (port != defaultPort)
        host += ':' + QByteArray::number(port);

    m_requestBytes = request.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& [name, value] : request.headers)
        m_requestBytes += name + ": " + value + "\r\n";
    if (request.body)
        m_requestBytes += "Content-Length: " + QByteArray::number(request.body->size()) + "\r\n";
    // Asks the server to close after the answer, which also marks the end of a body that has no
    // stated length.
    m_requestBytes += "Connection: close\r\n\r\n";
    if (request.body)
        m_requestBytes += *request.body;

    QAbstractSocket* socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    m_socket = socket;
    connect(socket, &QAbstractSocket::readyRead, this, &HttpExchange::readSocket);
    connect(socket, &QAbstractSocket::disconnected, this, &HttpExchange::socketClosed);
    connect(socket, &QAbstractSocket::errorOccurred, this, &HttpExchange::socketFailed);
    // Sent bytes count as progress too, so a long upload does not run into the idle limit while it
    // advances.
    connect(socket, &QAbstractSocket::bytesWritten, this, &HttpExchange::progressed);
    if (auto* ssl = qobject_cast<QSslSocket*>(socket)) {
        // A TLS socket reports `connected` before its handshake ends, so the request waits for
        // `encrypted` instead.
        connect(ssl, &QSslSocket::encrypted, this, &HttpExchange::writeRequest);
        ssl->connectToHostEncrypted(url.host(), quint16(port));
    } else {
        connect(socket, &QAbstractSocket::connected, this, &HttpExchange::writeRequest);
        socket->connectToHost(url.host(), quint16(port));
    }
}

HttpExchange::~HttpExchange()
{
    if (m_socket) {
        // Disconnected first, since `abort` can emit signals that would call into an object being
        // destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

QByteArray HttpExchange::readAll()
{
    return std::exchange(m_body, {});
}

void HttpExchange::abort()
{
    finish(QNetworkReply::OperationCanceledError, u"The request was cancelled."_s);
}

// Both limits count from this call. Progress restarts the idle one alone, so with 10 s idle and 60
// s total a steady transfer still ends at 60 s. Calling again replaces the limits, and the unique
// connections keep the slots from being connected twice.
void HttpExchange::setTimeLimits(std::chrono::milliseconds idle, std::chrono::milliseconds total)
{
    if (m_finished)
        return;
    m_idleLimit.setSingleShot(true);
    m_totalLimit.setSingleShot(true);
    connect(&m_idleLimit, &QTimer::timeout, this, &HttpExchange::expire, Qt::UniqueConnection);
    connect(&m_totalLimit, &QTimer::timeout, this, &HttpExchange::expire, Qt::UniqueConnection);
    connect(this, &HttpExchange::progressed, &m_idleLimit, qOverload<>(&QTimer::start), Qt::UniqueConnection);
    m_idleLimit.start(idle);
    m_totalLimit.start(total);
}

void HttpExchange::expire()
{
    // Has to come before `finish`, which sets `m_finished` and would make this false.
    m_timedOut = !m_finished;
    finish(QNetworkReply::TimeoutError, u"The request timed out."_s);
}

void HttpExchange::writeRequest()
{
    // The only write of the request: nothing below ever writes it again.
    if (m_socket && !m_finished)
        m_socket->write(std::exchange(m_requestBytes, {}));
}

void HttpExchange::readSocket()
{
    if (!m_socket || m_finished)
        return;
    const QByteArray bytes = m_socket->readAll();
    if (bytes.isEmpty())
        return;
    m_anyByteReceived = true;
    m_buffer += bytes;
    const QPointer<HttpExchange> self(this);
    Q_EMIT progressed();
    if (!self)
        return;
    parse();
}

// Works through `m_buffer` as far as it goes and returns true only while the exchange is still
// open and this object alive. Body bytes are announced before a successful end is recorded, so a
// reader hears of the last of them ahead of `finished`.
bool HttpExchange::parse()
{
    const QPointer<HttpExchange> self(this);
    if (m_stage == Stage::head) {
        if (!parseHead() || !self)
            return false;
    }
    if (m_stage != Stage::head && !parseBody())
        return false;
    if (!self)
        return false;
    if (!m_body.isEmpty()) {
        Q_EMIT readyRead();
        if (!self)
            return false;
    }
    if (m_stage == Stage::done) {
        finish(QNetworkReply::NoError, {});
        return false;
    }
    return !m_finished;
}

// Returns true either when a head is complete or when more bytes are needed; `m_stage` tells
// which. False means that `finish` was called or the object is gone.
bool HttpExchange::parseHead()
{
    while (m_stage == Stage::head) {
        if (!mayBeginStatusLine(m_buffer)) {
            finish(QNetworkReply::ProtocolFailure, u"The server's answer is not HTTP."_s, true);
            return false;
        }
        qsizetype headEnd = -1;
        qsizetype from = 0;
        while (true) {
            const qsizetype end = lineEnd(m_buffer, from);
            if (end < 0)
                break;
            // An empty line ends the head; its LF is included, so the body starts at the next
            // byte.
            if (end > 0 && lineAt(m_buffer, from, end).isEmpty()) {
                headEnd = end + 1;
                break;
            }
            from = end + 1;
        }
        if (headEnd < 0) {
            // With no empty line yet, more bytes are awaited unless over 65536 are already held.
            if (m_buffer.size() > maxHeadBytes) {
                finish(QNetworkReply::ProtocolFailure, u"The server's answer is not HTTP."_s, true);
                return false;
            }
            return true;
        }

        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        m_buffer.remove(0, headEnd);
        const QByteArray statusLine = lines.value(0).trimmed();
        bool numeric = false;
        // In `HTTP/1.1 200 OK` the first space is at index 8, the code at 9 to 11 and the next
        // space at 12. The reason may be missing, so 12 characters are enough.
        const int status = statusLine.mid(9, 3).toInt(&numeric);
        if (statusLine.size() < 12 || statusLine[8] != ' ' || !numeric || status < 100 || status > 999
            || (statusLine.size() > 12 && statusLine[12] != ' ')) {
            finish(QNetworkReply::ProtocolFailure, u"The server's answer is not HTTP."_s, true);
            return false;
        }
        Headers headers;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (line.isEmpty())
                continue;
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                finish(QNetworkReply::ProtocolFailure, u"The server's answer is not HTTP."_s, true);
                return false;
            }
            headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        // An interim answer (100 Continue and the like) is followed by the real one.
        if (status < 200 && status != 101)
            continue;

        m_status = status;
        m_headers = std::move(headers);
        std::optional<QByteArray> contentLength;
        bool chunked = false;
        for (const auto& [name, value] : std::as_const(m_headers)) {
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                contentLength = value;
            else if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0)
                chunked = value.toLower().contains("chunked");
        }
        // These answers have no body whatever their headers say, so waiting for one would last
        // until the connection closed.
        if (m_headOnly || status == 204 || status == 304 || status == 101) {
            m_stage = Stage::done;
        } else if (chunked) {
            m_stage = Stage::chunkSize;
        } else if (contentLength) {
            bool valid = false;
            const qint64 length = contentLength->toLongLong(&valid);
            if (!valid || length < 0) {
                finish(QNetworkReply::ProtocolFailure, u"The server's answer is not HTTP."_s, true);
                return false;
            }
            m_remaining = length;
            m_stage = length == 0 ? Stage::done : Stage::body;
        } else {
            // With neither length nor chunks, `m_remaining` stays unset and the body lasts until
            // the connection closes.
            m_stage = Stage::body;
        }
        const QPointer<HttpExchange> self(this);
        Q_EMIT headReceived();
        if (!self || m_finished)
            return false;
    }
    return true;
}

// Moves bytes from `m_buffer` to `m_body` until the input runs out or the stage is done; a
// malformed chunk line returns false. For the chunked lines `5`, `hello`, `0` and an empty one,
// the stages go chunkSize, chunkData, chunkEnd, chunkSize, trailer, done, leaving `hello` in
// `m_body`.
bool HttpExchange::parseBody()
{
    while (!m_buffer.isEmpty() || m_stage == Stage::done) {
        switch (m_stage) {
        case Stage::head:
        case Stage::done:
            return true;
        case Stage::body: {
            if (!m_remaining) {
                m_body += std::exchange(m_buffer, {});
                return true;
            }
            // Bytes beyond the stated length stay in the buffer: with 5 remaining and 7 held, 5
            // are taken.
            const qsizetype taken = qsizetype(std::min<qint64>(*m_remaining, m_buffer.size()));
            m_body += m_buffer.left(taken);
            m_buffer.remove(0, taken);
            *m_remaining -= taken;
            if (*m_remaining == 0)
                m_stage = Stage::done;
            break;
        }
        case Stage::chunkSize:
        case Stage::chunkEnd:
        case Stage::trailer: {
            const qsizetype end = lineEnd(m_buffer, 0);
            if (end < 0)
                return true;
            QByteArray line = lineAt(m_buffer, 0, end);
            m_buffer.remove(0, end + 1);
            if (m_stage == Stage::chunkEnd) {
                if (!line.isEmpty()) {
                    finish(QNetworkReply::ProtocolFailure, u"The server's answer is not HTTP."_s, true);
                    return false;
                }
                m_stage = Stage::chunkSize;
            } else if (m_stage == Stage::trailer) {
                if (line.isEmpty())
                    m_stage = Stage::done;
            } else {
                // Extensions after the semicolon are ignored. The size is hexadecimal, so `1a;x=y`
                // announces 26 bytes.
                if (const qsizetype extension = line.indexOf(';'); extension >= 0)
                    line.truncate(extension);
                bool valid = false;
                const qint64 size = line.trimmed().toLongLong(&valid, 16);
                if (!valid || size < 0) {
                    finish(QNetworkReply::ProtocolFailure, u"The server's answer is not HTTP."_s, true);
                    return false;
                }
                m_remaining = size;
                // Size 0 marks the last chunk; trailer lines after it are read and dropped until
                // an empty one.
                m_stage = size == 0 ? Stage::trailer : Stage::chunkData;
            }
            break;
        }
        case Stage::chunkData: {
            const qsizetype taken = qsizetype(std::min<qint64>(*m_remaining, m_buffer.size()));
            m_body += m_buffer.left(taken);
            m_buffer.remove(0, taken);
            *m_remaining -= taken;
            if (*m_remaining == 0)
                m_stage = Stage::chunkEnd;
            break;
        }
        }
    }
    return true;
}

void HttpExchange::socketClosed()
{
    if (m_finished)
        return;
    // Whatever arrived with the close still counts.
    readSocket();
    if (m_finished)
        return;
    // With no length stated, the close is the regular end of the body.
    if (m_stage == Stage::body && !m_remaining) {
        finish(QNetworkReply::NoError, {});
        return;
    }
    // An unfinished head counts as not HTTP, whereas a close with an empty buffer is reported as a
    // closed connection.
    if (m_stage == Stage::head && m_anyByteReceived && !m_buffer.isEmpty()) {
        finish(QNetworkReply::ProtocolFailure, u"The server's answer is not HTTP."_s, true);
        return;
    }
    finish(QNetworkReply::RemoteHostClosedError, u"The connection closed before the response was complete."_s);
}

void HttpExchange::socketFailed()
{
    if (m_finished || !m_socket)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    // The peer's close arrives as an error as well, yet may be the regular end of the body.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        socketClosed();
        return;
    }
    readSocket();
    if (!m_finished)
        finish(networkError(error), m_socket->errorString());
}

void HttpExchange::finish(QNetworkReply::NetworkError error, const QString& errorString, bool notHttp)
{
    if (m_finished)
        return;
    m_finished = true;
    m_error = error;
    m_errorString = errorString;
    m_notHttp = notHttp;
    m_stage = Stage::done;
    m_idleLimit.stop();
    m_totalLimit.stop();
    if (m_socket) {
        // Disconnected before `abort` so that its signals do not come back in here. Deletion is
        // deferred because this may run inside one of the socket's own signals.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    // Queued, so a caller can still connect to `finished` after a constructor that failed at once,
    // and the signal is not emitted in the middle of parsing.
    QMetaObject::invokeMethod(this, &HttpExchange::finished, Qt::QueuedConnection);
}

} // namespace velk
