#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace velk {

// Prepares the user's machine so agents in Velk's terminals find the `velk` tool and know how to
// use it: the tool in Velk's bin folder, the agent skill and session-start hook in Claude Code's
// folder, and the zsh start-up shim. Each writes only when the content on disk differs, never
// stops the application (failures are logged or ignored), and never clobbers what the user keeps
// beside its own entries. Main thread, synchronous.
class AgentIntegrationInstaller {
public:
    enum class WriteResult { written, unchanged, failed };

    // The first line of every version of the managed session-start hook.
    static constexpr QLatin1StringView managedHookMarker{"# velk-managed-hook"};

    // Writes Velk/bin/velk when it differs and makes it 0755; returns the bin folder's path.
    static QString installCommandLineTool();
    // With a ~/.claude folder: the skill file, removal of the obsolete "velk-ask" skill, and the
    // session-start hook. Returns the files written (none without ~/.claude) and logs them when
    // there are any.
    static QStringList installAgentSkills();
    static WriteResult writeIfChanged(const QString& text, const QString& path);
    // Adds or replaces the managed entry, last in "hooks.SessionStart", keeping every other entry and
    // key, the file's mode and a symbolic link to it. A file that is not shaped as expected (or
    // cannot be read) is left untouched and logged.
    static WriteResult installSessionStartHook(const QString& settingsPath);
    // Writes the four zsh start files that forward to the user's own ones; returns the folder.
    static QString installZshDotDirShim();
    // The user's own zsh start-file folder: ZDOTDIR when it is set (even empty), else HOME. When
    // ZDOTDIR is Velk's own shim folder, VELK_REAL_ZDOTDIR (else HOME) is taken instead.
    static QString realZDotDir(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    static QString toolText();
    static QString skillText();
    static QString hookCommandText();
    // The shim of one start file; for ".zshrc" followed by the OSC 7 current-folder hook.
    static QString shimText(const QString& startFileName);
};

} // namespace velk
