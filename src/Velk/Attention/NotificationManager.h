#pragma once

namespace velk {

class TerminalSession;

// Posts the desktop notification of a terminal's attention signal. The process has one; until
// notifications are wired to the desktop, the default only logs that it was asked.
class NotificationManager {
public:
    virtual ~NotificationManager() = default;

    // Returns at once; nothing is reported back.
    virtual void notifyAttention(TerminalSession& session) = 0;

    static NotificationManager& shared();
    // Tests install a double; nullptr restores the default.
    static void setShared(NotificationManager* manager);
};

} // namespace velk
