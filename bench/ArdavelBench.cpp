// The pooled memory manager against the system allocator, for the small blocks
// it exists for: a batch of blocks of one size allocated, each written once, and
// then released, in one thread and in several threads sharing the allocator; and
// hundreds of thousands of blocks of one size live at once, where a pool that
// searched its nodes would show it. Both sides do exactly the same work around
// the allocator calls, and both keep the memory given back to them: the C heap
// its top, which it would otherwise hand back to the system whenever it passed
// 128 KB, and the process memory the blocks of the pools' nodes (`main`), so that
// neither pays the system for fresh pages every iteration. The rows that compare
// the two print `ratio`, the pools' time over the system allocator's (below 1
// when the pools are faster); their sides take turns going first.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

#include <time.h>

#include "Pairs.h"
#include "Ardavel/Memory.h"

namespace {

constexpr int batch = 256;

_MemoryManager& SharedManager() {
    static _MemoryManager* manager = new _MemoryManager();
    return *manager;
}

struct Pooled {
    _MemoryManager& manager = SharedManager();
    void* allocate(size_t bytes) { return manager.fastAllocate(bytes, false); }
    void release(void* p) { manager.fastUnallocate(p); }
};

struct System {
    void* allocate(size_t bytes) { return std::malloc(bytes); }
    void release(void* p) { std::free(p); }
};

template <typename Allocator, bool reverse = false>
inline void RunBatch(Allocator& allocator, size_t bytes, std::vector<void*>& blocks) {
    for (void*& p : blocks) {
        p = allocator.allocate(bytes);
        *static_cast<volatile char*>(p) = 1;
    }
    benchmark::DoNotOptimize(blocks.data());
    if (reverse) {
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) allocator.release(*it);
    } else {
        for (void* p : blocks) allocator.release(p);
    }
    benchmark::ClobberMemory();
}

template <typename Allocator, bool reverse = false>
void Batch(benchmark::State& state) {
    Allocator allocator;
    size_t bytes = size_t(state.range(0));
    std::vector<void*> blocks(batch);
    for (auto _ : state) RunBatch<Allocator, reverse>(allocator, bytes, blocks);
    state.SetItemsProcessed(state.iterations() * batch);
}

void PooledBatch(benchmark::State& state) { Batch<Pooled>(state); }
void SystemBatch(benchmark::State& state) { Batch<System>(state); }
// Reverse order of release: the pool hands units back onto its free stack in the
// other order.
void PooledBatchReverse(benchmark::State& state) { Batch<Pooled, true>(state); }

// Both allocators in turn on the same thread and the same batch, timed apart,
// the first of them turned round every iteration; the counters are averaged over
// the threads.
void PooledVersusSystem(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Pooled pooled;
    System system;
    size_t bytes = size_t(state.range(0));
    std::vector<void*> blocks(batch);
    Clock::duration pooledTime{}, systemTime{};
    bool pooledFirst = true;
    for (auto _ : state) {
        auto pooledRun = [&] {
            auto start = Clock::now();
            RunBatch(pooled, bytes, blocks);
            pooledTime += Clock::now() - start;
        };
        if (pooledFirst) pooledRun();
        auto start = Clock::now();
        RunBatch(system, bytes, blocks);
        systemTime += Clock::now() - start;
        if (!pooledFirst) pooledRun();
        pooledFirst = !pooledFirst;
    }
    double iterations = double(state.iterations());
    double pooledNs = std::chrono::duration<double, std::nano>(pooledTime).count();
    double systemNs = std::chrono::duration<double, std::nano>(systemTime).count();
    state.counters["pool_ns"] =
        benchmark::Counter(pooledNs / iterations, benchmark::Counter::kAvgThreads);
    state.counters["system_ns"] =
        benchmark::Counter(systemNs / iterations, benchmark::Counter::kAvgThreads);
    state.counters["ratio"] =
        benchmark::Counter(systemNs > 0 ? pooledNs / systemNs : 0, benchmark::Counter::kAvgThreads);
}

// The calling thread's processor time in nanoseconds, in the process and in the
// system on its behalf (fresh pages included): what other programs on a loaded
// machine do meanwhile does not count.
double ThreadNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// `blocks.size()` blocks allocated, each written once, then all released in
// `order`; the thread's processor time it took in nanoseconds.
template <typename Allocator>
double RunLive(Allocator& allocator, size_t bytes, std::vector<void*>& blocks,
               const std::vector<uint32_t>& order) {
    double start = ThreadNs();
    for (void*& p : blocks) {
        p = allocator.allocate(bytes);
        *static_cast<volatile char*>(p) = 1;
    }
    benchmark::DoNotOptimize(blocks.data());
    for (uint32_t i : order) allocator.release(blocks[i]);
    benchmark::ClobberMemory();
    return ThreadNs() - start;
}

// Many blocks live at once (arguments: block size, live blocks, release order: 0
// in the order they came, 1 shuffled). The two sides take turns going first, and
// the medians of their processor times per iteration are compared, which a loaded machine
// disturbs less than sums. The counters give each side's time per block, which
// stays flat as the live blocks grow when every call takes constant time.
void PooledVersusSystemLive(benchmark::State& state) {
    Pooled pooled;
    System system;
    size_t bytes = size_t(state.range(0));
    size_t live = size_t(state.range(1));
    std::vector<void*> blocks(live);
    std::vector<uint32_t> order(live);
    std::iota(order.begin(), order.end(), 0u);
    if (state.range(2)) std::shuffle(order.begin(), order.end(), std::mt19937(18));
    std::vector<double> pooledNs, systemNs;
    for (auto _ : state) {
        if (pooledNs.size() % 2 == 0) {
            pooledNs.push_back(RunLive(pooled, bytes, blocks, order));
            systemNs.push_back(RunLive(system, bytes, blocks, order));
        } else {
            systemNs.push_back(RunLive(system, bytes, blocks, order));
            pooledNs.push_back(RunLive(pooled, bytes, blocks, order));
        }
    }
    double pooledMedian = bench::Median(pooledNs), systemMedian = bench::Median(systemNs);
    state.counters["pool_ns_block"] = pooledMedian / double(live);
    state.counters["system_ns_block"] = systemMedian / double(live);
    state.counters["ratio"] = systemMedian > 0 ? pooledMedian / systemMedian : 0;
    state.SetItemsProcessed(state.iterations() * int64_t(live) * 2);
}

// CI runs each row that compares the two sides twice (SUITE_BENCH_ONCE set), each
// side first once; otherwise the live rows take a fixed number of turns, which
// the command line cannot change, so that a million-block row runs more than once
// or twice.
void LiveRows(benchmark::internal::Benchmark* b) {
    for (int order = 0; order <= 1; ++order) {
        for (int64_t bytes = 16; bytes <= 1024; bytes *= 2) {
            for (int64_t live : {250000, 500000, 1000000}) b->Args({bytes, live, order});
        }
    }
    b->Unit(benchmark::kMillisecond)->Iterations(bench::Once() ? 2 : 10);
}

void PairedRows(benchmark::internal::Benchmark* b) {
    if (bench::Once()) b->Iterations(2);
}

}  // namespace

BENCHMARK(PooledBatch)->RangeMultiplier(4)->Range(16, 1024);
BENCHMARK(SystemBatch)->RangeMultiplier(4)->Range(16, 1024);
BENCHMARK(PooledBatchReverse)->Arg(16)->Arg(1024);
BENCHMARK(PooledBatch)
    ->Arg(16)
    ->Arg(256)
    ->Arg(1024)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime();
BENCHMARK(SystemBatch)
    ->Arg(16)
    ->Arg(256)
    ->Arg(1024)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime();
BENCHMARK(PooledVersusSystem)->RangeMultiplier(2)->Range(16, 1024)->Apply(PairedRows);
BENCHMARK(PooledVersusSystem)
    ->Arg(16)
    ->Arg(256)
    ->Arg(1024)
    ->Threads(8)
    ->UseRealTime()
    ->Apply(PairedRows);
BENCHMARK(PooledVersusSystemLive)->Apply(LiveRows);

// Neither allocator hands memory back to the system while the run lasts: the C heap
// keeps its top (which it would trim past 128 KB) and the process memory the blocks
// of the pools' nodes (past 16 MB it would let the system take their pages back).
int main(int argc, char** argv) {
    constexpr size_t kept = size_t(1) << 40;
    mallopt(M_TRIM_THRESHOLD, int(std::min<size_t>(kept, 0x7FFFFFFF)));
    globalProcessMemory->set_keptBytes(kept);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
