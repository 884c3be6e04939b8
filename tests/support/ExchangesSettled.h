#pragma once

#include <gtest/gtest.h>

namespace velk::test {

// After the last test, runs the event loop until every HTTP exchange the tests started has ended and
// what followed its answer has run. A coroutine still waiting for an answer when the process ends is
// never freed, and the sanitizer build's leak check would report it against the whole executable.
class ExchangesSettled : public ::testing::Environment {
public:
    void TearDown() override;
};

} // namespace velk::test
