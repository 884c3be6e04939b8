#pragma once

#include <QUuid>

namespace velk {

// What a window's main area shows. The terminal, browser and welcome cases name their tab.
struct ViewMode {
    enum class Kind { terminal, browser, welcome, triage, updates, plan, changes };

    Kind kind = Kind::triage;
    QUuid id; // for terminal, browser and welcome only

    static ViewMode terminal(const QUuid& id) { return {Kind::terminal, id}; }
    static ViewMode browser(const QUuid& id) { return {Kind::browser, id}; }
    static ViewMode welcome(const QUuid& id) { return {Kind::welcome, id}; }
    static ViewMode triage() { return {Kind::triage, {}}; }
    static ViewMode updates() { return {Kind::updates, {}}; }
    static ViewMode plan() { return {Kind::plan, {}}; }
    static ViewMode changes() { return {Kind::changes, {}}; }

    bool carriesId() const { return kind == Kind::terminal || kind == Kind::browser || kind == Kind::welcome; }

    friend bool operator==(const ViewMode& a, const ViewMode& b)
    {
        return a.kind == b.kind && (!a.carriesId() || a.id == b.id);
    }
};

} // namespace velk
