/*
 * One atomic counter for the whole process, raised by each marker's constructor and lowered by its
 * destructor.
 */
#include "InFlight.h"

#include <atomic>

namespace velk {

namespace {

std::atomic<int> inFlight = 0;

} // namespace

InFlight::InFlight()
{
    ++inFlight;
}

InFlight::~InFlight()
{
    --inFlight;
}

int InFlight::count()
{
    return inFlight;
}

} // namespace velk
