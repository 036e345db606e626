// The pooled memory manager against the system allocator, for the small blocks
// it exists for: a batch of blocks of one size allocated, each written once, and
// then released, in one thread and in several threads sharing the allocator.
// Both sides do exactly the same work around the allocator calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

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

// Both allocators in turn on the same thread and the same batch, timed apart:
// `speedup` is the system allocator's time over the pools' time (above 1 when the
// pools are faster), averaged over the threads.
void PooledVersusSystem(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Pooled pooled;
    System system;
    size_t bytes = size_t(state.range(0));
    std::vector<void*> blocks(batch);
    Clock::duration pooledTime{}, systemTime{};
    for (auto _ : state) {
        auto start = Clock::now();
        RunBatch(pooled, bytes, blocks);
        auto middle = Clock::now();
        RunBatch(system, bytes, blocks);
        systemTime += Clock::now() - middle;
        pooledTime += middle - start;
    }
    double iterations = double(state.iterations());
    double pooledNs = std::chrono::duration<double, std::nano>(pooledTime).count();
    double systemNs = std::chrono::duration<double, std::nano>(systemTime).count();
    state.counters["pool_ns"] =
        benchmark::Counter(pooledNs / iterations, benchmark::Counter::kAvgThreads);
    state.counters["system_ns"] =
        benchmark::Counter(systemNs / iterations, benchmark::Counter::kAvgThreads);
    state.counters["speedup"] =
        benchmark::Counter(pooledNs > 0 ? systemNs / pooledNs : 0, benchmark::Counter::kAvgThreads);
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
BENCHMARK(PooledVersusSystem)->RangeMultiplier(4)->Range(16, 1024);
BENCHMARK(PooledVersusSystem)->Arg(16)->Arg(256)->Arg(1024)->Threads(8)->UseRealTime();
