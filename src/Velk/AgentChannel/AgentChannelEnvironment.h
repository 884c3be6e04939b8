#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QUuid>

#include <optional>

namespace velk {

// The agent channel's share of a new shell's environment. The terminal session calls apply() when
// it builds the environment of the shell it starts, after the general terminal variables.
class AgentChannelEnvironment {
public:
    struct Inputs {
        QUuid sessionId;
        QByteArray token;                   // the session's VELK_TOKEN (newSessionToken())
        std::optional<QByteArray> modeJson; // VELK_MODE: the compact state envelope, when a store exists
        QString shellPath;                  // the shell that will run; bash gets a PROMPT_COMMAND
    };

    // A fresh secret for one session: 64 hex digits from 32 bytes of the system's randomness.
    static QByteArray newSessionToken();

    // Installs the tool and the zsh shim when they changed, then sets VELK_SESSION, VELK_RUN_DIR,
    // VELK_OSC, VELK_MODE (only when given), VELK_TOKEN, ZDOTDIR, VELK_REAL_ZDOTDIR (from the
    // environment as it was), a PATH that begins with the tool's folder, and for bash a
    // PROMPT_COMMAND that reports the current folder by OSC 7.
    static void apply(QProcessEnvironment& environment, const Inputs& inputs);

    // Bash's counterpart of the zsh shim's OSC 7 hook, in front of the user's own exported command.
    static QString bashPromptCommand(const QString& userPromptCommand);
    // Velk's part of bash's PROMPT_COMMAND: the OSC 7 report, and unbound function keys kept out
    // of the command line.
    static QString velkPromptCommand();
    static QString osc7PromptCommand();
};

} // namespace velk
