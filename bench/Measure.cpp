// The counting allocator behind bench::PeakOf: the program's malloc family, counting
// every block by its usable size while a peak is measured. (Not under
// AddressSanitizer, whose allocator this would bypass.)
#include "Measure.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
}

namespace {

std::atomic<bool> counting{false};
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

[[maybe_unused]] void Counted(void* p) {
    if (!p || !counting.load(std::memory_order_relaxed)) return;
    const auto size = static_cast<long long>(malloc_usable_size(p));
    long long now = liveBytes.fetch_add(size) + size;
    long long peak = peakBytes.load(std::memory_order_relaxed);
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}

[[maybe_unused]] void Uncounted(void* p) {
    if (p && counting.load(std::memory_order_relaxed))
        liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}

}  // namespace

#if !defined(BENCH_ADDRESS_SANITIZER)
extern "C" {
void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    Counted(p);
    return p;
}
void* calloc(size_t n, size_t size) {
    void* p = __libc_calloc(n, size);
    Counted(p);
    return p;
}
void* realloc(void* old, size_t n) {
    Uncounted(old);
    void* p = __libc_realloc(old, n);
    // A failed growth leaves the old block where it was.
    Counted(p ? p : (n ? old : nullptr));
    return p;
}
void free(void* p) {
    Uncounted(p);
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    Counted(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }
int posix_memalign(void** out, size_t alignment, size_t n) {
    void* p = memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}
#endif

namespace bench {

void StartPeakCount() {
    liveBytes.store(0);
    peakBytes.store(0);
    counting.store(true);
}

long long StopPeakCount() {
    counting.store(false);
    return peakBytes.load();
}

}  // namespace bench
