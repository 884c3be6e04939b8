#pragma once

#include <Velk/Detection/AttentionKind.h>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace velk {

// That the program in one terminal waits for the user, and for what. A plain value identified by
// id: two recognitions of the same prompt are two signals, so it defines no equality; a component
// that must recognise a prompt again compares the fields it cares about.
struct AttentionSignal {
    enum class Source {
        pattern, // the rule table
        heuristic, // the trailing-prompt heuristic
        llm, // the language-model pass
        explicitRequest, // a question the agent tool asked
    };

    QUuid id;
    AttentionKind kind = AttentionKind::generalInput;
    QString description;
    QString triggerLine;
    // Where the trigger line stands in the terminal's history, for a signal read from its screen.
    std::optional<qint64> screenLine;
    QDateTime detectedAt;
    std::optional<QString> programContext;
    std::optional<QString> question; // never the empty text
    QStringList options;
    std::optional<QString> debugReason; // llm signals only
    Source source = Source::pattern;

    // A ping tells the user something and asks nothing: it has neither a question nor options, and
    // nothing is ever typed for it.
    bool isPing() const { return !question && options.isEmpty(); }
};

} // namespace velk
