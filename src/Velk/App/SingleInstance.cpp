#include "SingleInstance.h"

#include "Log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {

namespace {

constexpr QByteArrayView newWindowRequest{"new-window\n"};
// How long a later process keeps trying to reach a first one that holds the lock: the first may
// still be between taking the lock and listening.
constexpr auto handOverWait = 5s;
constexpr auto retryPause = 20ms;

QString lockName()
{
    return u"velk-app.lock"_s;
}

QString socketName()
{
    return u"velk-app.socket"_s;
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_lock(m_folder + u'/' + lockName())
{
    // A lock is stale only when its process is gone (checked by the lock itself), never by age.
    m_lock.setStaleLockTime(0);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
            readRequest(socket);
        }
    });
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim()
{
    QDir().mkpath(m_folder);
    const QDeadlineTimer deadline(handOverWait);
    while (!deadline.hasExpired()) {
        // A lock whose process died is taken over here.
        if (m_lock.tryLock(0)) {
            listen();
            return Claim::first;
        }
        if (handOver())
            return Claim::handedOver;
        QThread::msleep(static_cast<unsigned long>(retryPause.count()));
    }
    return Claim::holderNotAnswering;
}

void SingleInstance::listen()
{
    const QString path = m_folder + u'/' + socketName();
    // Only the lock holder gets here, so a socket file left behind is stale.
    QLocalServer::removeServer(path);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(path))
        qCWarning(lcApp).noquote() << u"cannot listen on "_s + path + u": "_s + m_server.errorString();
}

bool SingleInstance::handOver()
{
    QLocalSocket socket;
    socket.connectToServer(m_folder + u'/' + socketName());
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(newWindowRequest.data(), newWindowRequest.size());
    if (!socket.waitForBytesWritten(1000))
        return false;
    // The first process closes its end once it has read the request.
    socket.waitForDisconnected(1000);
    return true;
}

void SingleInstance::readRequest(QLocalSocket* socket)
{
    if (socket->canReadLine()) {
        if (socket->readLine() == newWindowRequest && m_newWindow)
            m_newWindow();
        socket->disconnectFromServer();
    } else if (socket->bytesAvailable() > newWindowRequest.size()) {
        socket->disconnectFromServer();
    }
}

} // namespace velk
