// Two sides of equal work measured in pairs: each iteration runs both, the side
// that goes first alternating, so that neither always meets the warmer machine; the
// medians of the sides and of the pairs' ratios are what a loaded machine disturbs
// least.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

// Whether CI runs the benchmark at its smallest (SUITE_BENCH_ONCE set): a row's
// fixed count of turns or minimum time gives way to a pair or two.
inline bool Once() { return std::getenv("SUITE_BENCH_ONCE") != nullptr; }

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One pair with `first` going first, then one with `second` going first.
template <class First, class Second>
void BothOrders(First&& first, Second&& second) {
    first();
    second();
    second();
    first();
}

struct Pairs {
    std::vector<double> base, measured, ratios;  // milliseconds, and measured / base

    // Runs both sides once; each returns its milliseconds.
    template <class Base, class Measured>
    void Run(Base&& runBase, Measured&& runMeasured) {
        const bool baseFirst = base.size() % 2 == 0;
        double b = 0;
        if (baseFirst) b = runBase();
        const double m = runMeasured();
        if (!baseFirst) b = runBase();
        base.push_back(b);
        measured.push_back(m);
        ratios.push_back(m / b);
    }

    double Ratio() const { return Median(ratios); }
    double Worst() const {
        return ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    }

    // The medians as "<name>_ms" counters, with "ratio" and "worst".
    void SetCounters(benchmark::State& state, const char* baseName,
                     const char* measuredName) const {
        state.counters[std::string(baseName) + "_ms"] = Median(base);
        state.counters[std::string(measuredName) + "_ms"] = Median(measured);
        state.counters["ratio"] = Ratio();
        state.counters["worst"] = Worst();
    }

    // Each pair's row and the summary line ("goal" may be empty).
    void PrintTable(const char* baseName, const char* measuredName, int decimals,
                    const char* goal) const {
        std::printf("  %4s %9s %9s %7s\n", "#", baseName, measuredName, "ratio");
        for (size_t i = 0; i < base.size(); ++i)
            std::printf("  %4zu %9.*f %9.*f %7.3f\n", i + 1, decimals, base[i], decimals,
                        measured[i], ratios[i]);
        std::printf("  median ratio %.3f, worst %.3f%s\n", Ratio(), Worst(), goal);
    }
};

}  // namespace bench
