#include "Ardavel/Memory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "Ardavel/Library.h"
#include "win32/debug.h"
#include "win32/text.h"

// The process heap is the C heap here; the handle only names it.
_Memory::_Memory() : heap(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(1))) {}

_Memory::~_Memory() = default;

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
    void* block = nullptr;
    if (posix_memalign(&block, alignment, byteCount ? byteCount : 1) != 0) return nullptr;
    return block;
}

void _Memory::heapUnallocate(void* pointer) {
    if (!pointer) return;
    __atomic_fetch_add(&unallocationCount, 1, __ATOMIC_RELAXED);
    std::free(pointer);
}

namespace {

// What the library's own classes allocate from when the library-wide allocator is
// gone (after unload, or in a reset): the same heap, without counting.
_Memory* ProcessMemory() { return globalProcessMemory; }

void* NodeAllocate(size_t n) {
    if (_Memory* m = ProcessMemory()) return m->heapAllocate(n, true);
    return std::calloc(1, n);
}

void NodeRelease(void* p) {
    if (_Memory* m = ProcessMemory()) {
        m->heapUnallocate(p);
    } else {
        std::free(p);
    }
}

void* NodeAllocateAligned(size_t alignment, size_t n) {
    if (_Memory* m = ProcessMemory()) return m->heapAllocateAligned(alignment, n);
    void* block = nullptr;
    return posix_memalign(&block, alignment, n) == 0 ? block : nullptr;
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

// A thread keeps at most this many free units of one pool, at most 32 KB of
// them, and at most an eighth of a node, so that the caches of a few threads
// cannot empty a node.
constexpr DWORD cacheLimit = 512;
constexpr DWORD cacheBytes = 0x8000;
constexpr DWORD cacheLeast = 4;

DWORD CacheCapacityFor(WORD unitSize, DWORD unitCount) {
    DWORD capacity =
        std::min({cacheLimit, unitCount / 8, cacheBytes / std::max<DWORD>(unitSize, 1)});
    return capacity < cacheLeast ? 0 : capacity;
}

}  // namespace

// The nodes of a manager's pools by address: an open-addressing table whose
// entries are a node's address with its pool's index (plus 1) in the low bits.
// Readers look up without a lock (a release needs no lock but its pool's); the
// pools change entries under the table's lock while they hold their own, so a
// pool that re-reads its entry under its own lock sees the truth.
class _MemoryNodeTable {
public:
    static constexpr size_t slots = 8192;
    static constexpr uintptr_t empty = 0;
    static constexpr uintptr_t gone = 1;  // a removed entry that a search passes over

    explicit _MemoryNodeTable(size_t alignment) : alignment(alignment) {}

    // The pool index of the node at `base`, or -1.
    int find(uintptr_t base) const {
        for (size_t i = 0, at = home(base); i < slots; ++i, at = (at + 1) & (slots - 1)) {
            uintptr_t entry = entries[at].load(std::memory_order_acquire);
            if (entry == empty) return -1;
            if ((entry & ~tagMask) == base) return int(entry & tagMask) - 1;
        }
        return -1;
    }

    // False when the table is full: the pool then has no node to give.
    bool insert(uintptr_t base, BYTE pool) {
        std::lock_guard<std::mutex> guard(lock);
        if (live >= slots / 2) return false;
        for (size_t i = 0, at = home(base); i < slots; ++i, at = (at + 1) & (slots - 1)) {
            uintptr_t entry = entries[at].load(std::memory_order_relaxed);
            if (entry == empty || entry == gone) {
                entries[at].store(base | (uintptr_t(pool) + 1), std::memory_order_release);
                ++live;
                return true;
            }
        }
        return false;
    }

    void erase(uintptr_t base) {
        std::lock_guard<std::mutex> guard(lock);
        for (size_t i = 0, at = home(base); i < slots; ++i, at = (at + 1) & (slots - 1)) {
            uintptr_t entry = entries[at].load(std::memory_order_relaxed);
            if (entry == empty) return;
            if ((entry & ~tagMask) != base) continue;
            --live;
            // An entry followed by an empty slot ends every search that reaches it,
            // so it, and the removed entries just before it, can be empty again.
            if (entries[(at + 1) & (slots - 1)].load(std::memory_order_relaxed) != empty) {
                entries[at].store(gone, std::memory_order_release);
                return;
            }
            for (size_t n = 0; n < slots; ++n) {
                entries[at].store(empty, std::memory_order_release);
                at = (at - 1) & (slots - 1);
                if (entries[at].load(std::memory_order_relaxed) != gone) break;
            }
            return;
        }
    }

private:
    static constexpr uintptr_t tagMask = 7;

    size_t home(uintptr_t base) const {
        uint64_t key = uint64_t(base / alignment) * 0x9E3779B97F4A7C15ull;
        return size_t(key >> 51) & (slots - 1);
    }

    size_t alignment;
    std::atomic<uintptr_t> entries[slots] = {};
    std::mutex lock;
    size_t live = 0;
};

// One thread's free units of one pool. Only its thread touches the units and the
// count while the pool lives; the counters are read by anyone under the registry.
// A line of its own, so that threads never write to each other's lines.
struct alignas(64) _MemoryBlock::_UnitCache {
    uint64_t key = 0;
    _MemoryBlock* pool = nullptr;  // null once the pool is gone
    DWORD count = 0;
    DWORD allocations = 0;
    DWORD unallocations = 0;
    _UnitCache* nextInPool = nullptr;
    _UnitCache* previousInPool = nullptr;
    _UnitCache* nextInThread = nullptr;
    // Indices of units of the pool's first node, in the node's own stack order.
    WORD units[cacheLimit] = {};
};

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

    static std::mutex& Registry() {
        // Never destroyed: threads may end after the library's statics are gone.
        static std::mutex* registry = new std::mutex;
        return *registry;
    }

    static Cache* Find(uint64_t key) {
        Cache* cache = slots[key & (slotCount - 1)];
        return cache && cache->key == key ? cache : nullptr;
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
            delete cache;
        }
    }

    static thread_local Thread* current;
    static thread_local bool ended;
    static thread_local Cache* slots[slotCount];
};

// Static TLS: the caches are looked up on every allocation, and a lookup through
// the dynamic TLS resolver costs as much as the rest of it.
thread_local _MemoryUnitCaches::Thread* _MemoryUnitCaches::current
    __attribute__((tls_model("initial-exec"))) = nullptr;
thread_local bool _MemoryUnitCaches::ended __attribute__((tls_model("initial-exec"))) = false;
thread_local _MemoryUnitCaches::Cache* _MemoryUnitCaches::slots[slotCount]
    __attribute__((tls_model("initial-exec"))) = {};

namespace {
std::atomic<uint64_t> nextCacheKey{1};
}  // namespace

size_t _MemoryBlock::nodeSizeFor(WORD unitSize, DWORD unitCount) {
    size_t count = unitCount > 0x10000 ? 0x10000 : unitCount;
    return sizeof(_MemoryNode) + count * (size_t(unitSize) + sizeof(_MemoryPart)) + 2 * count;
}

_MemoryBlock::_MemoryBlock(WORD unitSize, DWORD unitCount)
    : unitSize(unitSize),
      unitCount(unitCount > 0x10000 ? 0x10000 : unitCount),
      partReciprocal(~uint64_t(0) / partSize() + 1) {}

_MemoryBlock::_MemoryBlock(WORD unitSize, DWORD unitCount, _MemoryNodeTable* table, BYTE poolIndex,
                           size_t alignment)
    : _MemoryBlock(unitSize, unitCount) {
    this->table = table;
    this->poolIndex = poolIndex;
    this->alignment = alignment;
    cacheCapacity = CacheCapacityFor(this->unitSize, this->unitCount);
    cacheKey = nextCacheKey.fetch_add(1, std::memory_order_relaxed);
}

_MemoryBlock::~_MemoryBlock() {
    if (cacheCapacity) {
        std::lock_guard<std::mutex> guard(_MemoryUnitCaches::Registry());
        _MemoryUnitCaches::Detach(this);
    }
    if (first) freeChain();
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

_MemoryBlock::_MemoryNode* _MemoryBlock::getLastNode() const {
    _MemoryNode* node = first;
    while (node && node->next) node = node->next;
    return node;
}

_MemoryBlock::_MemoryNode* _MemoryBlock::getPreviousNode(_MemoryNode* node) const {
    for (_MemoryNode* n = first; n; n = n->next) {
        if (n->next == node) return n;
    }
    return nullptr;
}

void _MemoryBlock::insert(_MemoryNode* node) {
    if (!node) return;
    node->next = nullptr;
    if (_MemoryNode* last = getLastNode()) {
        last->next = node;
    } else {
        setFirst(node);
    }
}

void _MemoryBlock::insertAfter(_MemoryNode* node, _MemoryNode* newNode) {
    if (!node || !newNode) return;
    newNode->next = node->next;
    node->next = newNode;
}

void _MemoryBlock::remove(_MemoryNode* node) {
    if (!node) return;
    if (node == first) {
        setFirst(node->next);
    } else if (_MemoryNode* previous = getPreviousNode(node)) {
        previous->next = node->next;
    } else {
        return;
    }
    node->next = nullptr;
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
    auto* node = static_cast<_MemoryNode*>(table ? NodeAllocateAligned(alignment, nodeSize())
                                                 : NodeAllocate(nodeSize()));
    if (!node) return nullptr;
    if (table && !table->insert(reinterpret_cast<uintptr_t>(node), poolIndex)) {
        NodeRelease(node);
        return nullptr;
    }
    node->next = nullptr;
    node->freeCount = unitCount;
    node->reserved = 0;
    fillStack(node);
    fillData(node);
    insert(node);
    return node;
}

void _MemoryBlock::destroyNode(_MemoryNode* node) {
    if (table) table->erase(reinterpret_cast<uintptr_t>(node));
    NodeRelease(node);
}

void* _MemoryBlock::createPointer(_MemoryNode* node, bool zeroFill) {
    --node->freeCount;
    WORD index = getStack(node)[node->freeCount];
    _MemoryPart* part = getPart(node, index);
    __atomic_store_n(&part->word, unitInUse, __ATOMIC_RELAXED);
    void* pointer = memoryPartToPointer(part);
    if (zeroFill) std::memset(pointer, 0, unitSize);
    Bump(allocationCount);
    return pointer;
}

bool _MemoryBlock::refill(_UnitCache* cache) {
    Lock lock(protect);
    if (!first && !createNode()) return false;
    DWORD units = std::min(cacheCapacity / 2, first->freeCount);
    // The top of the node's stack becomes the top of the cache, so units leave
    // in the order the node would hand them out.
    first->freeCount -= units;
    std::memcpy(cache->units + cache->count, getStack(first) + first->freeCount,
                units * sizeof(WORD));
    cache->count += units;
    return units != 0;
}

void _MemoryBlock::giveBack(_UnitCache* cache, DWORD units) {
    if (!first) return;
    // The oldest units go back; the recent ones stay on top of the cache.
    std::memcpy(getStack(first) + first->freeCount, cache->units, units * sizeof(WORD));
    first->freeCount += units;
    std::memmove(cache->units, cache->units + units, (cache->count - units) * sizeof(WORD));
    cache->count -= units;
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

inline bool _MemoryBlock::releaseToCache(_MemoryPart* part) {
    if (!cacheCapacity) return false;
    _MemoryNode* node = __atomic_load_n(&first, __ATOMIC_ACQUIRE);
    // The address is checked against the first node before its header is read;
    // the first node stays until the pool goes. Anything but a unit's own header
    // there is left to the locked path, which refuses it.
    size_t offset =
        reinterpret_cast<uintptr_t>(part) - reinterpret_cast<uintptr_t>(node) - headSize();
    size_t index = unitAt(offset);
    if (!node || index >= unitCount || index * partSize() != offset) return false;
    _UnitCache* cache = _MemoryUnitCaches::Find(cacheKey);
    if (!cache && !(cache = _MemoryUnitCaches::Attach(this))) return false;
    // Only the release that finds the unit out takes it back, whichever thread
    // or path it comes through.
    DWORD out = unitInUse;
    if (!__atomic_compare_exchange_n(&part->word, &out, 0, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_RELAXED)) {
        return true;
    }
    if (cache->count == cacheCapacity) giveBackHalf(cache);
    cache->units[cache->count++] = static_cast<WORD>(index);
    Bump(cache->unallocations);
    return true;
}

inline void* _MemoryBlock::take(bool zeroFill) {
    if (cacheCapacity) {
        _UnitCache* cache = _MemoryUnitCaches::Find(cacheKey);
        if (cache && cache->count) {
            _MemoryPart* part =
                getPart(__atomic_load_n(&first, __ATOMIC_RELAXED), cache->units[--cache->count]);
            __atomic_store_n(&part->word, unitInUse, __ATOMIC_RELAXED);
            void* pointer = memoryPartToPointer(part);
            if (zeroFill) std::memset(pointer, 0, unitSize);
            Bump(cache->allocations);
            return pointer;
        }
    }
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
    for (_MemoryNode* node = first; node; node = node->next) {
        if (!isFull(node)) return createPointer(node, zeroFill);
    }
    _MemoryNode* node = createNode();
    return node ? createPointer(node, zeroFill) : nullptr;
}

_MemoryBlock::_MemoryNode* _MemoryBlock::findNode(const _MemoryPart* part) const {
    auto address = reinterpret_cast<uintptr_t>(part);
    for (_MemoryNode* node = first; node; node = node->next) {
        uintptr_t begin = reinterpret_cast<uintptr_t>(node) + headSize();
        if (address >= begin && address < begin + dataSize()) {
            // Only a unit's own header counts; an address inside a unit is refused.
            return (address - begin) % partSize() == 0 ? node : nullptr;
        }
    }
    return nullptr;
}

void _MemoryBlock::destroyPart(_MemoryNode* node, _MemoryPart* part) {
    // A unit that is not out (released twice) is not pushed again, so it can
    // never be handed out twice.
    if (node->freeCount >= unitCount) return;
    DWORD out = unitInUse;
    if (!__atomic_compare_exchange_n(&part->word, &out, 0, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_RELAXED)) {
        return;
    }
    // The index comes from the address, not from the header, which the caller may
    // have overwritten.
    size_t index =
        (reinterpret_cast<BYTE*>(part) - reinterpret_cast<BYTE*>(node) - headSize()) / partSize();
    getStack(node)[node->freeCount] = static_cast<WORD>(index);
    ++node->freeCount;
    Bump(unallocationCount);
    if (isEmpty(node) && node != first) {
        remove(node);
        destroyNode(node);
    }
}

bool _MemoryBlock::unallocatePart(_MemoryPart* part) {
    if (!part) return false;
    if (releaseToCache(part)) return true;
    Lock lock(protect);
    _MemoryNode* node = findNode(part);
    if (!node) return false;
    destroyPart(node, part);
    return true;
}

bool _MemoryBlock::unallocateInNode(_MemoryPart* part, uintptr_t base) {
    Lock lock(protect);
    // The node may have gone back to the heap since the table was read.
    if (!table || table->find(base) != int(poolIndex)) return false;
    uintptr_t address = reinterpret_cast<uintptr_t>(part);
    uintptr_t begin = base + headSize();
    // The rest of the aligned span is not the node's: another block may lie there.
    if (address < begin || address >= begin + dataSize()) return false;
    // Only a unit's own header counts; an address inside a unit is refused.
    if ((address - begin) % partSize() == 0) {
        destroyPart(reinterpret_cast<_MemoryNode*>(base), part);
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
        largest =
            std::max(largest, _MemoryBlock::nodeSizeFor(WORD(1u << shift), capacity >> shift));
    }
    return PowerOfTwoAtLeast(largest);
}

}  // namespace

_MemoryManager::_MemoryManager(DWORD capacity)
    : nodeTable(new _MemoryNodeTable(NodeAlignment(capacity))),
      nodeAlignment(NodeAlignment(capacity)),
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
    for (size_t i = 0; i < 7; ++i) pools[i]->firstAddress = &firstNodes[i];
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
    // The first nodes, which hold most units, are known without the table.
    for (size_t i = 0; i < 7; ++i) {
        if (__atomic_load_n(&firstNodes[i], __ATOMIC_ACQUIRE) == base) {
            if (pools[i]->releaseToCache(part)) return;
            break;
        }
    }
    releaseLocked(part, base);
}

void _MemoryManager::releaseLocked(_MemoryBlock::_MemoryPart* part, uintptr_t base) {
    int pool = nodeTable->find(base);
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
