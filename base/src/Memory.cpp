#include "Ardavel/Memory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <type_traits>
#include <unordered_set>

#include <sys/mman.h>
#include <sys/single_threaded.h>
#include <unistd.h>

#include "Ardavel/Library.h"
#include "win32/debug.h"
#include "win32/text.h"

// Aligned blocks given back and kept for reuse, as a heap keeps freed blocks
// on its free lists instead of handing their pages back at once: a pool whose
// nodes come and go by the hundred then pays for fresh pages once, not every
// time (a fresh page costs more than everything else a node's units go through).
// The first megabytes (`keptBytes`, 16 unless set otherwise) are kept as they are;
// beyond them, up to a few hundred, the system may take the pages back whenever it
// needs memory, and a block whose pages it took comes back zero-filled, at the
// price of fresh pages. When a block would exceed the limit, the blocks of other
// shapes kept longest go back to the heap first, so that the shapes in use now are
// the ones kept.
struct _Memory::_Spares {
    struct Block {
        void* pointer;
        uint64_t age;  // when it was kept
    };
    struct Shape {
        size_t alignment = 0;
        size_t size = 0;
        std::deque<Block> blocks;  // the latest kept at the back
    };
    static constexpr size_t shapes = 16;
    static constexpr size_t defaultKeptBytes = size_t(16) << 20;
    static constexpr size_t forgoneBytes = size_t(256) << 20;
    std::mutex lock;
    size_t keptBytes = defaultKeptBytes;
    // The most kept at all: the bytes kept as they are and those forgone.
    size_t mostBytes() const { return std::max(keptBytes, forgoneBytes); }
    Shape shape[shapes];
    size_t bytes = 0;
    uint64_t clock = 0;

    // Under `lock`: the blocks of this shape, or null when every place holds
    // another shape.
    Shape* find(size_t alignment, size_t size, bool make) {
        for (Shape& s : shape) {
            if (s.alignment == alignment && s.size == size) return &s;
        }
        if (!make) return nullptr;
        for (Shape& s : shape) {
            if (!s.blocks.empty()) continue;
            s.alignment = alignment;
            s.size = size;
            return &s;
        }
        return nullptr;
    }

    // Under `lock`: the shape of the block kept longest among the shapes other
    // than this one, which the caller takes out of the spares, or null. Blocks
    // of the shape being given back are not traded for each other: each such
    // trade would cost the system's work twice over and save none.
    Shape* oldestOther(size_t alignment, size_t size) {
        Shape* found = nullptr;
        for (Shape& s : shape) {
            if (s.blocks.empty() || (s.alignment == alignment && s.size == size)) continue;
            if (!found || s.blocks.front().age < found->blocks.front().age) found = &s;
        }
        return found;
    }
};

namespace {

size_t PageSize() {
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return page;
}

// Aligned blocks this large come straight from the system's pages, as the C
// heap's own large blocks do: they then never set off the heap's housekeeping of
// the small blocks around them, nor stay in its middle when they go.
constexpr size_t pagedLeast = size_t(64) << 10;

void* AllocateAligned(size_t alignment, size_t size) {
    if (size < pagedLeast) {
        void* block = nullptr;
        return posix_memalign(&block, alignment, size ? size : 1) == 0 ? block : nullptr;
    }
    size_t page = PageSize();
    size_t length = (size + page - 1) & ~(page - 1);
    size_t extra = alignment > page ? alignment - page : 0;
    void* mapped =
        mmap(nullptr, length + extra, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    // The pages before the aligned address and after the block go back at once.
    uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    uintptr_t aligned = (start + alignment - 1) & ~uintptr_t(alignment - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    uintptr_t end = start + length + extra;
    if (end > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
    return reinterpret_cast<void*>(aligned);
}

void ReleaseAligned(void* block, size_t size) {
    if (size < pagedLeast) {
        std::free(block);
    } else {
        size_t page = PageSize();
        munmap(block, (size + page - 1) & ~(page - 1));
    }
}

// Lets the system take back the whole pages of a kept block when it needs them.
// Nothing of the heap's own lies there: its records of a block are outside it.
void Forgo(void* block, size_t size) {
    uintptr_t page = PageSize();
    uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_FREE);
}

}  // namespace

// The process heap is the C heap here; the handle only names it.
_Memory::_Memory()
    : heap(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(1))),
      spares(new (std::nothrow) _Spares) {}

_Memory::_Memory(const _Memory& other)
    : _Object(other),
      heap(other.heap),
      allocationCount(other.heapAllocationCount()),
      unallocationCount(other.heapUnallocationCount()),
      spares(new (std::nothrow) _Spares) {}

_Memory& _Memory::operator=(const _Memory& other) {
    heap = other.heap;
    allocationCount = other.heapAllocationCount();
    unallocationCount = other.heapUnallocationCount();
    return *this;
}

_Memory::~_Memory() {
    if (!spares) return;
    for (_Spares::Shape& shape : spares->shape) {
        for (const _Spares::Block& block : shape.blocks) ReleaseAligned(block.pointer, shape.size);
    }
    delete spares;
}

// The library-wide memory serves the strings of every thread, so the counters
// move atomically.
void* _Memory::heapAllocate(size_t byteCount, bool zeroFill) {
    __atomic_fetch_add(&allocationCount, 1, __ATOMIC_RELAXED);
    // A zero-byte request still gets a block of its own, as the process heap gives one.
    size_t n = byteCount ? byteCount : 1;
    return zeroFill ? std::calloc(1, n) : std::malloc(n);
}

void* _Memory::heapAllocateAligned(size_t alignment, size_t byteCount) {
    __atomic_fetch_add(&allocationCount, 1, __ATOMIC_RELAXED);
    if (spares) {
        std::lock_guard<std::mutex> guard(spares->lock);
        _Spares::Shape* shape = spares->find(alignment, byteCount, false);
        if (shape && !shape->blocks.empty()) {
            void* block = shape->blocks.back().pointer;
            shape->blocks.pop_back();
            spares->bytes -= byteCount;
            return block;
        }
    }
    return AllocateAligned(alignment, byteCount);
}

void _Memory::set_keptBytes(size_t bytes) {
    if (!spares) return;
    std::lock_guard<std::mutex> guard(spares->lock);
    spares->keptBytes = bytes;
}

size_t _Memory::get_keptBytes() const {
    if (!spares) return 0;
    std::lock_guard<std::mutex> guard(spares->lock);
    return spares->keptBytes;
}

void _Memory::heapUnallocate(void* pointer) {
    if (!pointer) return;
    __atomic_fetch_add(&unallocationCount, 1, __ATOMIC_RELAXED);
    std::free(pointer);
}

void _Memory::heapUnallocateAligned(void* pointer, size_t alignment, size_t byteCount) {
    if (!pointer) return;
    __atomic_fetch_add(&unallocationCount, 1, __ATOMIC_RELAXED);
    if (!spares || byteCount > spares->mostBytes()) {
        ReleaseAligned(pointer, byteCount);
        return;
    }
    bool kept = false, hot = false;
    for (;;) {
        void* evicted = nullptr;
        size_t evictedSize = 0;
        {
            std::lock_guard<std::mutex> guard(spares->lock);
            if (spares->bytes + byteCount > spares->mostBytes()) {
                _Spares::Shape* shape = spares->oldestOther(alignment, byteCount);
                if (!shape) break;
                evicted = shape->blocks.front().pointer;
                evictedSize = shape->size;
                shape->blocks.pop_front();
                spares->bytes -= evictedSize;
            } else if (_Spares::Shape* shape = spares->find(alignment, byteCount, true)) {
                try {
                    shape->blocks.push_back({pointer, spares->clock++});
                    kept = true;
                    hot = spares->bytes < spares->keptBytes;
                    spares->bytes += byteCount;
                } catch (const std::bad_alloc&) {
                }
            }
        }
        // The heap's own work is done outside the lock.
        if (!evicted) break;
        ReleaseAligned(evicted, evictedSize);
    }
    if (!kept) {
        ReleaseAligned(pointer, byteCount);
    } else if (!hot) {
        Forgo(pointer, byteCount);
    }
}

namespace {

// What the library's own classes allocate from when the library-wide allocator is
// gone (after unload, or in a reset): the same heap, without counting.
_Memory* ProcessMemory() { return globalProcessMemory; }

void NodeReleaseAligned(void* p, size_t alignment, size_t n) {
    if (_Memory* m = ProcessMemory()) {
        m->heapUnallocateAligned(p, alignment, n);
    } else {
        ReleaseAligned(p, n);
    }
}

void* NodeAllocateAligned(size_t alignment, size_t n) {
    if (_Memory* m = ProcessMemory()) return m->heapAllocateAligned(alignment, n);
    return AllocateAligned(alignment, n);
}

size_t PowerOfTwoAtLeast(size_t n) {
    size_t p = 64;  // leaves the low bits of a node's address for the table's tags
    while (p < n) p <<= 1;
    return p;
}

using Lock = std::lock_guard<std::mutex>;

// Counters that one thread writes and any thread may read.
void Bump(DWORD& counter) {
    __atomic_store_n(&counter, __atomic_load_n(&counter, __ATOMIC_RELAXED) + 1, __ATOMIC_RELAXED);
}

DWORD Read(const DWORD& counter) { return __atomic_load_n(&counter, __ATOMIC_RELAXED); }

// A thread keeps at most this many free units of one pool, at most 256 KB of
// them, and at most a node's worth. A thread that allocates and releases a few
// hundred blocks at a time then finds them all in its cache, and never waits for
// another. A pool with fewer units than `cacheLeast` per node keeps no caches.
constexpr DWORD cacheLimit = 512;
constexpr DWORD cacheBytes = 0x40000;
constexpr DWORD cacheLeast = 8;
// A cache counts the units it holds of each node in a slot: slot 0 for the pool's
// first node, and one of the seven others, the one its address picks, for a later
// node. A later node with units in a cache cannot go back to the heap, and one
// whose slot counts another node lends that cache no units. A cached unit is its
// header's address with its node's slot (its tag) in the low bits and its index
// above the 48 bits of any node's address (the node table takes no node above
// them).
constexpr size_t heldSlots = 8;
constexpr uintptr_t tagMask = 7;
constexpr unsigned indexShift = 48;
// The first node's count starts here, so that it never reads as empty.
constexpr DWORD firstPin = 0x40000000;

uintptr_t CacheEntry(const void* part, size_t index, uintptr_t tag) {
    return reinterpret_cast<uintptr_t>(part) | tag | (uintptr_t(index) << indexShift);
}
uintptr_t EntryTag(uintptr_t entry) { return entry & tagMask; }
size_t EntryIndex(uintptr_t entry) { return size_t(entry >> indexShift); }
_MemoryBlock::_MemoryPart* EntryPart(uintptr_t entry) {
    return reinterpret_cast<_MemoryBlock::_MemoryPart*>(entry & ((uintptr_t(1) << indexShift) - 1) &
                                                        ~tagMask);
}

// Which of `1 << bits` places the node at `base` takes: the low bits of its
// address above the alignment `1 << shift`, so nodes made one after another, which
// lie side by side, take different places.
size_t PlaceOf(uintptr_t base, unsigned shift, unsigned bits) {
    return size_t(base >> shift) & ((size_t(1) << bits) - 1);
}

DWORD CacheCapacityFor(WORD unitSize, DWORD unitCount) {
    DWORD capacity = std::min({cacheLimit, unitCount, cacheBytes / std::max<DWORD>(unitSize, 1)});
    return capacity < cacheLeast ? 0 : capacity;
}

// A node's free count is read without the lock by a release that wonders
// whether its node is now wholly free; it is written only under the lock.
DWORD FreeOf(const _MemoryBlock::_MemoryNode* node) {
    return __atomic_load_n(&node->freeCount, __ATOMIC_RELAXED);
}
void SetFree(_MemoryBlock::_MemoryNode* node, DWORD value) {
    __atomic_store_n(&node->freeCount, value, __ATOMIC_RELAXED);
}

// Whether a unit is out is kept apart from the units, a byte each in an array
// right after the node, in the same heap block (the node's own areas and size
// are as ever): a release checks and clears its unit's byte without touching the
// block itself, which is often long out of the processor's caches by then, and
// the bytes of the units released one after another lie side by side. Only the
// release that finds the unit out takes it back, whichever thread or path it
// comes through, so a unit released twice, even by two threads at the same
// moment, is taken back once. A unit that has never gone out since its node was
// made is fresh: its part header is written as it first goes out, on the line
// that the caller is about to use (a pass over the whole node would bring every
// line of it in once more, long before most units are used).
enum : BYTE { unitFresh = 0, unitOut = 1, unitBack = 2 };

void MarkOut(_MemoryBlock::_MemoryPart* part, BYTE* states, size_t index, WORD unitSize) {
    if (__atomic_load_n(&states[index], __ATOMIC_RELAXED) == unitFresh) {
        *part = {WORD(index), unitSize, 0};
    }
    __atomic_store_n(&states[index], BYTE(unitOut), __ATOMIC_RELAXED);
}

// Two releases of one unit can meet only in a process with more than one thread,
// and then only the one whose exchange finds the byte out takes the unit back.
// While the C library knows the caller to be the process's only thread, nothing
// can come between the check and the change, which then needs no locked
// instruction (a good part of a release's time). The byte is read first either
// way: a plain read brings its line in without holding up the instructions around
// it, as a locked one would, and a unit that is not out costs no exchange.
bool TakeBack(BYTE* states, size_t index) {
    BYTE* state = &states[index];
    if (__atomic_load_n(state, __ATOMIC_RELAXED) != unitOut) return false;
    if (__libc_single_threaded) {
        __atomic_store_n(state, BYTE(unitBack), __ATOMIC_RELAXED);
        return true;
    }
    BYTE out = unitOut;
    return __atomic_compare_exchange_n(state, &out, BYTE(unitBack), false, __ATOMIC_RELAXED,
                                       __ATOMIC_RELAXED);
}

}  // namespace

// The nodes of a manager's pools (or of one pool of its own) by address: a radix
// tree over the address divided by the nodes' alignment, three levels deep, so a
// lookup costs three loads however many nodes there are. The levels are made as
// addresses are first used and kept until the table goes, so a lookup without a
// lock never meets freed memory. An entry holds its node's address with the pool's
// index (plus 1) in the low bits, and the node's links in its pool's lists.
// Readers look up without a lock (a release needs no lock but its pool's); the
// pools change entries under the table's lock while they hold their own, so a
// pool that re-reads its entry under its own lock sees the truth. A node's links
// are touched only by its pool, under the pool's lock.
class _MemoryNodeTable {
public:
    using Node = _MemoryBlock::_MemoryNode;
    struct Entry {
        uintptr_t node;  // read and written atomically
        Node* previous;  // in the pool's chain
        // In the pool's list of nodes with free units.
        Node* nextOpen;
        Node* previousOpen;
        bool open;
        // Whether each unit is out, a byte a unit.
        BYTE* states;
    };

    explicit _MemoryNodeTable(size_t alignment) {
        shift = unsigned(__builtin_ctzll(alignment));
        unsigned keyBits = shift < addressBits ? addressBits - shift : 1;
        leafBits = std::min(keyBits, 11u);
        midBits = (keyBits - leafBits) / 2;
        topBits = keyBits - leafBits - midBits;
        // Zero pages until an address range is first used.
        top = static_cast<Entry***>(std::calloc(size_t(1) << topBits, sizeof(Entry**)));
    }
    ~_MemoryNodeTable() {
        if (!top) return;
        for (size_t i = 0; i < (size_t(1) << topBits); ++i) {
            if (!top[i]) continue;
            for (size_t j = 0; j < (size_t(1) << midBits); ++j) std::free(top[i][j]);
            std::free(top[i]);
        }
        std::free(top);
    }
    _MemoryNodeTable(const _MemoryNodeTable&) = delete;
    _MemoryNodeTable& operator=(const _MemoryNodeTable&) = delete;

    // The pool index of the node at `base`, or -1.
    int find(uintptr_t base) const {
        const Entry* entry = slot(base);
        if (!entry) return -1;
        uintptr_t value = __atomic_load_n(&entry->node, __ATOMIC_ACQUIRE);
        return (value & ~tagMask) == base ? int(value & tagMask) - 1 : -1;
    }

    // The entry of a node in the table; the caller knows it is there.
    Entry& at(const Node* node) const { return *slot(reinterpret_cast<uintptr_t>(node)); }

    // False when no entry can be had: the pool then has no node to give.
    bool insert(uintptr_t base, BYTE pool, BYTE* states) {
        std::lock_guard<std::mutex> guard(lock);
        uintptr_t key = base >> shift;
        if (!top || key >> (topBits + midBits + leafBits)) return false;
        Entry**& mid = top[key >> (leafBits + midBits)];
        if (!mid) {
            auto* made = static_cast<Entry**>(std::calloc(size_t(1) << midBits, sizeof(Entry*)));
            if (!made) return false;
            __atomic_store_n(&mid, made, __ATOMIC_RELEASE);
        }
        Entry*& leaf = mid[(key >> leafBits) & ((size_t(1) << midBits) - 1)];
        if (!leaf) {
            auto* made = static_cast<Entry*>(std::calloc(size_t(1) << leafBits, sizeof(Entry)));
            if (!made) return false;
            __atomic_store_n(&leaf, made, __ATOMIC_RELEASE);
        }
        Entry& entry = leaf[key & ((size_t(1) << leafBits) - 1)];
        entry.previous = entry.nextOpen = entry.previousOpen = nullptr;
        entry.open = false;
        entry.states = states;
        __atomic_store_n(&entry.node, base | (uintptr_t(pool) + 1), __ATOMIC_RELEASE);
        return true;
    }

    void erase(uintptr_t base) {
        std::lock_guard<std::mutex> guard(lock);
        Entry* entry = slot(base);
        if (entry && (__atomic_load_n(&entry->node, __ATOMIC_RELAXED) & ~tagMask) == base) {
            __atomic_store_n(&entry->node, uintptr_t(0), __ATOMIC_RELEASE);
        }
    }

private:
    static constexpr uintptr_t tagMask = 7;
    // User space addresses fit in 48 bits; a node above them is refused.
    static constexpr unsigned addressBits = 48;

    Entry* slot(uintptr_t base) const {
        uintptr_t key = base >> shift;
        if (!top || key >> (topBits + midBits + leafBits)) return nullptr;
        Entry** mid = __atomic_load_n(&top[key >> (leafBits + midBits)], __ATOMIC_ACQUIRE);
        if (!mid) return nullptr;
        Entry* leaf = __atomic_load_n(&mid[(key >> leafBits) & ((size_t(1) << midBits) - 1)],
                                      __ATOMIC_ACQUIRE);
        return leaf ? &leaf[key & ((size_t(1) << leafBits) - 1)] : nullptr;
    }

    unsigned shift = 0;
    unsigned leafBits = 0;
    unsigned midBits = 0;
    unsigned topBits = 0;
    Entry*** top = nullptr;
    std::mutex lock;
};

// One thread's free units of one pool. Only its thread touches the units and the
// count while the pool lives; the counters are read by anyone under the registry.
// A line of its own, so that threads never write to each other's lines.
// A node whose units wait in a cache, and how many (for the first node, `firstPin`
// more).
struct _MemoryBlock::_HeldNode {
    _MemoryNode* node = nullptr;
    DWORD count = 0;  // while above 0, the node cannot go back to the heap
};

struct alignas(64) _MemoryBlock::_UnitCache {
    using Held = _HeldNode;
    uint64_t key = 0;
    _MemoryBlock* pool = nullptr;             // null once the pool is gone
    const _MemoryNodeTable* owner = nullptr;  // the pool's node table while it lives
    DWORD count = 0;
    // The pool's sizes, which the fast paths read here, on the line they use anyway.
    DWORD capacity = 0;
    DWORD unitCount = 0;
    WORD unitSize = 0;
    BYTE partShift = 0;
    uint64_t partInverse = 0;
    size_t statesOffset = 0;
    DWORD allocations = 0;
    DWORD unallocations = 0;
    _UnitCache* nextInPool = nullptr;
    _UnitCache* previousInPool = nullptr;
    _UnitCache* nextInThread = nullptr;
    // The nodes whose units wait here: the first node in slot 0, later ones each in
    // its place.
    Held held[heldSlots] = {};
    // The units' headers with their nodes' tags; the top is handed out next.
    uintptr_t units[cacheLimit] = {};
};

// The slot of a later node: 1 to 7 by its address, so nodes made one after another,
// which lie side by side, take different slots.
inline size_t _MemoryBlock::heldPlace(uintptr_t base) const {
    return 1 + size_t(base >> alignmentBits) % (heldSlots - 1);
}

// The caches of every thread, by thread and by pool. The registry lock is taken
// only when a thread meets a pool for the first time, when a thread ends, when a
// pool goes and when the counters are read; it is taken before a pool's lock.
class _MemoryUnitCaches {
public:
    using Cache = _MemoryBlock::_UnitCache;
    static constexpr size_t slotCount = 32;

    // The caches of one thread, in a list; the recent ones are also in `slots`.
    struct Thread {
        Cache* all = nullptr;
    };

    // Threads may end after the library's static objects are destroyed: the lock
    // has nothing to destroy, and lives as long as the library is mapped (a
    // thread's cache keeps it mapped until the thread ends).
    static std::mutex& Registry() { return registry; }

    static Cache* Find(uint64_t key) {
        Cache* cache = slots[key & (slotCount - 1)];
        return cache && cache->key == key ? cache : nullptr;
    }

    // A node of which this thread caches units (the first node of a pool, or a
    // later one that its cache counts), with the cache: the release path goes
    // straight there. Only a hint: the pool trusts the address only while the
    // cache holds units there, and only for a release through its own manager.
    // A cache is forgotten here before it is deleted. Each node has one place
    // (`PlaceOf`), so the nodes that a thread works through one after another do
    // not push each other out.
    struct Recent {
        uintptr_t base = 1;      // no node lies there
        uintptr_t cacheTag = 0;  // the cache, and the node's tag in its low bits
        Cache* cache() const { return reinterpret_cast<Cache*>(cacheTag & ~uintptr_t(63)); }
        uintptr_t tag() const { return cacheTag & 63; }
    };
    static constexpr unsigned recentBits = 5;

    // `shift`: the power of two of the nodes' alignment.
    static Recent& RecentFor(uintptr_t base, unsigned shift) {
        return recent[PlaceOf(base, shift, recentBits)];
    }
    static void Remember(uintptr_t base, unsigned shift, Cache* cache, uintptr_t tag) {
        RecentFor(base, shift) = {base, reinterpret_cast<uintptr_t>(cache) | tag};
    }

    // The calling thread's cache for the pool, made on first use; null when none
    // can be had (the thread is ending, or no memory).
    static Cache* For(_MemoryBlock* pool) {
        if (Cache* cache = Find(pool->cacheKey)) return cache;
        return Attach(pool);
    }

    __attribute__((noinline)) static Cache* Attach(_MemoryBlock* pool) {
        if (ended) return nullptr;
        std::lock_guard<std::mutex> guard(Registry());
        Thread* thread = current;
        if (!thread) {
            thread = new (std::nothrow) Thread;
            if (!thread) return nullptr;
            current = thread;
            static thread_local Exit hook;
            hook.armed = true;
        }
        Sweep(thread);
        Cache*& slot = slots[pool->cacheKey & (slotCount - 1)];
        for (Cache* cache = thread->all; cache; cache = cache->nextInThread) {
            if (cache->key == pool->cacheKey) return slot = cache;
        }
        Cache* cache = new (std::nothrow) Cache;
        if (!cache) return nullptr;
        cache->key = pool->cacheKey;
        cache->pool = pool;
        cache->owner = pool->table;
        cache->capacity = pool->cacheCapacity;
        cache->unitCount = pool->unitCount;
        cache->unitSize = pool->unitSize;
        cache->partShift = BYTE(pool->partShift);
        cache->partInverse = pool->partInverse;
        cache->statesOffset = pool->statesOffset;
        cache->nextInPool = pool->caches;
        if (pool->caches) pool->caches->previousInPool = cache;
        pool->caches = cache;
        cache->nextInThread = thread->all;
        thread->all = cache;
        return slot = cache;
    }

    // Under the registry: the cache's units go back to the node and its counts
    // to the pool, and the pool forgets it.
    static void Retire(Cache* cache) {
        _MemoryBlock* pool = cache->pool;
        if (!pool) return;
        {
            Lock lock(pool->protect);
            pool->giveBack(cache, cache->count);
        }
        pool->retiredAllocations += cache->allocations;
        pool->retiredUnallocations += cache->unallocations;
        Unlink(cache);
    }

    // Under the registry, when the pool goes: its nodes go with it, so the
    // cached units are merely forgotten.
    static void Detach(_MemoryBlock* pool) {
        while (Cache* cache = pool->caches) {
            cache->count = 0;
            Unlink(cache);
        }
    }

    static void Count(const _MemoryBlock* pool, DWORD& allocations, DWORD& unallocations) {
        allocations += pool->retiredAllocations;
        unallocations += pool->retiredUnallocations;
        for (Cache* cache = pool->caches; cache; cache = cache->nextInPool) {
            allocations += Read(cache->allocations);
            unallocations += Read(cache->unallocations);
        }
    }

private:
    struct Exit {
        bool armed = false;
        ~Exit() {
            if (!armed) return;
            std::lock_guard<std::mutex> guard(Registry());
            Thread* thread = current;
            current = nullptr;
            ended = true;
            for (Cache*& slot : slots) slot = nullptr;
            for (Recent& hint : recent) hint = {};
            if (!thread) return;
            while (Cache* cache = thread->all) {
                thread->all = cache->nextInThread;
                Retire(cache);
                delete cache;
            }
            delete thread;
        }
    };

    static void Unlink(Cache* cache) {
        _MemoryBlock* pool = cache->pool;
        if (cache->previousInPool) {
            cache->previousInPool->nextInPool = cache->nextInPool;
        } else {
            pool->caches = cache->nextInPool;
        }
        if (cache->nextInPool) cache->nextInPool->previousInPool = cache->previousInPool;
        cache->nextInPool = cache->previousInPool = nullptr;
        cache->pool = nullptr;
        cache->owner = nullptr;
    }

    // Under the registry: the caches of pools that are gone.
    static void Sweep(Thread* thread) {
        for (Cache** link = &thread->all; *link;) {
            Cache* cache = *link;
            if (cache->pool) {
                link = &cache->nextInThread;
                continue;
            }
            *link = cache->nextInThread;
            for (Cache*& slot : slots) {
                if (slot == cache) slot = nullptr;
            }
            for (Recent& hint : recent) {
                if (hint.cache() == cache) hint = {};
            }
            delete cache;
        }
    }

    static std::mutex registry;
    static thread_local Thread* current;
    static thread_local bool ended;
    static thread_local Cache* slots[slotCount];
    static thread_local Recent recent[size_t(1) << recentBits];
};

static_assert(std::is_trivially_destructible_v<std::mutex>);
constinit std::mutex _MemoryUnitCaches::registry;

// Static TLS: the caches are looked up on every allocation, and a lookup through
// the dynamic TLS resolver costs as much as the rest of it.
thread_local _MemoryUnitCaches::Thread* _MemoryUnitCaches::current
    __attribute__((tls_model("initial-exec"))) = nullptr;
thread_local bool _MemoryUnitCaches::ended __attribute__((tls_model("initial-exec"))) = false;
thread_local _MemoryUnitCaches::Cache* _MemoryUnitCaches::slots[slotCount]
    __attribute__((tls_model("initial-exec"))) = {};
thread_local _MemoryUnitCaches::Recent _MemoryUnitCaches::recent[size_t(1) << recentBits]
    __attribute__((tls_model("initial-exec")));

namespace {
std::atomic<uint64_t> nextCacheKey{1};
}  // namespace

size_t _MemoryBlock::nodeSizeFor(WORD unitSize, DWORD unitCount) {
    size_t count = unitCount > 0x10000 ? 0x10000 : unitCount;
    return sizeof(_MemoryNode) + count * (size_t(unitSize) + sizeof(_MemoryPart)) + 2 * count;
}

namespace {

// The inverse of an odd number modulo 2^64 (Newton's iteration, each step doubling
// the bits that are right, from the 3 that the number itself gets right).
uint64_t OddInverse(uint64_t odd) {
    uint64_t inverse = odd;
    for (int i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
    return inverse;
}

// The heap block of a node: the node, then a byte for each unit.
size_t BlockSizeFor(WORD unitSize, DWORD unitCount) {
    return _MemoryBlock::nodeSizeFor(unitSize, unitCount) +
           (unitCount > 0x10000 ? 0x10000 : unitCount);
}

}  // namespace

_MemoryBlock::_MemoryBlock(WORD unitSize, DWORD unitCount)
    : unitSize(unitSize),
      unitCount(unitCount > 0x10000 ? 0x10000 : unitCount),
      alignment(PowerOfTwoAtLeast(BlockSizeFor(unitSize, unitCount))),
      alignmentBits(unsigned(__builtin_ctzll(alignment))),
      partShift(unsigned(__builtin_ctzll(partSize()))),
      partInverse(OddInverse(partSize() >> partShift)),
      statesOffset(nodeSize()) {}

_MemoryBlock::_MemoryBlock(WORD unitSize, DWORD unitCount, _MemoryNodeTable* table, BYTE poolIndex,
                           size_t alignment)
    : _MemoryBlock(unitSize, unitCount) {
    this->table = table;
    this->poolIndex = poolIndex;
    this->alignment = alignment;
    alignmentBits = unsigned(__builtin_ctzll(alignment));
    cacheCapacity = CacheCapacityFor(this->unitSize, this->unitCount);
    cacheKey = nextCacheKey.fetch_add(1, std::memory_order_relaxed);
}

_MemoryBlock::~_MemoryBlock() {
    if (cacheCapacity) {
        std::lock_guard<std::mutex> guard(_MemoryUnitCaches::Registry());
        _MemoryUnitCaches::Detach(this);
    }
    if (first) freeChain();
    delete ownTable;
}

DWORD _MemoryBlock::get_allocationCount() const {
    DWORD allocations = Read(allocationCount), unallocations = 0;
    if (cacheCapacity) {
        std::lock_guard<std::mutex> guard(_MemoryUnitCaches::Registry());
        _MemoryUnitCaches::Count(this, allocations, unallocations);
    }
    return allocations;
}

DWORD _MemoryBlock::get_unallocationCount() const {
    DWORD allocations = 0, unallocations = Read(unallocationCount);
    if (cacheCapacity) {
        std::lock_guard<std::mutex> guard(_MemoryUnitCaches::Registry());
        _MemoryUnitCaches::Count(this, allocations, unallocations);
    }
    return unallocations;
}

void _MemoryBlock::setFirst(_MemoryNode* node) {
    __atomic_store_n(&first, node, __ATOMIC_RELEASE);
    if (firstAddress) {
        __atomic_store_n(firstAddress, reinterpret_cast<uintptr_t>(node), __ATOMIC_RELEASE);
    }
}

_MemoryBlock::_MemoryNode* _MemoryBlock::nodeAt(uintptr_t base) const {
    if (!table || table->find(base) != int(poolIndex)) return nullptr;
    return reinterpret_cast<_MemoryNode*>(base);
}

_MemoryBlock::_MemoryNode* _MemoryBlock::getLastNode() const { return last; }

_MemoryBlock::_MemoryNode* _MemoryBlock::getPreviousNode(_MemoryNode* node) const {
    if (!node || nodeAt(reinterpret_cast<uintptr_t>(node)) != node) return nullptr;
    return table->at(node).previous;
}

// The chain links both ways through the table, whose entry each of its nodes has.
void _MemoryBlock::insert(_MemoryNode* node) {
    if (!node) return;
    node->next = nullptr;
    table->at(node).previous = last;
    if (last) {
        last->next = node;
    } else {
        setFirst(node);
    }
    last = node;
}

void _MemoryBlock::insertAfter(_MemoryNode* node, _MemoryNode* newNode) {
    if (!node || !newNode) return;
    newNode->next = node->next;
    table->at(newNode).previous = node;
    if (node->next) {
        table->at(node->next).previous = newNode;
    } else {
        last = newNode;
    }
    node->next = newNode;
}

void _MemoryBlock::remove(_MemoryNode* node) {
    if (!node || nodeAt(reinterpret_cast<uintptr_t>(node)) != node) return;
    _MemoryNodeTable::Entry& entry = table->at(node);
    if (node == first) {
        setFirst(node->next);
    } else if (entry.previous) {
        entry.previous->next = node->next;
    } else {
        return;
    }
    if (node->next) {
        table->at(node->next).previous = entry.previous;
    } else {
        last = entry.previous;
    }
    node->next = nullptr;
    entry.previous = nullptr;
    unlinkOpen(node);
}

void _MemoryBlock::unlinkOpen(_MemoryNode* node) {
    _MemoryNodeTable::Entry& entry = table->at(node);
    if (!entry.open) return;
    if (entry.previousOpen) {
        table->at(entry.previousOpen).nextOpen = entry.nextOpen;
    } else {
        openNodes = entry.nextOpen;
    }
    if (entry.nextOpen) table->at(entry.nextOpen).previousOpen = entry.previousOpen;
    entry.nextOpen = entry.previousOpen = nullptr;
    entry.open = false;
}

void _MemoryBlock::changeFree(_MemoryNode* node, DWORD freeCount) {
    DWORD before = node->freeCount;
    SetFree(node, freeCount);
    if (before != 0 && freeCount == 0) {
        unlinkOpen(node);
    } else if (before == 0 && freeCount != 0) {
        // The node that has just had a unit back is the one in the caches now.
        _MemoryNodeTable::Entry& entry = table->at(node);
        entry.open = true;
        entry.previousOpen = nullptr;
        entry.nextOpen = openNodes;
        if (openNodes) table->at(openNodes).previousOpen = node;
        openNodes = node;
    }
}

_MemoryBlock::_MemoryNode* _MemoryBlock::openNode() const {
    // The first node, which stays for the pool's lifetime, is filled first.
    return first && first->freeCount ? first : openNodes;
}

void _MemoryBlock::fillData(_MemoryNode* node) {
    for (DWORD i = 0; i < unitCount; ++i) {
        _MemoryPart* part = getPart(node, i);
        part->index = static_cast<WORD>(i);
        part->unit = unitSize;
        part->word = 0;
    }
}

void _MemoryBlock::fillStack(_MemoryNode* node) {
    // Top of the stack is unit 0, so a fresh node hands its units out in address order.
    WORD* stack = getStack(node);
    for (DWORD i = 0; i < unitCount; ++i) stack[i] = static_cast<WORD>(unitCount - 1 - i);
}

_MemoryBlock::_MemoryNode* _MemoryBlock::createNode() {
    if (!table && !(table = ownTable = new (std::nothrow) _MemoryNodeTable(alignment))) {
        return nullptr;
    }
    auto* node = static_cast<_MemoryNode*>(NodeAllocateAligned(alignment, blockSize()));
    if (!node) return nullptr;
    BYTE* states = reinterpret_cast<BYTE*>(node) + nodeSize();
    if (!table->insert(reinterpret_cast<uintptr_t>(node), poolIndex, states)) {
        NodeReleaseAligned(node, alignment, blockSize());
        return nullptr;
    }
    std::memset(states, 0, unitCount);
    node->next = nullptr;
    node->freeCount = 0;
    node->reserved = 0;
    // The part headers are written as the units first go out (see MarkOut).
    fillStack(node);
    insert(node);
    changeFree(node, unitCount);
    return node;
}

void _MemoryBlock::destroyNode(_MemoryNode* node) {
    table->erase(reinterpret_cast<uintptr_t>(node));
    NodeReleaseAligned(node, alignment, blockSize());
}

void* _MemoryBlock::createPointer(_MemoryNode* node, bool zeroFill) {
    changeFree(node, node->freeCount - 1);
    WORD index = getStack(node)[node->freeCount];
    _MemoryPart* part = getPart(node, index);
    MarkOut(part, table->at(node).states, index, unitSize);
    void* pointer = memoryPartToPointer(part);
    if (zeroFill) std::memset(pointer, 0, unitSize);
    Bump(allocationCount);
    return pointer;
}

uintptr_t _MemoryBlock::holdSlot(_UnitCache* cache, _MemoryNode* node) {
    const auto base = reinterpret_cast<uintptr_t>(node);
    const size_t tag = heldPlace(base);
    _HeldNode& held = cache->held[tag];
    if (held.node != node && held.count != 0) return 0;
    held.node = node;
    _MemoryUnitCaches::Remember(base, alignmentBits, cache, tag);
    return tag;
}

void _MemoryBlock::holdFirst(_UnitCache* cache) {
    _HeldNode& held = cache->held[0];
    if (held.node == first) return;
    held = {first, firstPin};
    _MemoryUnitCaches::Remember(reinterpret_cast<uintptr_t>(first), alignmentBits, cache, 0);
}

bool _MemoryBlock::refill(_UnitCache* cache) {
    Lock lock(protect);
    if (!first && !createNode()) return false;
    DWORD wanted = std::min(cacheCapacity / 2, cacheCapacity - cache->count);
    DWORD taken = 0;
    // Nothing free anywhere: a new node, which goes at the end of the chain.
    if (!openNode() && !createNode()) return false;
    // The nodes with free units, as long as this cache has a slot to count them:
    // a few nodes at most, however many the pool has. Free units that this cache
    // has no slot for are left to the locked path.
    while (_MemoryNode* node = openNode()) {
        if (taken == wanted) break;
        uintptr_t tag = 0;
        if (node == first) {
            holdFirst(cache);
        } else if (!(tag = holdSlot(cache, node))) {
            break;
        }
        DWORD units = std::min(wanted - taken, node->freeCount);
        // The top of the node's stack becomes the top of the cache, so units
        // leave in the order the node would hand them out.
        const WORD* stack = getStack(node) + (node->freeCount - units);
        uintptr_t* into = cache->units + cache->count;
        for (DWORD i = 0; i < units; ++i)
            into[i] = CacheEntry(getPart(node, stack[i]), stack[i], tag);
        changeFree(node, node->freeCount - units);
        cache->count += units;
        cache->held[tag].count += units;
        taken += units;
    }
    return taken != 0;
}

void _MemoryBlock::giveBack(_UnitCache* cache, DWORD units) {
    if (!first) return;
    uint32_t touched = 0;
    // The oldest units go back; the recent ones stay on top of the cache. The
    // units of one node come in runs, each counted into its node at once.
    for (DWORD i = 0; i < units;) {
        const uintptr_t tag = EntryTag(cache->units[i]);
        _MemoryNode* node = cache->held[tag].node;
        WORD* stack = getStack(node);
        DWORD freeCount = node->freeCount;
        DWORD start = i;
        // A node's stack never takes more than its units, whatever a caller did.
        for (; i < units && EntryTag(cache->units[i]) == tag; ++i) {
            if (freeCount < unitCount)
                stack[freeCount++] = static_cast<WORD>(EntryIndex(cache->units[i]));
        }
        changeFree(node, freeCount);
        cache->held[tag].count -= i - start;
        touched |= 1u << tag;
    }
    std::memmove(cache->units, cache->units + units, (cache->count - units) * sizeof(uintptr_t));
    cache->count -= units;
    // Only nodes that had units here a moment ago are known to be alive; the
    // first node's count never comes down to 0.
    for (size_t i = 1; i < heldSlots; ++i) {
        _UnitCache::Held& held = cache->held[i];
        if (!(touched & (1u << i)) || held.count != 0) continue;
        if (isEmpty(held.node) && held.node != first) {
            remove(held.node);
            destroyNode(held.node);
        }
        held.node = nullptr;
    }
}

void _MemoryBlock::giveBackNode(_UnitCache* cache, uintptr_t tag) {
    _UnitCache::Held& held = cache->held[tag];
    _MemoryNode* node = held.node;
    WORD* stack = getStack(node);
    DWORD kept = 0;
    for (DWORD i = 0; i < cache->count; ++i) {
        const uintptr_t entry = cache->units[i];
        if (EntryTag(entry) != tag) {
            cache->units[kept++] = entry;
            continue;
        }
        if (node->freeCount == unitCount) continue;
        stack[node->freeCount] = static_cast<WORD>(EntryIndex(entry));
        changeFree(node, node->freeCount + 1);
    }
    cache->count = kept;
    held.count = 0;
    held.node = nullptr;
    if (isEmpty(node) && node != first) {
        remove(node);
        destroyNode(node);
    }
}

void _MemoryBlock::flushThreadCache() {
    if (!cacheCapacity) return;
    if (_UnitCache* cache = _MemoryUnitCaches::Find(cacheKey)) {
        Lock lock(protect);
        giveBack(cache, cache->count);
    }
}

void _MemoryBlock::giveBackHalf(_UnitCache* cache) {
    Lock lock(protect);
    giveBack(cache, cacheCapacity / 2);
}

inline bool _MemoryBlock::releaseToCache(_MemoryPart* part, uintptr_t base) {
    if (!cacheCapacity) return false;
    const uintptr_t firstBase =
        __atomic_load_n(reinterpret_cast<uintptr_t*>(&first), __ATOMIC_ACQUIRE);
    if (!firstBase) return false;
    _UnitCache* cache = _MemoryUnitCaches::Find(cacheKey);
    uintptr_t tag = 0;
    if (base != firstBase) {
        // A later node is known to be alive only while this cache holds some of
        // its units; otherwise the locked path looks it up again.
        if (!cache) return false;
        tag = heldPlace(base);
        const _UnitCache::Held& held = cache->held[tag];
        if (reinterpret_cast<uintptr_t>(held.node) != base || held.count == 0) return false;
    }
    // Anything but a unit's own header is left to the locked path, which refuses it.
    const size_t index = indexOf(part, base);
    if (index >= unitCount) return false;
    if (!cache && !(cache = _MemoryUnitCaches::Attach(this))) return false;
    if (!TakeBack(statesOf(base), index)) return true;
    // The unit is neither out nor free yet, so its node stays while the oldest
    // units go back.
    if (cache->count == cacheCapacity) giveBackHalf(cache);
    if (!tag) holdFirst(cache);
    cache->units[cache->count++] = CacheEntry(part, index, tag);
    Bump(cache->unallocations);
    _MemoryUnitCaches::Remember(base, alignmentBits, cache, tag);
    _UnitCache::Held& held = cache->held[tag];
    // The slot may have been emptied by the give-back; it names the node again.
    held.node = reinterpret_cast<_MemoryNode*>(base);
    if (FreeOf(held.node) + ++held.count == unitCount) giveBackIfFree(cache, tag);
    return true;
}

void _MemoryBlock::giveBackIfFree(_UnitCache* cache, uintptr_t tag) {
    // The node's other units are all free: this thread alone keeps it.
    Lock lock(protect);
    const _UnitCache::Held& held = cache->held[tag];
    if (held.node && held.node->freeCount + held.count == unitCount) giveBackNode(cache, tag);
}

bool _MemoryBlock::keepInCache(_MemoryNode* node, _MemoryPart* part) {
    _UnitCache* cache = cacheCapacity ? _MemoryUnitCaches::Find(cacheKey) : nullptr;
    if (!cache || node == first) return false;
    const uintptr_t tag = holdSlot(cache, node);
    if (!tag) return false;
    const auto base = reinterpret_cast<uintptr_t>(node);
    const size_t index = indexOf(part, base);
    if (!TakeBack(statesOf(base), index)) return true;
    if (cache->count == cacheCapacity) giveBack(cache, cacheCapacity / 2);
    _UnitCache::Held& held = cache->held[tag];
    // The slot may have been emptied by that; it names the node again.
    held.node = node;
    cache->units[cache->count++] = CacheEntry(part, index, tag);
    ++held.count;
    Bump(cache->unallocations);
    if (node->freeCount + held.count == unitCount) giveBackNode(cache, tag);
    return true;
}

inline void* _MemoryBlock::takeCached(uint64_t key, bool zeroFill) {
    _UnitCache* cache = _MemoryUnitCaches::Find(key);
    if (!cache) return nullptr;
    DWORD count = cache->count;
    if (!count) return nullptr;
    const uintptr_t entry = cache->units[--count];
    cache->count = count;
    _UnitCache::Held& held = cache->held[EntryTag(entry)];
    --held.count;
    _MemoryPart* part = EntryPart(entry);
    BYTE* states = reinterpret_cast<BYTE*>(held.node) + cache->statesOffset;
    MarkOut(part, states, EntryIndex(entry), cache->unitSize);
    Bump(cache->allocations);
    void* pointer = memoryPartToPointer(part);
    if (zeroFill) std::memset(pointer, 0, cache->unitSize);
    return pointer;
}

// `tag`: the node's slot in this cache, which the caller's hint gave. Only the
// cache is read, not the pool.
inline bool _MemoryBlock::releaseHeld(_UnitCache* cache, _MemoryPart* part, uintptr_t base,
                                      uintptr_t tag) {
    const DWORD count = cache->count;
    if (count == cache->capacity) return false;
    // The first node stays while the pool lives; a later one while this cache
    // holds units of it.
    _UnitCache::Held& held = cache->held[tag];
    if (reinterpret_cast<uintptr_t>(held.node) != base || held.count == 0) return false;
    const size_t index = unitAt(reinterpret_cast<uintptr_t>(part) - base - sizeof(_MemoryNode),
                                cache->partInverse, cache->partShift);
    if (index >= cache->unitCount) return false;
    if (!TakeBack(reinterpret_cast<BYTE*>(base) + cache->statesOffset, index)) return true;
    cache->units[count] = CacheEntry(part, index, tag);
    cache->count = count + 1;
    Bump(cache->unallocations);
    ++held.count;
    // Only a later node goes back to the heap.
    if (tag && FreeOf(held.node) + held.count == cache->unitCount)
        cache->pool->giveBackIfFree(cache, tag);
    return true;
}

inline void* _MemoryBlock::take(bool zeroFill) {
    if (void* pointer = takeCached(cacheKey, zeroFill)) return pointer;
    return takeSlow(zeroFill);
}

void* _MemoryBlock::takeSlow(bool zeroFill) {
    if (cacheCapacity) {
        _UnitCache* cache = _MemoryUnitCaches::Find(cacheKey);
        if (!cache) cache = _MemoryUnitCaches::Attach(this);
        if (cache && (cache->count || refill(cache))) return take(zeroFill);
    }
    return takeLocked(zeroFill);
}

void* _MemoryBlock::allocate(bool zeroFill) { return take(zeroFill); }

void* _MemoryBlock::takeLocked(bool zeroFill) {
    if (unitCount == 0) return nullptr;
    Lock lock(protect);
    _MemoryNode* node = openNode();
    if (!node) node = createNode();
    return node ? createPointer(node, zeroFill) : nullptr;
}

_MemoryBlock::_MemoryNode* _MemoryBlock::findNode(const _MemoryPart* part) const {
    auto address = reinterpret_cast<uintptr_t>(part);
    _MemoryNode* node = nodeAt(address & ~uintptr_t(alignment - 1));
    if (!node) return nullptr;
    uintptr_t begin = reinterpret_cast<uintptr_t>(node) + headSize();
    // The rest of the aligned span is not the node's: another block may lie there.
    if (address < begin || address >= begin + dataSize()) return nullptr;
    // Only a unit's own header counts; an address inside a unit is refused.
    return (address - begin) % partSize() == 0 ? node : nullptr;
}

void _MemoryBlock::destroyPart(_MemoryNode* node, _MemoryPart* part) {
    // A unit that is not out (released twice) is not pushed again, so it can
    // never be handed out twice.
    if (node->freeCount >= unitCount) return;
    // The index comes from the address, not from the header, which the caller may
    // have overwritten.
    size_t index =
        (reinterpret_cast<BYTE*>(part) - reinterpret_cast<BYTE*>(node) - headSize()) / partSize();
    if (!TakeBack(table->at(node).states, index)) return;
    getStack(node)[node->freeCount] = static_cast<WORD>(index);
    changeFree(node, node->freeCount + 1);
    Bump(unallocationCount);
    if (isEmpty(node) && node != first) {
        remove(node);
        destroyNode(node);
    }
}

bool _MemoryBlock::unallocatePart(_MemoryPart* part) {
    if (!part) return false;
    uintptr_t base = reinterpret_cast<uintptr_t>(part) & ~uintptr_t(alignment - 1);
    if (releaseToCache(part, base)) return true;
    Lock lock(protect);
    _MemoryNode* node = findNode(part);
    if (!node) return false;
    destroyPart(node, part);
    return true;
}

bool _MemoryBlock::unallocateInNode(_MemoryPart* part, uintptr_t base) {
    Lock lock(protect);
    // The node may have gone back to the heap since the table was read.
    if (!nodeAt(base)) return false;
    uintptr_t address = reinterpret_cast<uintptr_t>(part);
    uintptr_t begin = base + headSize();
    // The rest of the aligned span is not the node's: another block may lie there.
    if (address < begin || address >= begin + dataSize()) return false;
    // Only a unit's own header counts; an address inside a unit is refused.
    if ((address - begin) % partSize() == 0) {
        auto* node = reinterpret_cast<_MemoryNode*>(base);
        if (node->freeCount < unitCount && !keepInCache(node, part)) destroyPart(node, part);
    }
    return true;
}

void _MemoryBlock::unallocate(void* pointer) {
    if (pointer) unallocatePart(pointerToMemoryPart(pointer));
}

void _MemoryBlock::freeChain() {
    Lock lock(protect);
    while (first) {
        _MemoryNode* next = first->next;
        destroyNode(first);
        setFirst(next);
    }
    last = openNodes = nullptr;
}

void _MemoryBlock::traceConsole() const {
    char line[100];
    _snprintf(line, sizeof line - 1, "unitSize:%d [allocCount:%d, unallocCount:%d]\r\n",
              int(unitSize), int(get_allocationCount()), int(get_unallocationCount()));
    line[sizeof line - 1] = 0;
    OutputDebugStringA(line);
}

struct _MemoryManager::_LargeBlocks {
    std::mutex lock;
    std::unordered_set<void*> live;
};

_MemoryManager::_MemoryManager() : _MemoryManager(defaultCapacity) {}

namespace {

// One alignment for the nodes of all seven pools: the smallest power of two that
// holds the largest node, so any address rounds down to the start of its node.
size_t NodeAlignment(DWORD capacity) {
    size_t largest = 0;
    for (int shift = 4; shift <= 10; ++shift) {
        largest = std::max(largest, BlockSizeFor(WORD(1u << shift), capacity >> shift));
    }
    return PowerOfTwoAtLeast(largest);
}

}  // namespace

_MemoryManager::_MemoryManager(DWORD capacity)
    : nodeTable(new _MemoryNodeTable(NodeAlignment(capacity))),
      nodeAlignment(NodeAlignment(capacity)),
      nodeShift(unsigned(__builtin_ctzll(nodeAlignment))),
      memoryBlock16(new _MemoryBlock(16, capacity >> 4, nodeTable, 0, nodeAlignment)),
      memoryBlock32(new _MemoryBlock(32, capacity >> 5, nodeTable, 1, nodeAlignment)),
      memoryBlock64(new _MemoryBlock(64, capacity >> 6, nodeTable, 2, nodeAlignment)),
      memoryBlock128(new _MemoryBlock(128, capacity >> 7, nodeTable, 3, nodeAlignment)),
      memoryBlock256(new _MemoryBlock(256, capacity >> 8, nodeTable, 4, nodeAlignment)),
      memoryBlock512(new _MemoryBlock(512, capacity >> 9, nodeTable, 5, nodeAlignment)),
      memoryBlock1024(new _MemoryBlock(1024, capacity >> 10, nodeTable, 6, nodeAlignment)),
      pools{memoryBlock16,  memoryBlock32,  memoryBlock64,  memoryBlock128,
            memoryBlock256, memoryBlock512, memoryBlock1024},
      largeBlocks(new _LargeBlocks) {
    for (size_t i = 0; i < 7; ++i) {
        pools[i]->firstAddress = &firstNodes[i];
        cacheKeys[i] = pools[i]->cacheKey;
    }
}

_MemoryManager::~_MemoryManager() {
    // Blocks still out go back with the manager, as the pools' nodes do.
    for (void* part : largeBlocks->live) memoryAllocator.heapUnallocate(part);
    delete largeBlocks;
    delete memoryBlock1024;
    delete memoryBlock512;
    delete memoryBlock256;
    delete memoryBlock128;
    delete memoryBlock64;
    delete memoryBlock32;
    delete memoryBlock16;
    delete nodeTable;
}

void* _MemoryManager::fastAllocate(size_t byteCount, bool zeroFill) {
    if (byteCount <= largestUnit) {
        // The thread's cache of the pool is found by the pool's key alone.
        const size_t pool = byteCount <= 16 ? 0 : 60 - __builtin_clzll(byteCount - 1);
        if (void* unit = _MemoryBlock::takeCached(cacheKeys[pool], zeroFill)) return unit;
    }
    return allocateSlow(byteCount, zeroFill);
}

void* _MemoryManager::allocateSlow(size_t byteCount, bool zeroFill) {
    if (byteCount <= largestUnit) {
        _MemoryBlock* pool = pools[byteCount <= 16 ? 0 : 60 - __builtin_clzll(byteCount - 1)];
        if (void* unit = pool->take(zeroFill)) return unit;
        // A pool without units hands nothing out; a pool that cannot add a node
        // leaves the request to the heap.
        if (pool->get_unitCount() == 0) return nullptr;
    }
    return allocateLarge(byteCount, zeroFill);
}

void* _MemoryManager::allocateLarge(size_t byteCount, bool zeroFill) {
    // The header's size word is 32 bits: a larger request cannot be described.
    if (byteCount > 0xFFFFFFFFull - sizeof(_MemoryBlock::_MemoryPart)) return nullptr;
    auto* part = static_cast<_MemoryBlock::_MemoryPart*>(
        memoryAllocator.heapAllocate(byteCount + sizeof(_MemoryBlock::_MemoryPart), zeroFill));
    if (!part) return nullptr;
    part->index = 0;
    part->unit = _MemoryBlock::largeUnit;
    part->word = static_cast<DWORD>(byteCount);
    try {
        std::lock_guard<std::mutex> guard(largeBlocks->lock);
        largeBlocks->live.insert(part);
    } catch (const std::bad_alloc&) {
        memoryAllocator.heapUnallocate(part);
        return nullptr;
    }
    return _MemoryBlock::memoryPartToPointer(part);
}

void _MemoryManager::fastUnallocate(void* pointer) {
    if (!pointer) return;
    _MemoryBlock::_MemoryPart* part = _MemoryBlock::pointerToMemoryPart(pointer);
    // The node and its pool are found from the address before any header is read:
    // a unit released twice may lie in a node that has since gone back to the
    // heap, and a foreign pointer has no header at all.
    uintptr_t base = reinterpret_cast<uintptr_t>(part) & ~uintptr_t(nodeAlignment - 1);
    // The nodes whose units this thread caches, the pools' first nodes among them,
    // are known without the table.
    const _MemoryUnitCaches::Recent& hint = _MemoryUnitCaches::RecentFor(base, nodeShift);
    if (hint.base == base) {
        // A cache of this manager's pools, whose pool still lives.
        _MemoryBlock::_UnitCache* cache = hint.cache();
        if (cache->owner == nodeTable && _MemoryBlock::releaseHeld(cache, part, base, hint.tag()))
            return;
    }
    releaseSlow(part, base);
}

void _MemoryManager::releaseSlow(_MemoryBlock::_MemoryPart* part, uintptr_t base) {
    for (size_t i = 0; i < 7; ++i) {
        if (__atomic_load_n(&firstNodes[i], __ATOMIC_ACQUIRE) == base) {
            if (pools[i]->releaseToCache(part, base)) return;
            releaseLocked(part, base);
            return;
        }
    }
    releaseLocked(part, base);
}

void _MemoryManager::releaseLocked(_MemoryBlock::_MemoryPart* part, uintptr_t base) {
    int pool = nodeTable->find(base);
    // A later node of which this thread caches units needs no lock either.
    if (pool >= 0 && pools[pool]->releaseToCache(part, base)) return;
    if (pool >= 0 && pools[pool]->unallocateInNode(part, base)) return;
    {
        std::lock_guard<std::mutex> guard(largeBlocks->lock);
        if (largeBlocks->live.erase(part) == 0) return;
    }
    memoryAllocator.heapUnallocate(part);
}

void _MemoryManager::traceConsole() const {
    memoryBlock16->traceConsole();
    memoryBlock32->traceConsole();
    memoryBlock64->traceConsole();
    memoryBlock128->traceConsole();
    memoryBlock256->traceConsole();
    memoryBlock512->traceConsole();
    memoryBlock1024->traceConsole();
}
