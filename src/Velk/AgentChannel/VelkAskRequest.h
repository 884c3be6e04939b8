#pragma once

#include <Velk/AgentChannel/SessionPin.h>
#include <Velk/Detection/AttentionKind.h>
#include <VelkDetect/AgentKind.h>
#include <VelkSync/DecodeError.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace velk {

// One request of an agent, from a file in the run folder or an in-band escape sequence. Every key
// but "v" and "id" may be absent or null, which both mean "not given"; keys not listed are ignored.
// The application only decodes these.
struct VelkAskRequest {
    qint64 v = 1; // format version; any integer is accepted
    QString id;   // names the reply files: always passes isValidRequestId
    std::optional<QString> kind;
    std::optional<QString> program;
    std::optional<QString> question;
    std::optional<QStringList> options;
    std::optional<QString> urgency;
    std::optional<qint64> expiresS; // "expires_s"
    std::optional<QString> session;
    std::optional<QString> op;
    std::optional<QString> url;
    std::optional<QString> field;
    std::optional<QString> js;
    std::optional<QString> selector;
    std::optional<bool> fresh;
    std::optional<QString> path;
    std::optional<QString> dsl;
    std::optional<QString> mode;
    std::optional<QString> llm;
    std::optional<QString> cli;
    std::optional<QString> pin;
    std::optional<QString> agent;
    std::optional<QString> title;
    std::optional<QString> icon;
    std::optional<QString> color;
    std::optional<bool> reset;
    // The terminal's secret (VELK_TOKEN); in-band requests are honoured only when it matches.
    std::optional<QString> token;

    // `op` in small letters, "ask" when absent.
    QString operation() const;
    // `kind` in small letters mapped to a question kind; anything unknown is generalInput.
    AttentionKind attentionKind() const;
    // `agent` in small letters, when it names an agent Velk knows.
    std::optional<detect::AgentKind> agentKind() const;
    // `pin` matched exactly; absent or unknown is `auto`.
    SessionPin requestedPin() const;
    // True for the operations the right-hand pane executes ("browse.", "md.", "diagram.").
    bool isPaneRequest() const;
};

// Request ids name files in the run folder: 1 to 128 of A-Z, a-z, 0-9, ".", "_", "-", not starting
// with "." (so no "..", no separators, no NUL or other control characters).
bool isValidRequestId(QStringView id);

// The process id of the velk tool that asked, from a request id of the form "req-PID-…" (the tool
// names its requests so); none for ids of any other form.
std::optional<qint32> askerPid(QStringView requestId);

// Strict decoding of one JSON object: a value of the wrong JSON type anywhere makes the whole
// request undecodable, and so does an id that fails isValidRequestId.
Expected<VelkAskRequest, sync::DecodeError> velkAskRequestFromJson(const QByteArray& json);

} // namespace velk
