#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace velk::test {

// An HTTP/1.1 server on 127.0.0.1 (a free port) for tests of network clients. Every request is recorded
// whole; each is answered with what the handler scripts for it: a response (after a delay, or trickled in
// pieces), no answer at all until the test calls respond(), a connection reset, or bytes that are not
// HTTP. Every response closes its connection. Request bodies must carry Content-Length (chunked uploads are not read).
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    struct Request {
        int index = 0;
        QByteArray method;
        // As on the request line, percent-encoding kept.
        QByteArray target;
        QByteArray path;
        // The text after "?", absent when the target has no "?".
        std::optional<QByteArray> query;
        Headers headers;
        QByteArray body;

        bool hasHeader(QByteArrayView name) const;
        // The value of the first header of that name, in any letter case; empty when there is none.
        QByteArray header(QByteArrayView name) const;
        // Names and values percent-decoded, in the order sent ("+" is left as it is).
        QList<std::pair<QString, QString>> queryItems() const;
    };

    struct Reply {
        enum class Action { respond, stall, reset, raw };

        Action action = Action::respond;
        int status = 200;
        Headers headers;
        QByteArray body;
        // Waited before anything is written.
        std::chrono::milliseconds delay{0};
        // When set, the head goes out at once and the body in pieces of this many bytes, `interval` apart.
        qsizetype trickleBytes = 0;
        std::chrono::milliseconds interval{0};

        static Reply json(int status, QByteArray body, Headers headers = {});
        // Reads the request and never answers (until respond() is called for it).
        static Reply stall();
        // Reads the request and resets the connection.
        static Reply reset();
        // Reads the request, writes `bytes` as they are (the body) and closes the connection.
        static Reply raw(QByteArray bytes);
    };

    using Handler = std::function<Reply(const Request&)>;

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    quint16 port() const;
    // http://127.0.0.1:<port> followed by `path`.
    QUrl url(const QString& path = {}) const;

    // Without a handler every request gets a 404.
    void setHandler(Handler handler);
    // Every request gets this reply.
    void replyWith(Reply reply);

    QList<Request> requests() const;
    // Answers a request whose reply was a stall.
    void respond(int index, const Reply& reply);
    // Whether the connection that carried the request is still open, so a test can see a client hang up.
    bool isConnectionOpen(int index) const;

Q_SIGNALS:
    void requestReceived(int index);

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void handle(QTcpSocket* socket, Request request);
    void send(QTcpSocket* socket, const Reply& reply);
    void trickle(QPointer<QTcpSocket> socket, QByteArray rest, const Reply& reply);

    QTcpServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
};

} // namespace velk::test
