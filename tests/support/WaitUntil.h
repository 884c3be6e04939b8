#pragma once

#include <chrono>
#include <functional>

namespace velk::test {

// How long a test waits for something that should happen: long enough for a shell or Python to
// start on a two-core machine kept busy by other work; a passing test never waits it out.
inline constexpr std::chrono::seconds patience{30};

// Runs the event loop until the predicate holds or the time-out passes; returns the predicate's last value.
bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout = patience);

} // namespace velk::test
