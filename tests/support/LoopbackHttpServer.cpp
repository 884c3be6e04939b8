/*
 * Accepts loopback connections, cuts complete HTTP requests out of the received bytes and plays
 * back a scripted reply for each. Bytes go from readFrom() through takeRequest() to handle(),
 * which records the request, asks the handler and then stalls, resets, writes raw bytes or calls
 * send(). A request's index is its position in both the list of requests and the list of sockets,
 * so the two must grow together and never shrink. Everything runs on Qt's event loop, so delays
 * and trickled bodies are timers and the sockets they use may be gone when they fire.
 */
#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QTimer>

#include <sys/socket.h>

using namespace Qt::StringLiterals;

namespace velk::test {

namespace {

constexpr char bufferProperty[] = "velkHttpBuffer";

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

bool hasHeaderIn(const LoopbackHttpServer::Headers& headers, QByteArrayView name)
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Parses one complete request off the front of `buffer`; nothing when more bytes are needed.
std::optional<LoopbackHttpServer::Request> takeRequest(QByteArray& buffer)
{
    // Until the blank line and the whole body have arrived the buffer is left untouched, so the
    // next call parses again from the start. With "Content-Length: 5" and three body bytes
    // received, nothing is returned and nothing is lost.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    LoopbackHttpServer::Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    // "/a?b=1" gives the path "/a" and the query "b=1", while "/a?" gives a query that is present
    // but empty.
    const qsizetype question = request.target.indexOf('?');
    request.path = question < 0 ? request.target : request.target.left(question);
    if (question >= 0)
        request.query = request.target.mid(question + 1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    const qsizetype bodyStart = headEnd + 4;
    if (buffer.size() - bodyStart < contentLength)
        return std::nullopt;
    request.body = buffer.mid(bodyStart, contentLength);
    // Bytes after the body belong to the next request on the connection and stay in the buffer.
    buffer.remove(0, bodyStart + contentLength);
    return request;
}

} // namespace

bool LoopbackHttpServer::Request::hasHeader(QByteArrayView name) const
{
    return hasHeaderIn(headers, name);
}

QByteArray LoopbackHttpServer::Request::header(QByteArrayView name) const
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

QList<std::pair<QString, QString>> LoopbackHttpServer::Request::queryItems() const
{
    QList<std::pair<QString, QString>> items;
    if (!query)
        return items;
    // Splitting comes before decoding, so an encoded "&" or "=" stays part of its name or value.
    // "a=1&b&c=x=y" gives a with "1", b with an empty value and c with "x=y".
    for (const QByteArray& pair : query->split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        items.append({QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value)});
    }
    return items;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::json(int status, QByteArray body, Headers headers)
{
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers = std::move(headers);
    if (!hasHeaderIn(reply.headers, "content-type"))
        reply.headers.emplaceBack("Content-Type", "application/json");
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::stall()
{
    Reply reply;
    reply.action = Action::stall;
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::reset()
{
    Reply reply;
    reply.action = Action::reset;
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::raw(QByteArray bytes)
{
    Reply reply;
    reply.action = Action::raw;
    reply.body = std::move(bytes);
    return reply;
}

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
    // Port 0 lets the system pick a free one, which port() then reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    for (const auto& socket : std::as_const(m_sockets)) {
        if (socket)
            socket->abort();
    }
}

quint16 LoopbackHttpServer::port() const
{
    return m_server.serverPort();
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(u"http://127.0.0.1:"_s + QString::number(port()) + path);
}

void LoopbackHttpServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

void LoopbackHttpServer::replyWith(Reply reply)
{
    m_handler = [reply](const Request&) { return reply; };
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    return m_requests;
}

void LoopbackHttpServer::respond(int index, const Reply& reply)
{
    if (index < 0 || index >= m_sockets.size() || !m_sockets[index])
        return;
    // Goes straight to send(), so the action and delay of this reply have no effect, while its
    // status, headers, body and trickle settings do.
    send(m_sockets[index], reply);
}

bool LoopbackHttpServer::isConnectionOpen(int index) const
{
    if (index < 0 || index >= m_sockets.size())
        return false;
    const QPointer<QTcpSocket>& socket = m_sockets[index];
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

void LoopbackHttpServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // The socket comes as a child of m_server; as a child of this object it is still there
        // when the destructor aborts the open connections.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackHttpServer::readFrom(QTcpSocket* socket)
{
    // What is left of an incomplete request is kept as a property of the socket, so each
    // connection has its own buffer and it goes away with the socket.
    QByteArray buffer = socket->property(bufferProperty).toByteArray() + socket->readAll();
    while (auto request = takeRequest(buffer))
        handle(socket, std::move(*request));
    socket->setProperty(bufferProperty, buffer);
}

void LoopbackHttpServer::handle(QTcpSocket* socket, Request request)
{
    // Recorded before the handler runs, so the handler already finds the request in requests(),
    // and a slot on requestReceived can call respond() with this index for a stalled one.
    request.index = int(m_requests.size());
    m_requests.append(request);
    m_sockets.append(socket);
    const Reply reply = m_handler ? m_handler(request) : Reply::json(404, {});
    Q_EMIT requestReceived(request.index);

    switch (reply.action) {
    case Reply::Action::stall:
        return;
    case Reply::Action::reset: {
        // A zero linger time makes close() send RST instead of FIN.
        const linger noLinger{1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
        // Has to come after setsockopt(), since abort() closes the descriptor the option is set
        // on.
        socket->abort();
        return;
    }
    case Reply::Action::raw:
        socket->write(reply.body);
        // Closes only once the written bytes have gone out, whereas abort() would drop them.
        socket->disconnectFromHost();
        return;
    case Reply::Action::respond:
        break;
    }
    if (reply.delay.count() > 0) {
        // The client may hang up during the delay, which deletes the socket; the guarded pointer
        // is then null and nothing is sent.
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(reply.delay, this, [this, guarded, reply] {
            if (guarded)
                send(guarded, reply);
        });
        return;
    }
    send(socket, reply);
}

void LoopbackHttpServer::send(QTcpSocket* socket, const Reply& reply)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    // A reply that brings its own Content-Length or Transfer-Encoding keeps it, and the body is
    // written as given, so a test can announce a length that differs from the body or supply
    // chunked framing itself.
    if (!hasHeaderIn(reply.headers, "content-length") && !hasHeaderIn(reply.headers, "transfer-encoding"))
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    if (reply.trickleBytes > 0) {
        socket->write(head);
        trickle(socket, reply.body, reply);
        return;
    }
    socket->write(head + reply.body);
    socket->disconnectFromHost();
}

// Writes one piece, then schedules itself with the remainder. A body of 10 bytes with trickleBytes
// 4 goes out as 4, 4 and 2 bytes, the first at once, and the connection is closed one interval
// after the last. trickleBytes must be above zero, as send() checks, or the remainder would never
// shrink. The pointer is guarded because the client can disconnect between pieces, which ends the
// chain.
void LoopbackHttpServer::trickle(QPointer<QTcpSocket> socket, QByteArray rest, const Reply& reply)
{
    if (!socket)
        return;
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(rest.left(reply.trickleBytes));
    rest.remove(0, reply.trickleBytes);
    QTimer::singleShot(reply.interval, this, [this, socket, rest, reply] { trickle(socket, rest, reply); });
}

} // namespace velk::test
