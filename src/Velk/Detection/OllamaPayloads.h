#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace velk::ollama {

// The JSON values read from an Ollama server. Members not named here are ignored; a missing required
// member, or any member of the wrong type, makes the whole value undecodable (nothing).

// One reply of the chat endpoint, or one line of its stream.
struct ChatChunk {
    std::optional<QString> content; // the message's content; absent without a message
    bool done = false;

    static std::optional<ChatChunk> decode(const QByteArray& json);
};

struct ErrorPayload {
    QString error;

    static std::optional<ErrorPayload> decode(const QByteArray& json);
};

struct SuggestRepliesPayload {
    QStringList replies;

    static std::optional<SuggestRepliesPayload> decode(const QByteArray& json);
};

struct ActivityPayload {
    QString activity;

    static std::optional<ActivityPayload> decode(const QByteArray& json);
};

struct AttentionPayload {
    bool isWaitingForInput = false;
    QString kind;
    std::optional<QString> question;
    std::optional<QStringList> options;
    std::optional<QString> reasoning;

    static std::optional<AttentionPayload> decode(const QByteArray& json);
};

// The model list: the names in the server's order.
struct TagsResponse {
    QStringList names;

    static std::optional<TagsResponse> decode(const QByteArray& json);
};

// One progress line of a download.
struct PullPayload {
    QString status;
    std::optional<qint64> completed;
    std::optional<qint64> total;

    static std::optional<PullPayload> decode(const QByteArray& json);
};

} // namespace velk::ollama
