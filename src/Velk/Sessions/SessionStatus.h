#pragma once

#include <QtGlobal>

#include <variant>

namespace velk {

// The state of a terminal's child process. Only `completed` carries a value: the exit status,
// which is always 0 (any other status is `failed`).
struct SessionStatus {
    enum class Kind { launching, running, waitingForInput, failed, completed };

    Kind kind = Kind::launching;
    qint32 exitCode = 0; // meaningful for completed only

    static SessionStatus launching() { return {Kind::launching, 0}; }
    static SessionStatus running() { return {Kind::running, 0}; }
    static SessionStatus waitingForInput() { return {Kind::waitingForInput, 0}; }
    static SessionStatus failed() { return {Kind::failed, 0}; }
    static SessionStatus completed(qint32 exitCode) { return {Kind::completed, exitCode}; }

    friend bool operator==(const SessionStatus& a, const SessionStatus& b)
    {
        return a.kind == b.kind && (a.kind != Kind::completed || a.exitCode == b.exitCode);
    }
};

} // namespace velk
