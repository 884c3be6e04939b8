#include "HeapTrimAfterBurst.h"

#include <QThreadPool>

#include <malloc.h>

namespace velk::term {

namespace {

void trimOnPoolThread()
{
    // Under the address sanitizer the heap is the sanitizer's own: glibc's arenas are not in use,
    // and walking them to trim crashes.
#ifndef __SANITIZE_ADDRESS__
    // The GUI thread meanwhile gets its small blocks from its own cache without waiting.
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
}

} // namespace

HeapTrimAfterBurst::HeapTrimAfterBurst(Trim trim, std::chrono::milliseconds quiet)
    : m_trim(trim ? std::move(trim) : Trim(trimOnPoolThread))
    , m_afterBurst(quiet)
{
}

void HeapTrimAfterBurst::outputArrived(qsizetype bytes)
{
    m_bytes += bytes;
    if (m_bytes >= burstBytes)
        scheduleTrim();
}

void HeapTrimAfterBurst::sizeChanged()
{
    scheduleTrim();
}

void HeapTrimAfterBurst::scheduleTrim()
{
    // Each further chunk or resize puts the trim off again: it comes once they have stopped.
    m_afterBurst.schedule([this] {
        m_bytes = 0;
        m_trim();
    });
}

} // namespace velk::term
