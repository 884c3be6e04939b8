#pragma once

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace velk::test {

// An HTTP server on 127.0.0.1 that answers every request with a head and the first part of the body
// at once, and the rest only when the test releases it, so a transfer is surely running while the
// test looks at it. Counts the connections the client closed before the answer was complete.
class HeldResponseServer : public QObject {
public:
    HeldResponseServer(QByteArray head, QByteArray first, QByteArray rest)
        : m_head(std::move(head))
        , m_first(std::move(first))
        , m_rest(std::move(rest))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                m_sockets.append(socket);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    if (socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    socket->write(m_head + m_first);
                    if (m_released)
                        finish(socket);
                });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    if (!socket->property("finished").toBool())
                        ++m_hungUp;
                });
            }
        });
    }

    QUrl url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path)); }
    int answered() const
    {
        return int(std::count_if(m_sockets.begin(), m_sockets.end(),
                                 [](const QPointer<QTcpSocket>& socket) { return socket && socket->property("answered").toBool(); }));
    }
    int hungUp() const { return m_hungUp; }

    void release()
    {
        m_released = true;
        for (const QPointer<QTcpSocket>& socket : std::as_const(m_sockets)) {
            if (socket && socket->property("answered").toBool())
                finish(socket);
        }
    }

private:
    void finish(QTcpSocket* socket)
    {
        socket->setProperty("finished", true);
        socket->write(m_rest);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_head;
    QByteArray m_first;
    QByteArray m_rest;
    QList<QPointer<QTcpSocket>> m_sockets;
    bool m_released = false;
    int m_hungUp = 0;
};

} // namespace velk::test
