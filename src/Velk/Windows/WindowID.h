#pragma once

#include <QJsonObject>
#include <QUuid>

#include <optional>

namespace velk {

// The identity of one main window, kept apart from the window object so that it can name a window
// that is not open yet (a tab handed to a new window) or one that closed (a dragged tab's origin).
struct WindowID {
    QUuid value;

    static WindowID make() { return {QUuid::createUuid()}; }

    // {"value": "<36-character UUID>"}.
    QJsonObject toJson() const;
    // None when "value" is missing or not a UUID.
    static std::optional<WindowID> fromJson(const QJsonObject& object);

    friend bool operator==(const WindowID& a, const WindowID& b) { return a.value == b.value; }
    friend bool operator<(const WindowID& a, const WindowID& b) { return a.value < b.value; }
};

inline size_t qHash(const WindowID& id, size_t seed = 0) noexcept
{
    return qHash(id.value, seed);
}

} // namespace velk
