#pragma once

#include <Velk/Windows/WindowID.h>

#include <QByteArray>
#include <QLatin1StringView>
#include <QUuid>

#include <optional>

namespace velk {

// What every dragged tab carries: the window the drag started in and the id of the tab's session.
// It travels as compact JSON, {"sourceWindowID":{"value":"<UUID>"},"sessionID":"<UUID>"}, with
// upper-case UUIDs, under a MIME type of our own.
struct TabDragPayload {
    static constexpr QLatin1StringView mimeType{"application/x-dev.velk.tab.session"};

    WindowID sourceWindowID;
    QUuid sessionID;

    QByteArray encode() const;
    // None for anything but an object with both members of the right kind; other members are ignored.
    static std::optional<TabDragPayload> decode(const QByteArray& bytes);

    friend bool operator==(const TabDragPayload&, const TabDragPayload&) = default;
};

} // namespace velk
