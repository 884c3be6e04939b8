#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace velk {

// Which shell a new terminal runs and the environment it starts from: Velk's own environment
// (so the session bus, display, ssh agent and XDG folders reach the shell) with the terminal's
// variables on top.
class ShellEnvironment {
public:
    // $SHELL, else the user's shell from the password database, else /bin/zsh, else /bin/sh;
    // a candidate counts only when it is an executable file.
    static QString userShell(const QProcessEnvironment& environment);

    static QProcessEnvironment terminalEnvironment(const QProcessEnvironment& base);
};

} // namespace velk
