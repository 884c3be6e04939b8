#pragma once

#include <gtest/gtest.h>

namespace velk::test {

// After the last test, runs the event loop until the network requests the tests started have ended
// and what followed their answers has run. A coroutine still waiting for an answer when the process
// ends is never freed, and the sanitizer build's leak check would report it against the executable.
class InFlightSettled : public ::testing::Environment {
public:
    void TearDown() override;
};

} // namespace velk::test
