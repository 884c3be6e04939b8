/*
 * Downloads a model through api/pull and reports it as Qt signals. The constructor starts the
 * transfer, whose head, lines and end drive checkStatus(), readLine() and transferEnded(). The
 * state leaves running once, for ended or cancelled, and that change comes before the transfer is
 * stopped and the outcome is emitted, so later events find the download over and are dropped.
 */
#include "OllamaPullStream.h"

#include "LLMHttpTransfer.h"
#include "Log.h"
#include "OllamaPayloads.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

void logCaughtError(const QString& description)
{
    qCWarning(lcDetection).noquote() << u"pull caught error: "_s + description;
}

} // namespace

OllamaPullStream::OllamaPullStream(const std::optional<QUrl>& baseURL, QString model, HttpLimits limits,
                                   QObject* parent)
    : QObject(parent)
    , m_model(std::move(model))
    , m_limits(limits)
{
    // Queued so that the caller can connect to failed() first. With this object as context,
    // deleting it drops the call, and after a cancel() fail() finds the state changed and emits
    // nothing.
    if (!baseURL) {
        QMetaObject::invokeMethod(
            this, [this] { fail(OllamaError::notReachable()); }, Qt::QueuedConnection);
        return;
    }
    start(*baseURL);
}

OllamaPullStream::~OllamaPullStream()
{
    cancel();
}

// With "stream" set, the server sends its progress as separate lines, which the transfer's line
// mode hands over one by one.
void OllamaPullStream::start(const QUrl& baseURL)
{
    HttpRequest request;
    request.method = "POST";
    request.url = appendingPath(baseURL, u"api/pull"_s);
    request.headers = {{"Content-Type", "application/json"}};
    request.body = QJsonDocument(QJsonObject{{u"name"_s, m_model}, {u"stream"_s, true}}).toJson(QJsonDocument::Compact);
    m_transfer = new LLMHttpTransfer(request, m_limits, LLMHttpTransfer::Mode::lines);
    connect(m_transfer, &LLMHttpTransfer::headReceived, this, &OllamaPullStream::checkStatus);
    connect(m_transfer, &LLMHttpTransfer::lineReceived, this, &OllamaPullStream::readLine);
    connect(m_transfer, &LLMHttpTransfer::ended, this, &OllamaPullStream::transferEnded);
}

void OllamaPullStream::cancel()
{
    if (m_state != State::running)
        return;
    m_state = State::cancelled;
    // There is no transfer when the base URL was missing, so there is nothing to stop or log.
    if (m_transfer) {
        stopTransfer();
        logCaughtError(u"The request was cancelled."_s);
    }
}

void OllamaPullStream::checkStatus()
{
    // A reply without an HTTP status becomes -1 and is refused like any status outside 200 to 299.
    const int status = m_transfer->status().value_or(-1);
    if (status >= 200 && status <= 299)
        return;
    qCWarning(lcDetection).noquote() << u"pull HTTP error: "_s + QString::number(status);
    const OllamaError error = OllamaError::httpStatus(status);
    logCaughtError(describe(error));
    fail(error);
}

void OllamaPullStream::readLine(const QByteArray& line)
{
    // Lines still delivered after the download failed or was cancelled are ignored.
    if (m_state != State::running)
        return;
    if (const auto payload = ollama::PullPayload::decode(line)) {
        // Only the server's own word makes a download complete; a reply that merely ends may be cut short.
        if (payload->status == u"success"_s)
            m_reportedSuccess = true;
        // The "success" line is passed on as progress too; finished() waits until the reply has
        // closed. Nothing of this object is used after the emit, so a handler may cancel here.
        Q_EMIT progressReceived(PullProgress{payload->status, payload->completed, payload->total});
        return;
    }
    if (const auto error = ollama::ErrorPayload::decode(line)) {
        qCWarning(lcDetection).noquote() << u"pull server error: "_s + error->error;
        const OllamaError serverError = OllamaError::serverError(error->error);
        logCaughtError(describe(serverError));
        fail(serverError);
    }
}

void OllamaPullStream::transferEnded()
{
    if (m_state != State::running)
        return;
    // Copied, because fail() gives up the transfer that holds the original. A transport failure is
    // judged first, then the status, then whether success was reported.
    const std::optional<HttpFailure> failure = m_transfer->failure();
    if (failure) {
        logCaughtError(failure->description);
        fail(*failure);
        return;
    }
    const int status = m_transfer->status().value_or(-1);
    if (status < 200 || status > 299) {
        checkStatus();
        return;
    }
    if (!m_reportedSuccess) {
        const OllamaError error = OllamaError::incomplete();
        logCaughtError(describe(error));
        fail(error);
        return;
    }
    qCInfo(lcDetection).noquote() << u"pull stream finished cleanly: "_s + m_model;
    succeed();
}

// Has no state check of its own; transferEnded() has already made sure the download is running.
void OllamaPullStream::succeed()
{
    m_state = State::ended;
    stopTransfer();
    Q_EMIT finished();
}

void OllamaPullStream::fail(const OllamaFailure& failure)
{
    // The first outcome wins, so failed() is emitted at most once and not after a cancel().
    if (m_state != State::running)
        return;
    m_state = State::ended;
    stopTransfer();
    Q_EMIT failed(failure);
}

void OllamaPullStream::stopTransfer()
{
    // The member is cleared before stop(), so a second call finds nothing to do.
    LLMHttpTransfer* transfer = std::exchange(m_transfer, nullptr);
    if (!transfer)
        return;
    // The transfer may be inside one of its own signals.
    transfer->stop();
    transfer->deleteLater();
}

} // namespace velk
