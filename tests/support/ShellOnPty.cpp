/*
 * Starts a shell on a pseudo-terminal with a fixed prompt and reads the emulator's visible rows
 * back as text. Both waits poll those rows through waitUntil, which runs the event loop between
 * looks.
 */
#include "ShellOnPty.h"

#include "WaitUntil.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

namespace velk::test {

QStringList ShellOnPty::interactiveArguments(const QString& shell)
{
    // The folder does not matter: /usr/bin/bash and bash get the same arguments.
    const QString name = QFileInfo(shell).fileName();
    if (name == u"bash")
        return {u"--norc"_s, u"--noprofile"_s, u"-i"_s};
    if (name == u"zsh")
        return {u"-f"_s, u"-i"_s};
    return {u"-i"_s};
}

ShellOnPty::ShellOnPty(const QString& shell, int rows, int columns)
    : m_terminal(std::make_unique<term::Terminal>(rows, columns))
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TERM"_s, u"xterm-256color"_s);
    environment.insert(u"PS1"_s, u"$ "_s);
    environment.insert(u"PROMPT"_s, u"$ "_s);
    // bash runs PROMPT_COMMAND before each prompt, so an inherited one could print text or change
    // PS1.
    environment.remove(u"PROMPT_COMMAND"_s);
    m_started = m_terminal->start(shell, interactiveArguments(shell), environment.toStringList(), QDir::tempPath())
                    .has_value();
}

QString ShellOnPty::screen() const
{
    return m_terminal->emulator().visibleRows().join(u'\n');
}

bool ShellOnPty::waitForRow(const QString& row, std::chrono::milliseconds timeout)
{
    return waitUntil(
        [&] {
            for (const QString& line : m_terminal->emulator().visibleRows()) {
                // Trimming lets the prompt row "$ " match "$".
                if (line.trimmed() == row)
                    return true;
            }
            return false;
        },
        timeout);
}

bool ShellOnPty::waitForPrompt()
{
    // A dollar sign anywhere on the screen counts, not just one in a new prompt.
    return waitUntil([&] { return screen().contains(u"$"_s); });
}

} // namespace velk::test
