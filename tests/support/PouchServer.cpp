#include "PouchServer.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace velk::test {

namespace {

// Starting node and the server takes a few seconds even on an idle machine.
constexpr int startLimitMs = 60000;

quint16 freePort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

} // namespace

PouchServer::PouchServer(Storage storage, QString login, QString password)
    : m_storage(storage)
    , m_login(std::move(login))
    , m_password(std::move(password))
{
    // Another process may take the free port before the server binds it; a fresh one then.
    for (int attempt = 0; attempt < 3 && !m_ready; ++attempt)
        m_ready = start(freePort());
}

bool PouchServer::start(quint16 port)
{
    if (port == 0 || !m_dir.isValid())
        return false;
    m_port = port;
    if (!launch())
        return false;
    // Out of the admin party: from here on every request needs the login. This one must go without it,
    // since a login the server does not know yet is refused.
    const auto admin = send("PUT", "/_config/admins/" + m_login.toUtf8(), '"' + m_password.toUtf8() + '"', false);
    if (!admin || admin->status != 200) {
        stop();
        return false;
    }
    return true;
}

bool PouchServer::launch()
{
    // The server writes its config.json (with the admin login) and log file into its working folder.
    m_process.setWorkingDirectory(m_dir.path());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{u"--host"_s, u"127.0.0.1"_s, u"--port"_s, QString::number(m_port), u"--no-stdout-logs"_s};
    arguments.prepend(m_storage == Storage::memory ? u"--in-memory"_s : u"--dir=data"_s);
    m_process.start(QStringLiteral(POUCHDB_SERVER), arguments);
    if (!m_process.waitForStarted(startLimitMs))
        return false;
    QByteArray output;
    const QDeadlineTimer deadline(startLimitMs);
    while (!output.contains("has started on") && m_process.state() == QProcess::Running && !deadline.hasExpired()) {
        if (m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            output += m_process.readAll();
    }
    if (output.contains("has started on"))
        return true;
    stop();
    return false;
}

void PouchServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

bool PouchServer::restart()
{
    stop();
    m_ready = launch();
    return m_ready;
}

PouchServer::~PouchServer()
{
    stop();
}

QUrl PouchServer::url() const
{
    return QUrl(u"http://127.0.0.1:"_s + QString::number(m_port));
}

std::optional<PouchServer::Answer> PouchServer::request(const QByteArray& method, const QByteArray& target,
                                                        const QByteArray& body) const
{
    return send(method, target, body, true);
}

std::optional<PouchServer::Answer> PouchServer::send(const QByteArray& method, const QByteArray& target,
                                                     const QByteArray& body, bool withLogin) const
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    if (!socket.waitForConnected(startLimitMs))
        return std::nullopt;
    QByteArray head = method + ' ' + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n";
    if (withLogin)
        head += "Authorization: Basic " + (m_login + u':' + m_password).toUtf8().toBase64() + "\r\n";
    head += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    socket.write(head + body);
    QByteArray reply;
    const QDeadlineTimer deadline(startLimitMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        if (socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            reply += socket.readAll();
    }
    reply += socket.readAll();
    const qsizetype headEnd = reply.indexOf("\r\n\r\n");
    if (!reply.startsWith("HTTP/1.") || headEnd < 0)
        return std::nullopt;
    return Answer{reply.mid(9, 3).toInt(), reply.mid(headEnd + 4)};
}

} // namespace velk::test
