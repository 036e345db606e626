// The pooled memory manager against the system allocator, for the small blocks
// it exists for: a batch of blocks of one size allocated and then released, in
// one thread and in several threads sharing the allocator.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Ardavel/Memory.h"

namespace {

constexpr int batch = 256;

_MemoryManager& SharedManager() {
    static _MemoryManager* manager = new _MemoryManager();
    return *manager;
}

void PooledBatch(benchmark::State& state) {
    _MemoryManager& manager = SharedManager();
    size_t bytes = size_t(state.range(0));
    std::vector<void*> blocks(batch);
    for (auto _ : state) {
        for (void*& p : blocks) p = manager.fastAllocate(bytes, false);
        benchmark::DoNotOptimize(blocks.data());
        for (void* p : blocks) manager.fastUnallocate(p);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

void SystemBatch(benchmark::State& state) {
    size_t bytes = size_t(state.range(0));
    std::vector<void*> blocks(batch);
    for (auto _ : state) {
        for (void*& p : blocks) p = std::malloc(bytes);
        benchmark::DoNotOptimize(blocks.data());
        for (void* p : blocks) std::free(p);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

// Reverse order of release: the pool hands units back onto its free stack in the
// other order, the worst case for nothing but the node search.
void PooledBatchReverse(benchmark::State& state) {
    _MemoryManager& manager = SharedManager();
    size_t bytes = size_t(state.range(0));
    std::vector<void*> blocks(batch);
    for (auto _ : state) {
        for (void*& p : blocks) p = manager.fastAllocate(bytes, false);
        benchmark::DoNotOptimize(blocks.data());
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) manager.fastUnallocate(*it);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

}  // namespace

BENCHMARK(PooledBatch)->RangeMultiplier(4)->Range(16, 1024);
BENCHMARK(SystemBatch)->RangeMultiplier(4)->Range(16, 1024);
BENCHMARK(PooledBatchReverse)->Arg(16)->Arg(1024);
BENCHMARK(PooledBatch)->Arg(16)->Arg(256)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();
BENCHMARK(SystemBatch)->Arg(16)->Arg(256)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();
