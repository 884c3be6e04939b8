#pragma once

#include <QString>

#include <optional>
#include <variant>

namespace velk::detect {

// The role a terminal takes from the long-lived development process running in it.
struct DetectedServerRole {
    struct HttpServer {
        QString label;
        std::optional<int> port;
        friend bool operator==(const HttpServer&, const HttpServer&) = default;
    };
    struct Watcher {
        QString label;
        friend bool operator==(const Watcher&, const Watcher&) = default;
    };
    struct LogTail {
        QString label;
        friend bool operator==(const LogTail&, const LogTail&) = default;
    };

    std::variant<HttpServer, Watcher, LogTail> value;

    QString label() const;
    // Present only for an HTTP server that has one.
    std::optional<int> port() const;
    // The symbol drawn for the role; the icon set maps these names to its images.
    QString symbolName() const;

    friend bool operator==(const DetectedServerRole&, const DetectedServerRole&) = default;
};

} // namespace velk::detect
