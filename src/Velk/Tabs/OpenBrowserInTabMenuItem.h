#pragma once

class QAction;
class QMenu;

namespace velk {

class TerminalSession;
class WindowSessionModel;

// "Open Browser in Tab" in a terminal's context menu: opens a browser in the terminal's right-hand
// pane and selects the terminal. Offered disabled while the terminal already shows one.
class OpenBrowserInTabMenuItem {
public:
    OpenBrowserInTabMenuItem() = delete;

    static bool isEnabled(const TerminalSession& session);
    static QAction* add(QMenu& menu, WindowSessionModel& window, TerminalSession& session);
};

} // namespace velk
