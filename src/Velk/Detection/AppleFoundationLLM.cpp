/*
 * Turns terminal text into typed answers by asking an on-device model to fill in a schema. For
 * replies, the activity label and attention, control takes one path: check availability and text,
 * make a session, await its JSON object, check it against the schema that was sent, then tidy the
 * fields for the caller. A missing or mismatched answer becomes the method's empty result. The
 * question summary takes no schema: it forwards a stream of text, and ownership of the session
 * passes to that stream. The requests share the model but no session, so none of them depends on
 * an earlier call.
 */
#include "AppleFoundationLLM.h"

#include "LLMPrompts.h"
#include "Log.h"
#include "TrimmedEntries.h"
#include "SystemOnDeviceModel.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

using FieldType = GenerationSchema::FieldType;

// A value that is not an array gives an empty list, and an entry that is not a string becomes an
// empty string. This helper reports neither, so callers match the object against its schema first.
QStringList textList(const QJsonValue& value)
{
    QStringList entries;
    for (const QJsonValue& entry : value.toArray())
        entries.append(entry.toString());
    return entries;
}

// Trimmed entries, the blank ones dropped, in the model's order.
} // namespace

const GenerationSchema& LLMSuggestedReplies::schema()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid across a suspended request. The field names here must equal the keys
    // fromGenerated() reads.
    static const GenerationSchema schema{
        u"LLMSuggestedReplies"_s,
        {
            {u"reasoning"_s, FieldType::text,
             u"Identify the bottom-of-buffer prompt and the kind of answer it expects."_s},
            {u"replies"_s, FieldType::textList,
             u"Up to 3 ready-to-send one-line replies. Empty list if the bottom is just a shell prompt or no "
             u"specific question is asked."_s},
        },
    };
    return schema;
}

std::optional<LLMSuggestedReplies> LLMSuggestedReplies::fromGenerated(const QJsonObject& generated)
{
    // Checked before any field is read, because QJsonObject gives an undefined value for a missing
    // key and toString() turns that into empty text without a sign of failure.
    if (!schema().matches(generated))
        return std::nullopt;
    return LLMSuggestedReplies{generated.value(u"reasoning"_s).toString(), textList(generated.value(u"replies"_s))};
}

const GenerationSchema& LLMActivityDescription::schema()
{
    static const GenerationSchema schema{
        u"LLMActivityDescription"_s,
        {
            {u"reasoning"_s, FieldType::text, u"Identify the dominant activity visible in the terminal output."_s},
            {u"activity"_s, FieldType::text,
             u"2 to 3 words, present-continuous, Title Case, describing what the terminal is doing. Examples: "
             u"'Reviewing Code', 'Searching Codebase', 'Writing a Plan', 'Running Tests', 'Resting'. Use "
             u"'Resting' only for an idle shell with no recent meaningful output. No quotes, no punctuation."_s},
        },
    };
    return schema;
}

std::optional<LLMActivityDescription> LLMActivityDescription::fromGenerated(const QJsonObject& generated)
{
    if (!schema().matches(generated))
        return std::nullopt;
    return LLMActivityDescription{generated.value(u"reasoning"_s).toString(),
                                  generated.value(u"activity"_s).toString()};
}

const GenerationSchema& LLMAttentionInference::schema()
{
    static const GenerationSchema schema{
        u"LLMAttentionInference"_s,
        {
            {u"reasoning"_s, FieldType::text,
             u"Identify the bottom 1-2 lines of the terminal and decide whether they form an active prompt."_s},
            {u"isWaitingForInput"_s, FieldType::boolean,
             u"True only when the bottom of the buffer is awaiting user input right now."_s},
            {u"kind"_s, FieldType::text, u"One of: yesNo, password, confirmation, interactiveMenu, generalInput"_s},
            {u"question"_s, FieldType::text,
             u"The literal prompt line, whitespace-trimmed only. No paraphrasing or reformatting. Empty string if "
             u"not waiting."_s},
            {u"options"_s, FieldType::textList,
             u"Choices the user can pick from, in order shown. Empty list for free-form prompts, yes-no, and "
             u"password prompts."_s},
        },
    };
    return schema;
}

std::optional<LLMAttentionInference> LLMAttentionInference::fromGenerated(const QJsonObject& generated)
{
    // Without this check a missing isWaitingForInput would read as false, and a malformed answer
    // would pass for a terminal that asks nothing.
    if (!schema().matches(generated))
        return std::nullopt;
    return LLMAttentionInference{
        generated.value(u"reasoning"_s).toString(),
        generated.value(u"isWaitingForInput"_s).toBool(),
        generated.value(u"kind"_s).toString(),
        generated.value(u"question"_s).toString(),
        textList(generated.value(u"options"_s)),
    };
}

AppleFoundationLLM::AppleFoundationLLM()
    : AppleFoundationLLM(std::make_shared<SystemOnDeviceModel>())
{
}

// The model must not be null: isAvailable() and the requests dereference it without a check.
AppleFoundationLLM::AppleFoundationLLM(std::shared_ptr<OnDeviceModel> model)
    : m_model(std::move(model))
{
}

bool AppleFoundationLLM::isAvailable() const
{
    return m_model->isAvailable();
}

QCoro::Task<void> AppleFoundationLLM::prewarm()
{
    // A second call keeps the session already warmed. While the model is unavailable nothing is
    // stored, so a later call can still warm it.
    if (!m_model->isAvailable() || m_warmSession)
        co_return;
    m_warmSession = m_model->makeSession(LLMPrompts::warmUp());
    m_warmSession->prewarm();
}

std::unique_ptr<LLMTextStream> AppleFoundationLLM::summarizeQuestion(const QString& text)
{
    auto stream = std::make_unique<LLMTextStream>();
    if (text.isEmpty() || !m_model->isAvailable()) {
        stream->finish();
        return stream;
    }
    // The session and the model's stream live until the summary ends; ending it from the consumer's
    // side cancels the model's stream, which stops generation.
    std::shared_ptr<OnDeviceModelSession> session = m_model->makeSession(LLMPrompts::questionSummary());
    // The model's stream may be inside one of its own signals when the summary ends.
    std::shared_ptr<LLMTextStream> snapshots(session->streamResponse(text).release(),
                                             [](LLMTextStream* snapshotStream) { snapshotStream->deleteLater(); });
    // The caller takes the unique_ptr, so the handlers hold a plain pointer. The summary is also
    // the context object of both connections, so Qt drops them when it is destroyed and the
    // pointer is not used afterwards.
    LLMTextStream* summary = stream.get();
    QObject::connect(snapshots.get(), &LLMTextStream::textReceived, summary, [summary](const QString& snapshot) {
        // A blank snapshot is skipped; the others are passed on one by one, not joined: "  Pick a
        // file\n" is yielded as "Pick a file".
        if (const QString trimmed = snapshot.trimmed(); !trimmed.isEmpty())
            summary->yieldText(trimmed);
    });
    // The model's stream is captured as a plain pointer: a shared one, stored in the stream's own
    // connection, would keep that stream alive through itself.
    QObject::connect(snapshots.get(), &LLMTextStream::finished, summary, [summary, model = snapshots.get()] {
        if (model->hasFailed())
            summary->fail();
        else
            summary->finish();
    });
    // This handler holds the owning references that outlast the function; without it the session
    // and the model's stream would go on return, before any text arrived.
    stream->setOnTermination([snapshots, session] { snapshots->cancel(); });
    return stream;
}

// The text is taken by value, so the coroutine keeps its own copy while it waits for the model.
QCoro::Task<QStringList> AppleFoundationLLM::suggestReplies(QString text)
{
    if (!m_model->isAvailable() || text.isEmpty())
        co_return QStringList();
    const std::unique_ptr<OnDeviceModelSession> session = m_model->makeSession(LLMPrompts::replySuggestion());
    const auto generated = co_await session->respond(text, LLMSuggestedReplies::schema());
    const auto suggested = generated ? LLMSuggestedReplies::fromGenerated(*generated) : std::nullopt;
    if (!suggested)
        co_return QStringList();
    // The first three are taken before blank ones are dropped, so a blank among them costs a reply.
    co_return trimmedEntries(suggested->replies.mid(0, 3));
}

QCoro::Task<std::optional<QString>> AppleFoundationLLM::describeActivity(QString text)
{
    // Availability comes before the empty text because the results differ here: an unavailable
    // model gives no label even for empty text, an available one gives "Resting" without being
    // asked.
    if (!m_model->isAvailable())
        co_return std::nullopt;
    if (text.isEmpty())
        co_return u"Resting"_s;
    const std::unique_ptr<OnDeviceModelSession> session = m_model->makeSession(LLMPrompts::activity());
    const auto generated = co_await session->respond(text, LLMActivityDescription::schema());
    const auto described = generated ? LLMActivityDescription::fromGenerated(*generated) : std::nullopt;
    if (!described)
        co_return std::nullopt;
    QString activity = described->activity.trimmed();
    // A blank label counts as no answer, so a caller that gets a label never gets an empty one.
    if (activity.isEmpty())
        co_return std::nullopt;
    co_return activity;
}

QCoro::Task<std::optional<AttentionDetectionResult>> AppleFoundationLLM::detectAttention(QString text)
{
    if (!m_model->isAvailable() || text.isEmpty())
        co_return std::nullopt;
    qCInfo(lcDetection).noquote() << u"backend=apple detectAttention (Foundation Models)"_s;
    const std::unique_ptr<OnDeviceModelSession> session = m_model->makeSession(LLMPrompts::attentionDetection());
    const auto generated = co_await session->respond(text, LLMAttentionInference::schema());
    const auto inference = generated ? LLMAttentionInference::fromGenerated(*generated) : std::nullopt;
    // A terminal that is not waiting gives the same result as a failed request, whatever the other
    // fields hold.
    if (!inference || !inference->isWaitingForInput)
        co_return std::nullopt;
    co_return AttentionDetectionResult{
        kindFromWord(inference->kind),
        inference->question.trimmed(),
        trimmedEntries(inference->options),
        u""_s,
        inference->reasoning.trimmed(),
    };
}

// The words are those the schema lists for its kind field, so a change to either must be made in
// both. The word is not trimmed first: "password" gives password, but "password " falls through to
// generalInput.
AttentionKind AppleFoundationLLM::kindFromWord(const QString& word)
{
    if (word == u"yesNo")
        return AttentionKind::yesNo;
    if (word == u"password")
        return AttentionKind::password;
    if (word == u"confirmation")
        return AttentionKind::confirmation;
    if (word == u"interactiveMenu")
        return AttentionKind::interactiveMenu;
    return AttentionKind::generalInput;
}

} // namespace velk
