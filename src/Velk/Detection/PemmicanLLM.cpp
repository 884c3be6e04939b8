/*
 * Runs each task as two HTTP exchanges: a POST creates a run of the task's runner and gives its
 * id, then a GET reads that run and a decoder picks the typed output from it. The public task
 * methods check availability first and hand the shared state to a static coroutine, which holds it
 * by its own pointer. Failures travel as error values up to runTask, which logs them, records the
 * service as unreachable and gives nothing. After that isAvailable() is false, and tasks come back
 * empty without sending a request, until a probe succeeds.
 */
#include "PemmicanLLM.h"

#include "AppleFoundationLLM.h"
#include "JsonFields.h"
#include "Log.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// What the summary and activity runners give.
struct TextOutput {
    QString text;

    static std::optional<TextOutput> decode(const QJsonObject& object)
    {
        const auto text = JsonFields::requiredText(object, u"text");
        if (!text)
            return std::nullopt;
        return TextOutput{*text};
    }
};

// What the reply runner gives.
struct RepliesOutput {
    QStringList replies;

    static std::optional<RepliesOutput> decode(const QJsonObject& object)
    {
        const auto replies = JsonFields::requiredTextList(object, u"replies");
        if (!replies)
            return std::nullopt;
        return RepliesOutput{*replies};
    }
};

// What the detection runner gives.
struct DetectOutput {
    bool isWaitingForInput = false;
    QString kind;
    QString question;
    QStringList options;
    std::optional<QString> reasoning;

    // One field that cannot be read refuses the whole output, so a half-filled detection never
    // reaches the caller. fetchRunOutput reports the refusal as undecodable.
    static std::optional<DetectOutput> decode(const QJsonObject& object)
    {
        const auto waiting = JsonFields::requiredBool(object, u"isWaitingForInput");
        const auto kind = JsonFields::requiredText(object, u"kind");
        const auto question = JsonFields::requiredText(object, u"question");
        const auto options = JsonFields::requiredTextList(object, u"options");
        const auto reasoning = JsonFields::optionalText(object, u"reasoning");
        if (!waiting || !kind || !question || !options || !reasoning)
            return std::nullopt;
        return DetectOutput{*waiting, *kind, *question, *options, *reasoning};
    }
};

// A header line must not be split by the key: a control character would end it and start another.
bool canTravelInHeader(const QString& key)
{
    // This category holds carriage return and line feed, and also tab, NUL and DEL. An empty key
    // passes here, so canSend() tests for that separately.
    return std::none_of(key.cbegin(), key.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The key goes only over https, or over plain http to this machine.
bool mayCarryKey(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https"_s)
        return !url.host().isEmpty();
    if (scheme != u"http"_s)
        return false;
    const QString host = url.host();
    return host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

// An identifier put into the path as exactly one segment; one that would name another resource is refused.
std::optional<QString> pathSegment(const QString& identifier)
{
    // Percent-encoding leaves dots as they are, so these two would survive it and act as steps in
    // the path.
    if (identifier.isEmpty() || identifier == u"."_s || identifier == u".."_s)
        return std::nullopt;
    // A slash becomes %2F, so a/b turns into a%2Fb and stays one segment. The encoded form is pure
    // ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(identifier));
}

QString environmentText(const char* name)
{
    // A variable that holds only spaces counts as unset.
    return qEnvironmentVariable(name).trimmed();
}

} // namespace

// Coroutines take this by shared pointer in their parameters or a local, so an answer that arrives
// after the backend is gone still finds limits to read and a reachability to write to. After
// construction only the reachability changes.
struct PemmicanLLM::Shared {
    QString apiKey;
    std::optional<QUrl> baseURL;
    Runners runners;
    Limits limits;
    ServerReachability reachability;

    // Whether the key may be sent at all; when not, nothing is sent, as without a key.
    bool canSend() const
    {
        return !apiKey.isEmpty() && canTravelInHeader(apiKey) && baseURL && mayCarryKey(*baseURL);
    }

    // Reads baseURL without testing it, so a caller must first have checked canSend() or baseURL
    // itself.
    HttpRequest request(QByteArray method, const QString& path) const
    {
        HttpRequest request{std::move(method), appendingPath(*baseURL, path), {}, {}};
        request.headers.emplaceBack("Authorization", "Bearer " + apiKey.toUtf8());
        return request;
    }
};

PemmicanLLM::Runners PemmicanLLM::Runners::fromEnvironment()
{
    // The values are matched by position: detect, summarize, suggest, describe. All four are
    // strings, so a swapped pair would still compile and send tasks to the wrong runner.
    return Runners{
        environmentText("VELK_PEMMICAN_DETECT_RUNNER"),
        environmentText("VELK_PEMMICAN_SUMMARIZE_RUNNER"),
        environmentText("VELK_PEMMICAN_SUGGEST_RUNNER"),
        environmentText("VELK_PEMMICAN_DESCRIBE_RUNNER"),
    };
}

PemmicanLLM::PemmicanLLM(const QString& apiKey, const QString& baseURL, Runners runners, Limits limits)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->apiKey = apiKey;
    // Strict mode rejects a malformed address instead of repairing it. baseURL then stays empty,
    // canSend() is false and the backend sends nothing.
    if (const QUrl url(baseURL, QUrl::StrictMode); !baseURL.isEmpty() && url.isValid())
        m_shared->baseURL = url;
    m_shared->runners = std::move(runners);
    m_shared->limits = limits;
}

PemmicanLLM::~PemmicanLLM() = default;

const std::optional<QUrl>& PemmicanLLM::baseURL() const
{
    return m_shared->baseURL;
}

bool PemmicanLLM::lastReachable() const
{
    return m_shared->reachability.isReachable();
}

ServerReachability* PemmicanLLM::serverReachability()
{
    // Points into the shared state: the caller must not delete it, and it is valid only while the
    // backend or a running coroutine holds that state.
    return &m_shared->reachability;
}

bool PemmicanLLM::isAvailable() const
{
    // Reachability starts out true, so a new backend with a usable key and a detection runner is
    // available before any probe has run.
    return m_shared->canSend() && lastReachable() && !m_shared->runners.detect.isEmpty();
}

QCoro::Task<bool> PemmicanLLM::probe()
{
    return probe(m_shared);
}

QCoro::Task<bool> PemmicanLLM::probe(std::shared_ptr<Shared> shared)
{
    // Also guarantees that baseURL is set for request() below.
    if (!shared->canSend()) {
        shared->reachability.recordProbe(false);
        co_return false;
    }
    // Copied from the request limits so that the others still apply; both time limits become the
    // probe's own, 5000 ms by default, so a silent server is given up on sooner than in a run.
    HttpLimits limits = shared->limits.request;
    limits.idle = shared->limits.probe;
    limits.total = shared->limits.probe;
    // Named, not built inside the co_await: GCC 12 destroys an aggregate temporary there twice.
    HttpRequest request = shared->request("GET", u"api/runners"_s);
    const auto response = co_await LLMHttpTransfer::fetch(std::move(request), limits);
    // Redirects are not followed, and a redirect still shows that the service answers.
    const bool reachable = response && response->status && *response->status >= 200 && *response->status <= 399;
    shared->reachability.recordProbe(reachable);
    co_return reachable;
}

QCoro::Task<void> PemmicanLLM::prewarm()
{
    // Static, holding the state it touches, so it runs on when the backend goes first.
    co_await probe(m_shared);
}

namespace {

// A status outside 200 to 299, or a reply that is not HTTP, as the service's error.
std::optional<PemmicanError> statusError(const HttpResponse& response)
{
    if (!response.status)
        return PemmicanError::httpStatus(-1);
    // Stricter than probe(): a 302 there shows a living service, but here it gives
    // httpStatus(302), because a redirect carries no run.
    if (*response.status < 200 || *response.status > 299)
        return PemmicanError::httpStatus(*response.status);
    return std::nullopt;
}

} // namespace

// First half of a run: posts the text and gives back the new run's id. Parameters are taken by
// value because they must live in the coroutine's frame while the request is in flight.
QCoro::Task<Expected<QString, PemmicanError>> PemmicanLLM::createRun(std::shared_ptr<Shared> shared, QString runnerId,
                                                                      QString text,
                                                                      std::shared_ptr<HttpCancellation> cancellation)
{
    if (!shared->baseURL)
        co_return unexpected(PemmicanError::notReachable());
    const auto runner = pathSegment(runnerId);
    if (!runner)
        co_return unexpected(PemmicanError::undecodable(u"unusable runner identifier"_s));
    HttpRequest request = shared->request("POST", u"api/runners/"_s + *runner + u"/runs"_s);
    request.headers.emplaceBack("Content-Type", "application/json");
    // The JSON writer escapes quotes and line breaks in the terminal text. For the text ls the
    // body is {"input":{"text":"ls"}}.
    request.body = QJsonDocument(QJsonObject{{u"input"_s, QJsonObject{{u"text"_s, text}}}})
                       .toJson(QJsonDocument::Compact);
    const auto response = co_await LLMHttpTransfer::fetch(std::move(request),
                                                          shared->limits.request, std::move(cancellation));
    // The transport failure is kept whole, since runTask later asks it whether it was a
    // cancellation.
    if (!response)
        co_return unexpected(PemmicanError::transportFailure(response.error()));
    if (auto error = statusError(*response))
        co_return unexpected(std::move(*error));
    const auto object = JsonFields::object(response->body);
    // A body that is no JSON object and an object without a text id end in the same error below.
    const auto id = object ? JsonFields::requiredText(*object, u"id") : std::nullopt;
    if (!id)
        co_return unexpected(PemmicanError::undecodable(u"CreateRunResponse: no text \"id\""_s));
    co_return *id;
}

// Second half of a run: one read, no polling. The output type supplies the decoder. As a template
// defined in this source file, it can be instantiated only by code here.
template <class Output>
QCoro::Task<Expected<Output, PemmicanError>> PemmicanLLM::fetchRunOutput(std::shared_ptr<Shared> shared,
                                                                         QString runnerId, QString runId,
                                                                         std::shared_ptr<HttpCancellation> cancellation)
{
    if (!shared->baseURL)
        co_return unexpected(PemmicanError::notReachable());
    const auto runner = pathSegment(runnerId);
    const auto run = pathSegment(runId);
    if (!runner || !run)
        co_return unexpected(PemmicanError::undecodable(u"unusable run identifier"_s));
    HttpRequest request = shared->request("GET", u"api/runners/"_s + *runner + u"/runs/"_s + *run);
    const auto response = co_await LLMHttpTransfer::fetch(std::move(request), shared->limits.request,
                                                          std::move(cancellation));
    if (!response)
        co_return unexpected(PemmicanError::transportFailure(response.error()));
    if (auto error = statusError(*response))
        co_return unexpected(std::move(*error));

    // Parsed here directly to keep the parser's own message. A body of { gives invalidJSON, while
    // [] parses well but is no object and gives malformed.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response->body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        co_return unexpected(PemmicanError::invalidJSON(parseError.errorString()));
    if (!document.isObject())
        co_return unexpected(PemmicanError::malformed());
    const QJsonObject runDocument = document.object();
    const QJsonValue statusValue = runDocument.value(u"status");
    // A missing or non-text status does not stop the read; it falls through to the last error as
    // status=unknown.
    const QString status = statusValue.isString() ? statusValue.toString() : u"unknown"_s;
    // Tested before the output, so a failed run is an error even when its document also carries an
    // output.
    if (status == u"failed"_s) {
        const QJsonValue error = runDocument.value(u"error");
        co_return unexpected(PemmicanError::serverError(error.isString() ? error.toString() : u"unknown"_s));
    }
    // Only the presence of the key counts here. An output of null therefore enters this branch and
    // is reported as undecodable, not as missing.
    if ((status == u"completed"_s || status == u"success"_s) && runDocument.contains(u"output")) {
        const QJsonValue output = runDocument.value(u"output");
        const auto decoded = output.isObject() ? Output::decode(output.toObject()) : std::nullopt;
        if (!decoded)
            co_return unexpected(PemmicanError::undecodable(u"the run's output has the wrong shape"_s));
        co_return *decoded;
    }
    // Any other state lands here, a run still in progress too: a status of running gives
    // serverError("status=running, output missing").
    co_return unexpected(PemmicanError::serverError(u"status="_s + status + u", output missing"_s));
}

// Chains both halves and is the one place where a run's failure is logged and recorded; callers
// see only a value or nothing.
template <class Output>
QCoro::Task<std::optional<Output>> PemmicanLLM::runTask(std::shared_ptr<Shared> shared, QString runnerId, QString text,
                                                        std::shared_ptr<HttpCancellation> cancellation)
{
    // A starting value only: both branches below replace it.
    Expected<Output, PemmicanError> output = unexpected(PemmicanError::notReachable());
    // The text is moved because only this step needs it; the runner's identifier is used again for
    // the read and for the log. Both steps share one cancellation, so a single cancel covers
    // whichever is in flight.
    const auto runId = co_await createRun(shared, runnerId, std::move(text), cancellation);
    if (runId)
        output = co_await fetchRunOutput<Output>(shared, runnerId, *runId, cancellation);
    else
        output = unexpected(runId.error());
    if (output)
        co_return std::move(*output);
    // The second test catches a cancel that coincided with a different failure, such as a bad
    // status. Giving up on a task says nothing about the service, so it stays reachable.
    if (output.error().isCancellation() || (cancellation && cancellation->isCancelled()))
        co_return std::nullopt;
    // The error's text brings its own quotes and escapes, which the stream would otherwise escape
    // a second time.
    qCWarning(lcDetection).noquote() << u"pemmican runner "_s + runnerId + u" failed: "_s + textualForm(output.error());
    // Any failure that is not a cancellation counts, an undecodable answer as much as a lost
    // connection.
    shared->reachability.recordFailure();
    co_return std::nullopt;
}

std::unique_ptr<LLMTextStream> PemmicanLLM::summarizeQuestion(const QString& text)
{
    auto stream = std::make_unique<LLMTextStream>();
    // The stream comes back already finished, not failed: having nothing to ask is not an error.
    if (text.isEmpty() || !isAvailable()) {
        stream->finish();
        return stream;
    }
    auto cancellation = std::make_shared<HttpCancellation>();
    // The coroutine starts at once and runs on after this handle is dropped. It gets only a
    // guarded pointer, because the caller owns the stream and may destroy it first.
    [[maybe_unused]] const QCoro::Task<void> task =
        summarize(m_shared, text, cancellation, QPointer<LLMTextStream>(stream.get()));
    // Ending the stream from the consumer's side aborts the run's request in flight.
    stream->setOnTermination([cancellation] { cancellation->cancel(); });
    return stream;
}

QCoro::Task<void> PemmicanLLM::summarize(std::shared_ptr<Shared> shared, QString text,
                                         std::shared_ptr<HttpCancellation> cancellation, QPointer<LLMTextStream> stream)
{
    const auto output = co_await runTask<TextOutput>(shared, shared->runners.summarize, std::move(text), cancellation);
    // The consumer may have destroyed the stream while the run was in flight, so this must come
    // before any use of it.
    if (!stream)
        co_return;
    if (!output) {
        stream->fail();
        co_return;
    }
    // The service gives the answer in one piece, so there is at most one element. A blank summary
    // yields none and still ends normally, unlike a failed run.
    if (const QString summary = output->text.trimmed(); !summary.isEmpty())
        stream->yieldText(summary);
    stream->finish();
}

QCoro::Task<QStringList> PemmicanLLM::suggestReplies(QString text)
{
    // Held in the coroutine's frame, so nothing after the first suspension touches this object,
    // which may be gone by then.
    const std::shared_ptr<Shared> shared = m_shared;
    if (!isAvailable() || text.isEmpty())
        co_return QStringList();
    const auto output = co_await runTask<RepliesOutput>(shared, shared->runners.suggest, std::move(text));
    // The runner's list as it is: the service, not Velk, shapes it.
    co_return output ? output->replies : QStringList();
}

QCoro::Task<std::optional<QString>> PemmicanLLM::describeActivity(QString text)
{
    const std::shared_ptr<Shared> shared = m_shared;
    if (!isAvailable() || text.isEmpty())
        co_return std::nullopt;
    const auto output = co_await runTask<TextOutput>(shared, shared->runners.describe, std::move(text));
    if (!output)
        co_return std::nullopt;
    QString activity = output->text.trimmed();
    // A blank answer counts as no activity, so a caller never gets an empty text to show.
    if (activity.isEmpty())
        co_return std::nullopt;
    co_return activity;
}

QCoro::Task<std::optional<AttentionDetectionResult>> PemmicanLLM::detectAttention(QString text)
{
    const std::shared_ptr<Shared> shared = m_shared;
    if (!isAvailable() || text.isEmpty())
        co_return std::nullopt;
    qCInfo(lcDetection).noquote() << u"backend=pemmican detectAttention (gpt-5.4-nano)"_s;
    const auto output = co_await runTask<DetectOutput>(shared, shared->runners.detect, std::move(text));
    // A failed run and a terminal that is not waiting look the same to the caller; only the
    // failure has left a log line.
    if (!output || !output->isWaitingForInput)
        co_return std::nullopt;
    // The kind's word goes through the same mapping that AppleFoundationLLM offers. Question and
    // options pass as the runner wrote them; only the reasoning is trimmed, and a missing one
    // becomes empty.
    co_return AttentionDetectionResult{
        AppleFoundationLLM::kindFromWord(output->kind),
        output->question,
        output->options,
        u""_s,
        output->reasoning.value_or(QString()).trimmed(),
    };
}

} // namespace velk
