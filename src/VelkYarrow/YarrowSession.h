#pragma once

#include <chrono>

namespace velk::yarrow {

// What clients send through: the two limits of every exchange. Each request goes on a connection of its
// own, made on the thread that sends it. Clients may share a session.
class YarrowSession {
public:
    struct Timeouts {
        // The longest wait for more data.
        std::chrono::milliseconds request = std::chrono::seconds(15);
        // The longest whole exchange.
        std::chrono::milliseconds resource = std::chrono::seconds(30);
    };

    YarrowSession() = default;
    explicit YarrowSession(Timeouts timeouts)
        : m_timeouts(timeouts)
    {
    }

    const Timeouts& timeouts() const { return m_timeouts; }

private:
    Timeouts m_timeouts;
};

} // namespace velk::yarrow
