#pragma once

#include <QNetworkAccessManager>

#include <chrono>

namespace velk::yarrow {

// The HTTP session clients send through: one network access manager, which lives on the thread that made
// the session and must be used from it, with the two limits of every exchange. Clients may share a session.
class YarrowSession {
public:
    struct Timeouts {
        // The longest wait for more data.
        std::chrono::milliseconds request = std::chrono::seconds(15);
        // The longest whole exchange.
        std::chrono::milliseconds resource = std::chrono::seconds(30);
    };

    YarrowSession();
    explicit YarrowSession(Timeouts timeouts);
    ~YarrowSession();
    YarrowSession(const YarrowSession&) = delete;
    YarrowSession& operator=(const YarrowSession&) = delete;

    QNetworkAccessManager& manager() const { return *m_manager; }
    const Timeouts& timeouts() const { return m_timeouts; }

private:
    Timeouts m_timeouts;
    // Deleted later, not at once: the last owner may let go from inside one of its replies' signals.
    QNetworkAccessManager* m_manager;
};

} // namespace velk::yarrow
