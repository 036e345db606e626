// A row whose own check fails when SUITE_BENCH_CHECK_FAILS is set, as a benchmark's
// check does when its sides did unequal work: CI runs it both ways, so that an
// error a row reports is seen to fail its entry, and a row that reports none to
// pass.
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void Check(benchmark::State& state) {
    long sum = 0;
    for (auto _ : state)
        for (long i = 0; i < 1000; ++i) benchmark::DoNotOptimize(sum += i);
    if (std::getenv("SUITE_BENCH_CHECK_FAILS")) state.SkipWithError("the check failed");
}

}  // namespace

BENCHMARK(Check)->Iterations(1);

BENCHMARK_MAIN();
