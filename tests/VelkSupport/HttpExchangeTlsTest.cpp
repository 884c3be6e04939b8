/*
 * Runs HttpExchange against a local HTTPS server, once with a certificate the client has been told
 * to accept and once with one it has not. The client's set of accepted issuers comes from the
 * process-wide default QSslConfiguration, which the test changes before it creates an exchange.
 * The server counts the request heads it could decrypt, so the test sees both what the client
 * reports and whether the request left it at all.
 */
#include <VelkSupport/HttpExchange.h>

#include <support/WaitUntil.h>

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace velk {
namespace {

using namespace Qt::StringLiterals;

// An unreadable file gives an empty array and no error here, so a missing fixture only shows up
// later, as a null certificate or key.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(VELK_TLS_FIXTURES "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An HTTPS server on 127.0.0.1 presenting one certificate; answers every complete request head with
// "hello" and counts the heads it read.
class TlsServer : public QTcpServer {
public:
    TlsServer(const char* certificate, const char* key)
        : m_certificate(fixture(certificate))
        , m_key(fixture(key), QSsl::Ec)
    {
        // With no port given, the system picks a free one, which the test reads back through
        // serverPort().
        listen(QHostAddress::LocalHost);
    }

    int requestsRead = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            // A request head can arrive in several pieces, so the bytes are gathered until the
            // blank line that ends it.
            m_buffer += socket->readAll();
            if (!m_buffer.contains("\r\n\r\n"))
                return;
            ++requestsRead;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
            socket->disconnectFromHost();
        });
        // The certificate and the key have to be set on the socket before this starts the
        // handshake that uses them.
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
    QByteArray m_buffer;
};

TEST(HttpExchangeTls, SpeaksHttpsOnlyToAServerItCanVerify)
{
    ASSERT_TRUE(QSslSocket::supportsSsl());
    // Kept so that the default, which the whole process shares, can be put back after the loop.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificates(QSslCertificate::fromData(fixture("trusted-cert.pem")));
    QSslConfiguration::setDefaultConfiguration(trusting);

    struct Case {
        const char* name;
        const char* certificate;
        const char* key;
        QNetworkReply::NetworkError error;
        QByteArray body;
        int requestsRead;
    };
    const Case cases[] = {
        {"trusted", "trusted-cert.pem", "trusted-key.pem", QNetworkReply::NoError, "hello", 1},
        // Nothing of the request may leave before the server is known.
        {"unknown issuer", "untrusted-cert.pem", "untrusted-key.pem", QNetworkReply::SslHandshakeFailedError, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlsServer server(c.certificate, c.key);
        ASSERT_TRUE(server.isListening());
        QUrl url(u"https://127.0.0.1/status"_s);
        url.setPort(server.serverPort());
        HttpExchange exchange({"POST", url, {}, QByteArray("payload")});
        QByteArray body;
        QObject::connect(&exchange, &HttpExchange::readyRead, [&] { body += exchange.readAll(); });

        ASSERT_TRUE(test::waitUntil([&] { return exchange.isFinished(); }));
        EXPECT_EQ(exchange.error(), c.error) << exchange.errorString().toStdString();
        // The last readAll() picks up bytes that arrived without being taken by the readyRead
        // handler.
        EXPECT_EQ(body + exchange.readAll(), c.body);
        EXPECT_EQ(server.requestsRead, c.requestsRead);
    }
    QSslConfiguration::setDefaultConfiguration(saved);
}

} // namespace
} // namespace velk
