/*
 * Runs the detection tasks against an Ollama server: each task checks isAvailable(), posts a
 * prompt and the text to api/chat, and turns the answer into its result. The three structured
 * tasks go through chat() with a JSON schema and decode the returned text, while the summary reads
 * a line stream of its own. Settings, model choice and reachability live in one Shared block that
 * coroutines and callbacks hold by shared_ptr, so a running request does not need the OllamaLLM
 * object. Tasks send nothing while the server is recorded as unreachable; a failed task request
 * records that, unless it was cancelled, and a good probe lifts it.
 */
#include "OllamaLLM.h"

#include "AppleFoundationLLM.h"
#include "LLMPrompts.h"
#include "Log.h"
#include "TrimmedEntries.h"
#include "OllamaPayloads.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

const QByteArray jsonContentType = "application/json";

QJsonArray chatMessages(const QString& system, const QString& user)
{
    return QJsonArray{
        QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, system}},
        QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, user}},
    };
}

HttpRequest jsonPost(const QUrl& url, const QJsonObject& body)
{
    return HttpRequest{"POST", url, {{"Content-Type", jsonContentType}},
                       QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

// Both ends count, so 200 and 299 pass while 301 does not. OllamaPullStream is stricter and
// refuses a reply without a status.
bool isSuccess(std::optional<int> status)
{
    // A reply that is not HTTP carries no status to judge.
    return !status || (*status >= 200 && *status <= 299);
}

QJsonObject stringSchema()
{
    return QJsonObject{{u"type"_s, u"string"_s}};
}

QJsonObject stringListSchema()
{
    return QJsonObject{{u"type"_s, u"array"_s}, {u"items"_s, stringSchema()}};
}

} // namespace

// Sends nothing. An unusable address is not refused here but leaves baseURL absent, which keeps
// isAvailable() false and makes a probe record a failure.
OllamaLLM::OllamaLLM(const QString& baseURL, const QString& model, Limits limits)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->baseURL = normalizedBaseURL(baseURL);
    m_shared->model = model;
    m_shared->limits = limits;
}

std::optional<QUrl> OllamaLLM::normalizedBaseURL(const QString& text)
{
    QString rest = text.trimmed();
    qsizetype start = 0;
    qsizetype end = rest.size();
    while (start < end && rest.at(start) == u'/')
        ++start;
    while (end > start && rest.at(end - 1) == u'/')
        --end;
    rest = rest.mid(start, end - start);
    const QUrl url(rest, QUrl::StrictMode);
    if (rest.isEmpty() || !url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http"_s && scheme != u"https"_s)
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    return url;
}

// The tasks rely on this check before they build a request: the base URL is dereferenced and the
// model name sent without another test.
bool OllamaLLM::isAvailable() const
{
    return lastReachable() && !m_shared->model.isEmpty() && m_shared->baseURL.has_value();
}

QCoro::Task<bool> OllamaLLM::probe()
{
    return probe(m_shared);
}

// Takes the shared state by value, so the coroutine frame keeps it alive across the wait. Without
// a base URL the probe counts as failed at once, with no request.
QCoro::Task<bool> OllamaLLM::probe(std::shared_ptr<Shared> shared)
{
    if (!shared->baseURL) {
        shared->reachability.recordProbe(false);
        co_return false;
    }
    // The short probe time fills both time limits, and the size limits are those of a chat.
    const HttpLimits limits{shared->limits.probe, shared->limits.probe, shared->limits.chat.maxBodyBytes,
                            shared->limits.chat.maxLineBytes};
    // Named, not built inside the co_await: GCC 12 destroys an aggregate temporary there twice.
    HttpRequest request{"GET", appendingPath(*shared->baseURL, u"api/tags"_s), {}, {}};
    const auto response = co_await LLMHttpTransfer::fetch(std::move(request), limits);
    // 200 only: another 2xx is not the model list.
    const bool reachable = response && response->status == 200;
    if (reachable) {
        // A 200 whose body cannot be decoded still counts as reachable, with an empty list. A
        // failed probe leaves the previous list in place.
        const auto tags = ollama::TagsResponse::decode(response->body);
        shared->listedModels = tags ? tags->names : QStringList();
        // Taken before the answer is told, so that whoever it reaches finds the backend serving.
        if (shared->takeFirstListed && shared->model.isEmpty() && !shared->listedModels->isEmpty()) {
            // Once a name is set here the model is no longer empty, so later probes keep it even
            // if the server's list changes.
            shared->model = shared->listedModels->first();
            shared->tookListedModel = true;
            qCInfo(lcDetection).noquote() << u"Ollama: no model chosen, using "_s + shared->model
                    + u", the first the server lists"_s;
        }
    }
    shared->reachability.recordProbe(reachable);
    co_return reachable;
}

QCoro::Task<void> OllamaLLM::prewarm()
{
    // Static, holding the state it touches, so it runs on when the backend goes first.
    return probeThenWarmUp(m_shared);
}

// The order matters: the probe may fill in the model from the server's list, and warmUp() does
// nothing while the model is empty. The probe's result is not looked at, so a configured model is
// requested even after a failed probe.
QCoro::Task<void> OllamaLLM::probeThenWarmUp(std::shared_ptr<Shared> shared)
{
    co_await probe(shared);
    co_await warmUp(shared);
}

QCoro::Task<void> OllamaLLM::warmUp(std::shared_ptr<Shared> shared)
{
    if (!shared->baseURL || shared->model.isEmpty())
        co_return;
    const HttpLimits limits{shared->limits.probe, shared->limits.probe, shared->limits.chat.maxBodyBytes,
                            shared->limits.chat.maxLineBytes};
    // Without a prompt the server just loads the model, and keep_alive asks it to hold the model
    // in memory for five minutes.
    const QJsonObject body{{u"model"_s, shared->model}, {u"keep_alive"_s, u"5m"_s}, {u"stream"_s, false}};
    // Loading the model is all that matters; the answer, whatever it is, changes nothing.
    HttpRequest request = jsonPost(appendingPath(*shared->baseURL, u"api/generate"_s), body);
    co_await LLMHttpTransfer::fetch(std::move(request), limits);
}

// Posts one unstreamed chat request and returns the message text, which for a structured task is
// itself JSON that the caller still has to decode. It leaves reachability alone; the callers
// record a failure when the error is not a cancellation.
QCoro::Task<Expected<QString, OllamaLLM::ChatFailed>> OllamaLLM::chat(std::shared_ptr<Shared> shared, QString system,
                                                                      QString user, QJsonObject format)
{
    if (!shared->baseURL)
        co_return unexpected(ChatFailed{});
    const QJsonObject body{
        {u"model"_s, shared->model},
        {u"messages"_s, chatMessages(system, user)},
        {u"stream"_s, false},
        {u"format"_s, format},
    };
    HttpRequest request = jsonPost(appendingPath(*shared->baseURL, u"api/chat"_s), body);
    const auto response = co_await LLMHttpTransfer::fetch(std::move(request), shared->limits.chat);
    // A cancellation can be told from the transfer's error alone; the failures below all count
    // against the server.
    if (!response)
        co_return unexpected(ChatFailed{response.error().kind == HttpFailure::Kind::cancelled});
    if (!isSuccess(response->status))
        co_return unexpected(ChatFailed{});
    // An error object can arrive under a success status, so the body is checked for one before it
    // is read as an answer.
    if (const auto error = ollama::ErrorPayload::decode(response->body); error && !error->error.isEmpty())
        co_return unexpected(ChatFailed{});
    const auto chunk = ollama::ChatChunk::decode(response->body);
    if (!chunk)
        co_return unexpected(ChatFailed{});
    // A reply without a message gives empty text, not a failure, so the server stays marked as
    // reachable.
    co_return chunk->content.value_or(QString());
}

// Returns at once with a stream that fills as reply lines arrive. With empty text or an
// unavailable backend the stream is already finished and no request is made.
std::unique_ptr<LLMTextStream> OllamaLLM::summarizeQuestion(const QString& text)
{
    auto stream = std::make_unique<LLMTextStream>();
    if (text.isEmpty() || !isAvailable()) {
        stream->finish();
        return stream;
    }
    const std::shared_ptr<Shared> shared = m_shared;
    const QJsonObject body{
        {u"model"_s, shared->model},
        {u"messages"_s, chatMessages(LLMPrompts::questionSummary(), text)},
        {u"stream"_s, true},
    };
    HttpLimits limits = shared->limits.chat;
    // The whole streamed reply gets its own bound, by default 16 MiB instead of the 8 MiB of a
    // plain chat; the limit for a single line stays that of a chat.
    limits.maxBodyBytes = shared->limits.maxStreamBytes;
    const HttpRequest request = jsonPost(appendingPath(*shared->baseURL, u"api/chat"_s), body);
    auto* transfer = new LLMHttpTransfer(request, limits, LLMHttpTransfer::Mode::lines);
    // The caller will own the stream, so the callbacks keep a plain pointer. The stream is also
    // the context object of the connections, which Qt drops when it is destroyed, so no callback
    // runs on a dead stream.
    LLMTextStream* summary = stream.get();

    // A failure marks the server unreachable unless it only reports that the request was cancelled; the
    // summary then ends as failed, so that what it showed so far is not taken for the whole.
    const auto end = [summary, shared, transfer](bool failed) {
        transfer->stop();
        if (!failed) {
            summary->finish();
            return;
        }
        // Recorded before the stream is told, so that whoever hears of the failure already finds
        // the server marked as unreachable.
        shared->reachability.recordFailure();
        summary->fail();
    };
    QObject::connect(transfer, &LLMHttpTransfer::headReceived, summary, [transfer, end] {
        if (!isSuccess(transfer->status()))
            end(true);
    });
    // Each yield carries the whole summary so far, not the new piece. Pieces "Delete " and "it?"
    // yield "Delete" and then "Delete it?": trimming touches the yielded copy, while the
    // accumulated text keeps the space between the words. A leading piece of blanks yields
    // nothing.
    auto accumulated = std::make_shared<QString>();
    QObject::connect(transfer, &LLMHttpTransfer::lineReceived, summary,
                     [summary, accumulated, end](const QByteArray& line) {
                         if (const auto chunk = ollama::ChatChunk::decode(line)) {
                             if (chunk->content && !chunk->content->isEmpty()) {
                                 accumulated->append(*chunk->content);
                                 if (const QString sofar = accumulated->trimmed(); !sofar.isEmpty())
                                     summary->yieldText(sofar);
                             }
                             // Tested after the content, so text carried by the last line is
                             // yielded before the stream finishes.
                             if (chunk->done)
                                 end(false);
                             return;
                         }
                         // A line that is neither a chunk nor an error object is skipped, and
                         // reading goes on.
                         if (ollama::ErrorPayload::decode(line))
                             end(true);
                     });
    // Reading stops at the line that says done, so a stream that ends by itself was cut before its end.
    QObject::connect(transfer, &LLMHttpTransfer::ended, summary, [transfer, end] {
        // No failure here means the reply closed before a done line, which counts as failed. A
        // cancelled request finishes the summary normally.
        const std::optional<HttpFailure>& failure = transfer->failure();
        end(!failure || failure->kind != HttpFailure::Kind::cancelled);
    });
    // Ending the stream from either side ends the request.
    stream->setOnTermination([guarded = QPointer<LLMHttpTransfer>(transfer)] {
        // The transfer may be gone by the time the stream terminates. It is deleted later, not at
        // once, because the stream can be ended from inside one of the transfer's own signals.
        if (!guarded)
            return;
        guarded->stop();
        guarded->deleteLater();
    });
    return stream;
}

QCoro::Task<QStringList> OllamaLLM::suggestReplies(QString text)
{
    // Copied before the first wait; after it the coroutine uses this copy and not the object,
    // which may have been destroyed meanwhile. The other two structured tasks do the same.
    const std::shared_ptr<Shared> shared = m_shared;
    if (!isAvailable() || text.isEmpty())
        co_return QStringList();
    auto exchange = chat(shared, LLMPrompts::replySuggestion(), text, replySuggestionSchema());
    const auto content = co_await exchange;
    if (!content) {
        // A cancelled request says nothing about the server, so it does not close the backend.
        if (!content.error().cancellation)
            shared->reachability.recordFailure();
        co_return QStringList();
    }
    // An answer that does not fit the schema gives no replies but is not held against the server.
    // Of "Yes", " ", "No" and "Later", the result is "Yes" and "No".
    const auto payload = ollama::SuggestRepliesPayload::decode(content->toUtf8());
    if (!payload)
        co_return QStringList();
    // The first three are taken before blank ones are dropped, so a blank among them costs a reply.
    co_return trimmedEntries(payload->replies.mid(0, 3));
}

QCoro::Task<std::optional<QString>> OllamaLLM::describeActivity(QString text)
{
    const std::shared_ptr<Shared> shared = m_shared;
    if (!isAvailable())
        co_return std::nullopt;
    // Empty text needs no request, but the availability check comes first, so an unavailable
    // backend gives nothing even here.
    if (text.isEmpty())
        co_return u"Resting"_s;
    auto exchange = chat(shared, LLMPrompts::activity(), text, activitySchema());
    const auto content = co_await exchange;
    if (!content) {
        if (!content.error().cancellation)
            shared->reachability.recordFailure();
        co_return std::nullopt;
    }
    const auto payload = ollama::ActivityPayload::decode(content->toUtf8());
    if (!payload)
        co_return std::nullopt;
    QString activity = payload->activity.trimmed();
    if (activity.isEmpty())
        co_return std::nullopt;
    co_return activity;
}

QCoro::Task<std::optional<AttentionDetectionResult>> OllamaLLM::detectAttention(QString text)
{
    const std::shared_ptr<Shared> shared = m_shared;
    if (!isAvailable() || text.isEmpty())
        co_return std::nullopt;
    qCInfo(lcDetection).noquote() << u"backend=ollama detectAttention"_s;
    auto exchange = chat(shared, LLMPrompts::attentionDetection(), text, attentionDetectionSchema());
    const auto content = co_await exchange;
    if (!content) {
        if (!content.error().cancellation)
            shared->reachability.recordFailure();
        co_return std::nullopt;
    }
    const auto payload = ollama::AttentionPayload::decode(content->toUtf8());
    // An undecodable answer and a plain "not waiting" look the same to the caller.
    if (!payload || !payload->isWaitingForInput)
        co_return std::nullopt;
    co_return AttentionDetectionResult{
        AppleFoundationLLM::kindFromWord(payload->kind),
        payload->question.value_or(QString()).trimmed(),
        trimmedEntries(payload->options.value_or(QStringList())),
        u""_s,
        payload->reasoning.value_or(QString()).trimmed(),
    };
}

// Sends the same request as probe() but also leaves the stored model list and the chosen model
// untouched, so the settings pane can look without changing a backend's state.
QCoro::Task<QStringList> OllamaLLM::listModels()
{
    const std::shared_ptr<Shared> shared = m_shared;
    if (!shared->baseURL)
        co_return QStringList();
    const HttpLimits limits{shared->limits.probe, shared->limits.probe, shared->limits.chat.maxBodyBytes,
                            shared->limits.chat.maxLineBytes};
    HttpRequest request{"GET", appendingPath(*shared->baseURL, u"api/tags"_s), {}, {}};
    const auto response = co_await LLMHttpTransfer::fetch(std::move(request), limits);
    if (!response || response->status != 200)
        co_return QStringList();
    const auto tags = ollama::TagsResponse::decode(response->body);
    co_return tags ? tags->names : QStringList();
}

// Downloading does not change the model this backend uses. A missing base URL is passed on, and
// the stream reports it as a failure.
std::unique_ptr<OllamaPullStream> OllamaLLM::pull(const QString& model)
{
    return std::make_unique<OllamaPullStream>(m_shared->baseURL, model, m_shared->limits.pull);
}

// Built on the first call and kept for the life of the program, so the reference stays valid. The
// schema sets no limit on the number of replies; suggestReplies() cuts the list itself.
const QJsonObject& OllamaLLM::replySuggestionSchema()
{
    static const QJsonObject schema{
        {u"type"_s, u"object"_s},
        {u"properties"_s, QJsonObject{{u"replies"_s, stringListSchema()}}},
        {u"required"_s, QJsonArray{u"replies"_s}},
    };
    return schema;
}

const QJsonObject& OllamaLLM::activitySchema()
{
    static const QJsonObject schema{
        {u"type"_s, u"object"_s},
        {u"properties"_s, QJsonObject{{u"activity"_s, stringSchema()}}},
        {u"required"_s, QJsonArray{u"activity"_s}},
    };
    return schema;
}

// Must stay in step with AttentionPayload::decode(), which needs isWaitingForInput and kind and
// accepts an answer without question or options. The kind words go to kindFromWord(), so a word
// added here must be known there as well.
const QJsonObject& OllamaLLM::attentionDetectionSchema()
{
    static const QJsonObject schema{
        {u"type"_s, u"object"_s},
        {u"properties"_s,
         QJsonObject{
             {u"reasoning"_s, stringSchema()},
             {u"isWaitingForInput"_s, QJsonObject{{u"type"_s, u"boolean"_s}}},
             {u"kind"_s, QJsonObject{{u"type"_s, u"string"_s},
                                    {u"enum"_s, QJsonArray{u"yesNo"_s, u"password"_s, u"confirmation"_s,
                                                           u"interactiveMenu"_s, u"generalInput"_s}}}},
             {u"question"_s, stringSchema()},
             {u"options"_s, stringListSchema()},
         }},
        {u"required"_s, QJsonArray{u"reasoning"_s, u"isWaitingForInput"_s, u"kind"_s}},
    };
    return schema;
}

} // namespace velk
