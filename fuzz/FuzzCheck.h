#pragma once

#include <cstdio>
#include <cstdlib>

// A property every input must keep. A failure stops the fuzzer with the input saved as a crash.
#define VELK_FUZZ_CHECK(condition)                                                                        \
    do {                                                                                                  \
        if (!(condition)) {                                                                               \
            std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                                 \
        }                                                                                                 \
    } while (false)
