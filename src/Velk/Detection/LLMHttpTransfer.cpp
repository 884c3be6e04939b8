/*
 * Carries one HTTP exchange from sending to a single outcome, under two time limits and two size
 * limits. Signals of the HttpExchange come in through readHead, readBody and exchangeFinished, and
 * bytes leave either collected in m_body or cut into lines. Success, failure, time-out and
 * cancellation all meet in end(), where the first call wins and ended() is queued; stop() bypasses
 * it and silences that signal. fetch() wraps whole mode in a coroutine, which an HttpCancellation
 * can abort from outside.
 */
#include "LLMHttpTransfer.h"

#include <QCoro/QCoroSignal>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

struct LaterDeleter {
    // The coroutine may resume inside the emission of ended(), so a plain delete could destroy the
    // sender while it is still emitting.
    void operator()(QObject* object) const { object->deleteLater(); }
};

HttpFailure cancelledFailure()
{
    return {HttpFailure::Kind::cancelled, u"The request was cancelled."_s};
}

} // namespace

void HttpCancellation::cancel()
{
    // Set first and kept, so a later fetch() with this object returns before it sends anything.
    // m_current is null once its transfer is gone.
    m_cancelled = true;
    if (m_current)
        m_current->cancel();
}

QUrl appendingPath(const QUrl& base, const QString& relative)
{
    QUrl url = base;
    QString path = base.path(QUrl::FullyEncoded);
    // A base path of "/v1/" with "models" gives "/v1/models", and so does "/v1"; an empty path
    // gives "/models".
    while (path.endsWith(u'/'))
        path.chop(1);
    // The path was read fully encoded. Tolerant mode keeps an existing "%20" as it is, where the
    // default decoded mode would turn its percent sign into "%25".
    url.setPath(path + u'/' + relative, QUrl::TolerantMode);
    return url;
}

LLMHttpTransfer::LLMHttpTransfer(const HttpRequest& request, HttpLimits limits, Mode mode, QObject* parent)
    : QObject(parent)
    , m_exchange(new HttpExchange({request.method, request.url, request.headers, request.body}))
    , m_limits(limits)
    , m_mode(mode)
    , m_lines(limits.maxLineBytes)
{
    connect(m_exchange, &HttpExchange::headReceived, this, &LLMHttpTransfer::readHead);
    connect(m_exchange, &HttpExchange::readyRead, this, &LLMHttpTransfer::readBody);
    connect(m_exchange, &HttpExchange::finished, this, &LLMHttpTransfer::exchangeFinished);
    connect(m_exchange, &HttpExchange::progressed, this, &LLMHttpTransfer::noteActivity);

    const auto timeOut = [this] { end(HttpFailure{HttpFailure::Kind::timedOut, u"The request timed out."_s}); };
    m_idle.setSingleShot(true);
    m_total.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, timeOut);
    connect(&m_total, &QTimer::timeout, this, timeOut);
    m_idle.start(m_limits.idle);
    // Started once and not restarted, so a reply that trickles in fast enough to keep the idle
    // timer quiet still ends.
    m_total.start(m_limits.total);
}

LLMHttpTransfer::~LLMHttpTransfer()
{
    // The exchange was given no parent, so nothing else here would delete it.
    releaseExchange();
}

QCoro::Task<Expected<HttpResponse, HttpFailure>> LLMHttpTransfer::fetch(
    HttpRequest request, HttpLimits limits, std::shared_ptr<HttpCancellation> cancellation)
{
    if (cancellation && cancellation->isCancelled())
        co_return unexpected(cancelledFailure());
    const std::unique_ptr<LLMHttpTransfer, LaterDeleter> transfer(
        new LLMHttpTransfer(request, limits, Mode::whole));
    if (cancellation)
        cancellation->m_current = transfer.get();
    // ended() always comes from the event loop, so it cannot have passed before this wait begins.
    if (!transfer->hasEnded())
        co_await qCoro(transfer.get(), &LLMHttpTransfer::ended);
    if (transfer->failure())
        co_return unexpected(*transfer->failure());
    co_return HttpResponse{transfer->status(), transfer->body()};
}

void LLMHttpTransfer::cancel()
{
    end(cancelledFailure());
}

void LLMHttpTransfer::stop()
{
    // end() may already have queued its signal; the queued call looks at this flag when it runs
    // and then stays silent.
    m_stopped = true;
    m_ended = true;
    m_idle.stop();
    m_total.stop();
    releaseExchange();
}

void LLMHttpTransfer::noteActivity()
{
    if (!m_ended)
        m_idle.start(m_limits.idle);
}

void LLMHttpTransfer::readHead()
{
    noteActivity();
    // Without a status m_headSeen stays false, so the next piece of body tries again and
    // headReceived is not sent for a reply that is not HTTP.
    if (m_headSeen || m_ended || !m_exchange || !m_exchange->status())
        return;
    m_headSeen = true;
    m_status = m_exchange->status();
    Q_EMIT headReceived();
}

void LLMHttpTransfer::readBody()
{
    // Makes headReceived precede the first line. Its slots may cancel or stop the transfer, hence
    // the second check below.
    if (!m_headSeen)
        readHead();
    if (m_ended || !m_exchange)
        return;
    noteActivity();
    const QByteArray bytes = m_exchange->readAll();
    m_received += bytes.size();
    // Counted over all pieces and tested before storing: with the default limit 8,388,608 bytes
    // pass, and one more ends the exchange without that piece being kept.
    if (m_received > m_limits.maxBodyBytes) {
        end(HttpFailure{HttpFailure::Kind::tooLarge,
                        u"The reply was longer than "_s + QString::number(m_limits.maxBodyBytes) + u" bytes."_s});
        return;
    }
    if (m_mode == Mode::whole) {
        m_body.append(bytes);
        return;
    }
    m_lines.append(bytes);
    deliverLines();
}

bool LLMHttpTransfer::deliverLines()
{
    // A slot of lineReceived may delete or end this transfer. The pointer must be tested before
    // m_ended, which is gone with the object.
    const QPointer<LLMHttpTransfer> self(this);
    while (std::optional<QByteArray> line = m_lines.takeLine()) {
        Q_EMIT lineReceived(*line);
        if (!self || m_ended)
            return false;
    }
    if (m_lines.overflowed()) {
        end(HttpFailure{HttpFailure::Kind::tooLarge,
                        u"A line of the reply was longer than "_s + QString::number(m_limits.maxLineBytes)
                            + u" bytes."_s});
        return false;
    }
    return true;
}

void LLMHttpTransfer::exchangeFinished()
{
    if (m_ended || !m_exchange)
        return;
    // Whatever arrived with the end still counts against the limits and is still handed out.
    readBody();
    // Reading the remainder may itself have ended the exchange, through a limit or a slot.
    if (m_ended || !m_exchange)
        return;
    const QNetworkReply::NetworkError error = m_exchange->error();
    // Tested before the general error below, which would report a cancellation as a transport
    // failure.
    if (error == QNetworkReply::OperationCanceledError) {
        end(cancelledFailure());
        return;
    }
    // An answer that is not HTTP ends the exchange without a status, which callers tell apart themselves.
    if (error != QNetworkReply::NoError && !m_exchange->wasNotHttp()) {
        end(HttpFailure{HttpFailure::Kind::transport, m_exchange->errorString()});
        return;
    }
    if (m_mode == Mode::lines) {
        if (std::optional<QByteArray> rest = m_lines.takeRest()) {
            const QPointer<LLMHttpTransfer> self(this);
            Q_EMIT lineReceived(*rest);
            if (!self || m_ended)
                return;
        }
    }
    end(std::nullopt);
}

void LLMHttpTransfer::end(std::optional<HttpFailure> failure)
{
    // The first outcome stands: a cancel() after a time-out changes nothing.
    if (m_ended)
        return;
    m_ended = true;
    m_failure = std::move(failure);
    m_idle.stop();
    m_total.stop();
    releaseExchange();
    // Queued, so ended() cannot arrive inside the call that caused it. With this object as
    // context, Qt drops the call if the transfer is deleted first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_stopped)
                Q_EMIT ended();
        },
        Qt::QueuedConnection);
}

void LLMHttpTransfer::releaseExchange()
{
    HttpExchange* exchange = m_exchange;
    m_exchange = nullptr;
    if (!exchange)
        return;
    // Deletion waits for the event loop; until then the exchange could still signal into a
    // transfer that has finished.
    disconnect(exchange, nullptr, this, nullptr);
    // Deleting it closes its connection.
    exchange->deleteLater();
}

} // namespace velk
