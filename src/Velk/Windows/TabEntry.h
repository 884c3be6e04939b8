#pragma once

#include <Velk/Sessions/ViewMode.h>

#include <QUuid>

namespace velk {

// One tab of a window. It names its session (or the welcome model) by identifier only, so the
// same terminal can be a tab of several windows and move between them without restarting.
struct TabEntry {
    enum class Kind { terminal, browser, welcome };

    Kind kind = Kind::terminal;
    QUuid id;

    static TabEntry terminal(const QUuid& id) { return {Kind::terminal, id}; }
    static TabEntry browser(const QUuid& id) { return {Kind::browser, id}; }
    static TabEntry welcome(const QUuid& id) { return {Kind::welcome, id}; }

    // The view mode that shows this tab.
    ViewMode viewMode() const
    {
        switch (kind) {
        case Kind::terminal:
            return ViewMode::terminal(id);
        case Kind::browser:
            return ViewMode::browser(id);
        case Kind::welcome:
            break;
        }
        return ViewMode::welcome(id);
    }

    friend bool operator==(const TabEntry& a, const TabEntry& b) { return a.kind == b.kind && a.id == b.id; }
};

} // namespace velk
