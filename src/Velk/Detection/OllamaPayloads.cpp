/*
 * Turns JSON bytes into typed values, or into nothing when a value does not fit. Each decode()
 * parses the bytes as one object, reads its members through JsonFields and gives up on the first
 * unusable result, so callers never see a half-filled value. Chat, error, tags and pull values
 * come from the server's own replies; the replies, activity and attention values come from text
 * the model wrote inside a chat answer.
 */
#include "OllamaPayloads.h"

#include "JsonFields.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace velk::ollama {

std::optional<ChatChunk> ChatChunk::decode(const QByteArray& json)
{
    const auto object = JsonFields::object(json);
    if (!object)
        return std::nullopt;
    // An error object has no "done", so it fails here and the stream reader can go on to try it as
    // an ErrorPayload.
    const auto done = JsonFields::requiredBool(*object, u"done");
    if (!done)
        return std::nullopt;
    ChatChunk chunk;
    chunk.done = *done;
    const QJsonValue message = object->value(u"message");
    // A chunk without a message is valid and leaves content absent: {"done":true} decodes, while
    // {"done":true,"message":{}} does not, because a message must have text content.
    if (message.isUndefined() || message.isNull())
        return chunk;
    if (!message.isObject())
        return std::nullopt;
    chunk.content = JsonFields::requiredText(message.toObject(), u"content");
    if (!chunk.content)
        return std::nullopt;
    return chunk;
}

std::optional<ErrorPayload> ErrorPayload::decode(const QByteArray& json)
{
    const auto object = JsonFields::object(json);
    const auto error = object ? JsonFields::requiredText(*object, u"error") : std::nullopt;
    if (!error)
        return std::nullopt;
    return ErrorPayload{*error};
}

std::optional<SuggestRepliesPayload> SuggestRepliesPayload::decode(const QByteArray& json)
{
    const auto object = JsonFields::object(json);
    const auto replies = object ? JsonFields::requiredTextList(*object, u"replies") : std::nullopt;
    if (!replies)
        return std::nullopt;
    return SuggestRepliesPayload{*replies};
}

std::optional<ActivityPayload> ActivityPayload::decode(const QByteArray& json)
{
    const auto object = JsonFields::object(json);
    const auto activity = object ? JsonFields::requiredText(*object, u"activity") : std::nullopt;
    if (!activity)
        return std::nullopt;
    return ActivityPayload{*activity};
}

std::optional<AttentionPayload> AttentionPayload::decode(const QByteArray& json)
{
    const auto object = JsonFields::object(json);
    if (!object)
        return std::nullopt;
    const auto waiting = JsonFields::requiredBool(*object, u"isWaitingForInput");
    const auto kind = JsonFields::requiredText(*object, u"kind");
    // The optional readers return two layers: the outer one is empty when the member has the wrong
    // type, the inner one when it is absent. The test below rejects the first and lets the second
    // through.
    const auto question = JsonFields::optionalText(*object, u"question");
    const auto options = JsonFields::optionalTextList(*object, u"options");
    const auto reasoning = JsonFields::optionalText(*object, u"reasoning");
    if (!waiting || !kind || !question || !options || !reasoning)
        return std::nullopt;
    return AttentionPayload{*waiting, *kind, *question, *options, *reasoning};
}

std::optional<TagsResponse> TagsResponse::decode(const QByteArray& json)
{
    const auto object = JsonFields::object(json);
    if (!object)
        return std::nullopt;
    const QJsonValue models = object->value(u"models");
    if (!models.isArray())
        return std::nullopt;
    TagsResponse response;
    for (const QJsonValue& model : models.toArray()) {
        const auto name = model.isObject() ? JsonFields::requiredText(model.toObject(), u"name") : std::nullopt;
        // One entry without a name discards the whole list, not just that entry.
        if (!name)
            return std::nullopt;
        response.names.append(*name);
    }
    return response;
}

std::optional<PullPayload> PullPayload::decode(const QByteArray& json)
{
    const auto object = JsonFields::object(json);
    if (!object)
        return std::nullopt;
    const auto status = JsonFields::requiredText(*object, u"status");
    // Both counts may be absent: {"status":"x","total":100} decodes with total 100 and no
    // completed value.
    const auto completed = JsonFields::optionalInteger(*object, u"completed");
    const auto total = JsonFields::optionalInteger(*object, u"total");
    if (!status || !completed || !total)
        return std::nullopt;
    return PullPayload{*status, *completed, *total};
}

} // namespace velk::ollama
