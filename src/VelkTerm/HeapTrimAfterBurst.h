#pragma once

#include <VelkSupport/Debouncer.h>

#include <QtGlobal>

#include <chrono>
#include <functional>

namespace velk::term {

// Gives the memory a flood of output or a resize went through back to the system once things are
// quiet again. A resize makes the window's backing store anew, about 9 MB for a full-screen
// window. Once glibc has seen blocks that large freed it serves them from the heap, and returns a
// free block at the top of the heap only past twice that size: the process keeps megabytes it no
// longer uses, tens of them after a few resizes. That churn is in the toolkit's drawing, not ours
// to avoid. Trimming walks the whole heap and gives pages back (up to a few tens of milliseconds), so
// it runs on a pool thread once output has been quiet for a moment, and only after enough output
// that it can have mattered, not after every prompt.
class HeapTrimAfterBurst {
public:
    using Trim = std::function<void()>;

    static constexpr qsizetype burstBytes = 256 * 1024;

    // `trim` defaults to glibc's malloc_trim on a pool thread; `quiet` is how long nothing must happen.
    explicit HeapTrimAfterBurst(Trim trim = {}, std::chrono::milliseconds quiet = std::chrono::seconds(1));

    void outputArrived(qsizetype bytes);
    void sizeChanged();

private:
    void scheduleTrim();

    Trim m_trim;
    qsizetype m_bytes = 0; // since the last trim
    velk::Debouncer m_afterBurst;
};

} // namespace velk::term
