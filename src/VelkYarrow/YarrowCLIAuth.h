#pragma once

#include <QString>

#include <optional>

namespace velk::yarrow {

// The credentials the service's own command-line tool leaves in ~/.yarrow/auth.json. The file is only
// ever read, afresh on every call; nothing is cached, written or logged.
struct YarrowCLIAuth {
    // Never empty; kept exactly as the file holds it, white space included.
    QString token;
    // Not checked here: whoever makes a client decides whether it is a usable URL.
    std::optional<QString> apiBase;

    // ~/.yarrow/auth.json under the current user's home folder, worked out on every call.
    static QString filePath();

    // No reading for a missing, unreadable, oversized or non-regular file, JSON that is not an object,
    // a member of the wrong type, or a missing or empty token.
    static std::optional<YarrowCLIAuth> load(const QString& filePath);

    friend bool operator==(const YarrowCLIAuth&, const YarrowCLIAuth&) = default;
};

} // namespace velk::yarrow
