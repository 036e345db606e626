// A promise a fuzz target keeps besides the sanitizers' findings: a broken one names
// itself before the fuzzer records the input.
#pragma once

#include <cstdio>
#include <cstdlib>

#define CHECK(condition)                                                                  \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            std::fprintf(stderr, "broken promise: %s (line %d)\n", #condition, __LINE__); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)
