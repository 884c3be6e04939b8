// Screens of text given to the attention detector's rule table and trailing-prompt heuristic. Besides
// crashes it catches slow inputs: a screen is checked up to 40 times a second, so no call may take
// more than 10 ms.
#include "FuzzCheck.h"

#include <Velk/Detection/AttentionDetector.h>

#include <QStringList>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

constexpr std::chrono::nanoseconds budget = std::chrono::milliseconds(10);
// Replayed as a test, the seeds run on any machine, loaded or under the sanitizers, where time
// measures nothing: the budget holds where scripts/fuzz searches for slow inputs.
#ifdef VELK_FUZZ_REPLAY
constexpr bool timed = false;
#else
constexpr bool timed = true;
#endif

// The processor time of this thread, so that waiting for a core on a busy machine never counts.
std::chrono::nanoseconds threadTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The fastest of three runs: the first one also compiles the rules' patterns for this process.
template <class Call>
std::chrono::nanoseconds fastestOfThree(Call call)
{
    auto fastest = std::chrono::nanoseconds::max();
    for (int run = 0; run < 3 && fastest > budget; ++run) {
        const auto start = threadTime();
        call();
        fastest = std::min(fastest, threadTime() - start);
    }
    return fastest;
}

void checkBudget(const char* what, std::chrono::nanoseconds took)
{
    if (!timed || took <= budget)
        return;
    std::fprintf(stderr, "%s took %lld ms\n", what,
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static velk::AttentionDetector detector;
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split(u'\n');
    checkBudget("detect()", fastestOfThree([&] { detector.detect(lines); }));
    checkBudget("detectTrailingPrompt()", fastestOfThree([&] { detector.detectTrailingPrompt(lines); }));
    return 0;
}
