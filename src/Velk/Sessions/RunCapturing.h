#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace velk {

// Runs an outside tool directly (no shell) in `cwd`, with the application's environment plus
// NO_COLOR=1 and GH_NO_UPDATE_NOTIFIER=1, and returns its standard output as trimmed UTF-8 text.
// Blocks the calling thread until the tool exits; a tool still running `timeout` after its start
// is killed. No output comes back when the tool cannot start, exits non-zero or is killed, or
// prints nothing but white space or invalid UTF-8. Standard error is discarded, standard input is
// empty. Call it from a worker thread, never the GUI thread.
std::optional<QString> runCapturing(const QString& executable, const QStringList& args, const QString& cwd,
                                    std::chrono::milliseconds timeout);

// Kills the tools still running, whose runs then give no output, and makes every later run give
// none without starting its tool. For the quit: nothing may hold the process's end for a tool's
// time-out. Any thread.
void endAllTools();

} // namespace velk
