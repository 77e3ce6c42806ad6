#pragma once

#include <cstdio>
#include <cstdlib>

// Checks a property of the code under test in every build type (assert is gone under NDEBUG): prints the
// failed condition and aborts, which libFuzzer reports as a crash and saves the input.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
