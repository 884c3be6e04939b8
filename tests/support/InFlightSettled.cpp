#include "InFlightSettled.h"

#include "WaitUntil.h"

#include <VelkSupport/InFlight.h>

#include <QCoreApplication>
#include <QThreadPool>

namespace velk::test {

void InFlightSettled::TearDown()
{
    // An answer is decoded on the pool and handed back through the event loop, where the coroutine
    // that waited for it may start another request: hence the rounds.
    do {
        ASSERT_TRUE(waitUntil([] { return InFlight::count() == 0; }))
                << InFlight::count() << " network requests were still running after the last test";
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (InFlight::count() > 0);
}

} // namespace velk::test
