// What a benchmark measures of one piece of work besides its iteration time: the
// milliseconds it took, and the most heap it held at once. Peaks come from a counting
// allocator (Measure.cpp) that sees every allocation of the process by its usable
// size; under AddressSanitizer, whose allocator it would bypass, nothing is counted
// and every peak is 0.
#pragma once

#include <chrono>

// Defined in a build with AddressSanitizer (g++ says so with __SANITIZE_ADDRESS__,
// clang through __has_feature).
#if defined(__SANITIZE_ADDRESS__)
#define BENCH_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BENCH_ADDRESS_SANITIZER 1
#endif
#endif

namespace bench {

// Counting costs every allocation a size look-up and two atomic updates; it is on only
// between these two calls, so the timed runs pay nothing for it.
void StartPeakCount();
// The most bytes held at once since StartPeakCount, beyond what was held before it.
long long StopPeakCount();

// The most bytes held at once while `work` ran, beyond what was held before it. Blocks
// freed during the run that were allocated before it are not subtracted, so the work
// must free only what it allocated.
template <class Work>
long long PeakOf([[maybe_unused]] Work&& work) {
#if defined(BENCH_ADDRESS_SANITIZER)
    return 0;  // nothing is counted: the run would only cost time
#else
    StartPeakCount();
    work();
    return StopPeakCount();
#endif
}

template <class Work>
double MillisecondsOf(Work&& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace bench
