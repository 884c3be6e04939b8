#pragma once

#include <QList>
#include <QString>

#include <optional>

class QMenu;

namespace velk {

class BrowserSession;
class WindowSessionModel;

// The items of a browser tab's context menu that put a terminal in the tab's place, with the page
// moved to the terminal's right-hand pane: a shell, or one of the agent tools.
class OpenTerminalInTabMenuItems {
public:
    struct Row {
        QString title;
        std::optional<QString> symbol;
        std::optional<QString> command;

        friend bool operator==(const Row&, const Row&) = default;
    };

    OpenTerminalInTabMenuItems() = delete;

    // trel is offered only when it is installed; claude and codex always.
    static QList<Row> rows(bool trelInstalled);
    // Looks trel up afresh, so a tool installed while Velk runs shows from the next menu on.
    static void add(QMenu& menu, WindowSessionModel& window, BrowserSession& session);
};

} // namespace velk
