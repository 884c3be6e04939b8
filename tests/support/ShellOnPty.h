#pragma once

#include "WaitUntil.h"

#include <VelkTerm/Terminal.h>

#include <QString>

#include <chrono>
#include <memory>

namespace velk::test {

// A real shell (sh, bash or zsh, without the user's start-up files and with the prompt "$ ") on a
// pseudo-terminal, wired to an emulator, for tests that type into it and read the screen.
class ShellOnPty {
public:
    explicit ShellOnPty(const QString& shell, int rows = 24, int columns = 80);

    term::Terminal& terminal() { return *m_terminal; }
    term::Emulator& emulator() { return m_terminal->emulator(); }
    bool started() const { return m_started; }

    void type(QByteArrayView bytes) { m_terminal->send(bytes); }
    // The visible rows joined with newlines.
    QString screen() const;
    // Waits until some visible row, trimmed, equals `row`.
    bool waitForRow(const QString& row, std::chrono::milliseconds timeout = patience);
    // Waits for the shell's first prompt.
    bool waitForPrompt();

    // Arguments that start each shell interactively without reading any start-up file.
    static QStringList interactiveArguments(const QString& shell);

private:
    std::unique_ptr<term::Terminal> m_terminal;
    bool m_started = false;
};

} // namespace velk::test
