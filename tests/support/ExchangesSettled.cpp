#include "ExchangesSettled.h"

#include "WaitUntil.h"

#include <VelkSupport/HttpExchange.h>

#include <QCoreApplication>
#include <QThreadPool>

namespace velk::test {

void ExchangesSettled::TearDown()
{
    // An answer is decoded on the pool and handed back through the event loop, where the coroutine
    // that waited for it may start another exchange: hence the rounds.
    do {
        ASSERT_TRUE(waitUntil([] { return HttpExchange::liveCount() == 0; }))
                << HttpExchange::liveCount() << " HTTP exchanges were still running after the last test";
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (HttpExchange::liveCount() > 0);
}

} // namespace velk::test
