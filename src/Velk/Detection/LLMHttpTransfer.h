#pragma once

#include <Velk/Detection/LineSplitter.h>
#include <VelkSupport/Expected.h>
#include <VelkSupport/HttpExchange.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace velk {

// Why an exchange brought no HTTP reply.
struct HttpFailure {
    enum class Kind {
        transport, // refused, reset, unreachable: the network layer's own error
        timedOut, // no data for the idle limit, or longer than the total limit
        tooLarge, // a body or a line longer than its limit
        cancelled, // aborted by the task's owner, or by anyone but the exchange itself
    };

    Kind kind = Kind::transport;
    QString description;

    friend bool operator==(const HttpFailure&, const HttpFailure&) = default;
};

// One request as the language-model backends send it. It goes once, on a connection of its own: a reset
// or an answer that is not HTTP is never followed by a second copy. Redirects are never followed, so a key
// cannot be carried to another host.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
};

// The two time limits and the two size limits of one exchange.
struct HttpLimits {
    // The longest wait for the head or for more data.
    std::chrono::milliseconds idle{60'000};
    // The longest whole exchange, from sending to the last byte.
    std::chrono::milliseconds total{600'000};
    // The most body bytes taken in all.
    qsizetype maxBodyBytes = 8 * 1024 * 1024;
    // The longest line of a body read as lines.
    qsizetype maxLineBytes = 1024 * 1024;
};

// What came back: the status (absent for a reply that is not HTTP) and the whole body.
struct HttpResponse {
    std::optional<int> status;
    QByteArray body;
};

class LLMHttpTransfer;

// Lets whoever started a task abort the exchange it waits on; once cancelled, the task sends nothing more.
// Shared between the task and its owner. GUI thread.
class HttpCancellation {
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    friend class LLMHttpTransfer;

    bool m_cancelled = false;
    QPointer<LLMHttpTransfer> m_current;
};

// The endpoint `relative` below `base`: a base with a path of its own keeps it in front.
QUrl appendingPath(const QUrl& base, const QString& relative);

// One HTTP exchange on the GUI thread, under its limits. Whole mode keeps the body for body(); line mode
// hands each line to lineReceived as it arrives, the last one also without a line feed. headReceived,
// lineReceived and ended come from the event loop; ended() always comes later than the call that ended
// the exchange, and nothing follows stop(). Delete it with deleteLater().
class LLMHttpTransfer : public QObject {
    Q_OBJECT
public:
    enum class Mode { whole, lines };

    LLMHttpTransfer(const HttpRequest& request, HttpLimits limits, Mode mode, QObject* parent = nullptr);
    ~LLMHttpTransfer() override;

    // Sends a request and waits for the whole reply.
    static QCoro::Task<Expected<HttpResponse, HttpFailure>> fetch(
        HttpRequest request, HttpLimits limits, std::shared_ptr<HttpCancellation> cancellation = nullptr);

    // Known once headReceived has come; absent for a reply that is not HTTP.
    std::optional<int> status() const { return m_status; }
    const QByteArray& body() const { return m_body; }
    bool hasEnded() const { return m_ended; }
    const std::optional<HttpFailure>& failure() const { return m_failure; }

    // Aborts the exchange; it ends with a cancelled failure.
    void cancel();
    // Aborts the exchange without another signal.
    void stop();

Q_SIGNALS:
    void headReceived();
    void lineReceived(const QByteArray& line);
    void ended();

private:
    void readHead();
    void readBody();
    void exchangeFinished();
    void noteActivity();
    void end(std::optional<HttpFailure> failure);
    void releaseExchange();
    // Hands out complete lines while nobody stopped the exchange; false once somebody did.
    bool deliverLines();

    QPointer<HttpExchange> m_exchange;
    HttpLimits m_limits;
    Mode m_mode;
    LineSplitter m_lines;
    QTimer m_idle;
    QTimer m_total;
    qsizetype m_received = 0;
    bool m_headSeen = false;
    bool m_ended = false;
    bool m_stopped = false;
    std::optional<int> m_status;
    QByteArray m_body;
    std::optional<HttpFailure> m_failure;
};

} // namespace velk
