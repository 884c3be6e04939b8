// Screens of text given to the attention detector's rule table and trailing-prompt heuristic. Besides
// crashes it catches slow inputs: a screen is checked up to 40 times a second, so no call may take
// more than 10 ms.
#include "FuzzCheck.h"

#include <Velk/Detection/AttentionDetector.h>

#include <QStringList>

#include <chrono>
#include <cstdio>

namespace {

constexpr std::chrono::milliseconds budget{10};

// The fastest of three runs, so that a busy machine does not pass for a slow rule.
template <class Call>
std::chrono::steady_clock::duration fastestOfThree(Call call)
{
    auto fastest = std::chrono::steady_clock::duration::max();
    for (int run = 0; run < 3 && fastest > budget; ++run) {
        const auto start = std::chrono::steady_clock::now();
        call();
        fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
    }
    return fastest;
}

void checkBudget(const char* what, std::chrono::steady_clock::duration took)
{
    if (took <= budget)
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
