#pragma once

#include <chrono>
#include <functional>

namespace velk::test {

// Runs the event loop until the predicate holds or the time-out passes; returns the predicate's last value.
bool waitUntil(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace velk::test
