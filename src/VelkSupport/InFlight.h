#pragma once

namespace velk {

// Marks work that goes on after the call that started it returned (a network request and what its
// answer sets off) for as long as the marker lives, so that a test can wait until everything it
// started has ended. Counted over every thread.
class InFlight {
public:
    InFlight();
    ~InFlight();
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

    static int count();
};

} // namespace velk
