#pragma once

#include <VelkSupport/InFlight.h>

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

class QAbstractSocket;

namespace velk {

// One HTTP/1.1 request on a connection of its own ("Connection: close"), written once and never again:
// a connection that resets, closes early or answers with something that is not HTTP ends the exchange
// with that failure. Qt's network access manager re-sends a request in those cases, so a POST could reach
// the server twice. http and https (with the system's certificate checks); redirects are reported, never
// followed; the body is taken as it comes, or in chunks, or until the connection closes.
// headReceived, readyRead and finished come from the event loop, never from a call on the exchange;
// finished comes exactly once, also after abort(). Lives on the thread that made it.
class HttpExchange : public QObject {
    Q_OBJECT
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    struct Request {
        QByteArray method = "GET";
        QUrl url;
        // Host, Content-Length and Connection are added; no other header.
        Headers headers;
        std::optional<QByteArray> body;
    };

    explicit HttpExchange(const Request& request, QObject* parent = nullptr);
    ~HttpExchange() override;

    // Known once headReceived has come.
    std::optional<int> status() const { return m_status; }
    const Headers& headers() const { return m_headers; }
    // The body bytes that arrived since the last call.
    QByteArray readAll();

    bool isFinished() const { return m_finished; }
    // NoError for a complete HTTP response; OperationCanceledError after abort(); the connection's
    // error otherwise, RemoteHostClosedError for one that ended before the response did.
    QNetworkReply::NetworkError error() const { return m_error; }
    QString errorString() const { return m_errorString; }
    // Whatever came back was not an HTTP response; error() is ProtocolFailure.
    bool wasNotHttp() const { return m_notHttp; }

    // Closes the connection; the exchange finishes with OperationCanceledError unless it had finished.
    void abort();
    // Ends the exchange with TimeoutError when no byte moves either way for `idle`, or when the whole
    // exchange lasts longer than `total`, both counted from this call.
    void setTimeLimits(std::chrono::milliseconds idle, std::chrono::milliseconds total);
    // Whether a time limit ended the exchange.
    bool timedOut() const { return m_timedOut; }

Q_SIGNALS:
    void headReceived();
    void readyRead();
    // Bytes went out or came in.
    void progressed();
    void finished();

private:
    void writeRequest();
    void readSocket();
    void socketClosed();
    void socketFailed();
    // Parses what it can of m_buffer; false once the exchange has finished.
    bool parse();
    bool parseHead();
    bool parseBody();
    void finish(QNetworkReply::NetworkError error, const QString& errorString, bool notHttp = false);
    void expire();

    enum class Stage { head, body, chunkSize, chunkData, chunkEnd, trailer, done };

    QByteArray m_requestBytes;
    QPointer<QAbstractSocket> m_socket;
    QByteArray m_buffer;
    QByteArray m_body;
    Stage m_stage = Stage::head;
    bool m_headOnly = false;
    bool m_anyByteReceived = false;
    // Left of the body (Content-Length) or of the current chunk; absent: until the connection closes.
    std::optional<qint64> m_remaining;
    std::optional<int> m_status;
    Headers m_headers;
    bool m_finished = false;
    bool m_notHttp = false;
    bool m_timedOut = false;
    QTimer m_idleLimit;
    QTimer m_totalLimit;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    QString m_errorString;
    InFlight m_inFlight;
};

} // namespace velk
