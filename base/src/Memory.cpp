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

class Lock {
public:
    explicit Lock(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
    ~Lock() { LeaveCriticalSection(&cs_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CRITICAL_SECTION& cs_;
};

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

size_t _MemoryBlock::nodeSizeFor(WORD unitSize, DWORD unitCount) {
    size_t count = unitCount > 0x10000 ? 0x10000 : unitCount;
    return sizeof(_MemoryNode) + count * (size_t(unitSize) + sizeof(_MemoryPart)) + 2 * count;
}

_MemoryBlock::_MemoryBlock(WORD unitSize, DWORD unitCount)
    : unitSize(unitSize), unitCount(unitCount > 0x10000 ? 0x10000 : unitCount) {
    InitializeCriticalSection(&protect);
}

_MemoryBlock::_MemoryBlock(WORD unitSize, DWORD unitCount, _MemoryNodeTable* table, BYTE poolIndex,
                           size_t alignment)
    : _MemoryBlock(unitSize, unitCount) {
    this->table = table;
    this->poolIndex = poolIndex;
    this->alignment = alignment;
}

_MemoryBlock::~_MemoryBlock() {
    if (first) freeChain();
    DeleteCriticalSection(&protect);
}

_MemoryBlock::_MemoryPart* _MemoryBlock::getPart(_MemoryNode* node, DWORD index) const {
    return reinterpret_cast<_MemoryPart*>(reinterpret_cast<BYTE*>(node) + headSize() +
                                          size_t(index) * partSize());
}

WORD* _MemoryBlock::getStack(_MemoryNode* node) const {
    return reinterpret_cast<WORD*>(reinterpret_cast<BYTE*>(node) + headSize() + dataSize());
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
        first = node;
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
        first = node->next;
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
    part->word = unitInUse;
    void* pointer = memoryPartToPointer(part);
    if (zeroFill) std::memset(pointer, 0, unitSize);
    ++allocationCount;
    return pointer;
}

void* _MemoryBlock::allocate(bool zeroFill) {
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
    if (node->freeCount >= unitCount || part->word != unitInUse) return;
    part->word = 0;
    // The index comes from the address, not from the header, which the caller may
    // have overwritten.
    size_t index =
        (reinterpret_cast<BYTE*>(part) - reinterpret_cast<BYTE*>(node) - headSize()) / partSize();
    getStack(node)[node->freeCount] = static_cast<WORD>(index);
    ++node->freeCount;
    ++unallocationCount;
    if (isEmpty(node) && node != first) {
        remove(node);
        destroyNode(node);
    }
}

bool _MemoryBlock::unallocatePart(_MemoryPart* part) {
    if (!part) return false;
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
        first = next;
    }
}

void _MemoryBlock::traceConsole() const {
    char line[100];
    _snprintf(line, sizeof line - 1, "unitSize:%d [allocCount:%d, unallocCount:%d]\r\n",
              int(unitSize), int(allocationCount), int(unallocationCount));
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
      largeBlocks(new _LargeBlocks) {}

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

_MemoryBlock* _MemoryManager::poolFor(size_t byteCount) const {
    if (byteCount <= 16) return memoryBlock16;
    if (byteCount <= 32) return memoryBlock32;
    if (byteCount <= 64) return memoryBlock64;
    if (byteCount <= 128) return memoryBlock128;
    if (byteCount <= 256) return memoryBlock256;
    if (byteCount <= 512) return memoryBlock512;
    if (byteCount <= 1024) return memoryBlock1024;
    return nullptr;
}

void* _MemoryManager::fastAllocate(size_t byteCount, bool zeroFill) {
    if (_MemoryBlock* pool = poolFor(byteCount)) {
        if (void* unit = pool->allocate(zeroFill)) return unit;
        // A pool without units hands nothing out; a pool that cannot add a node
        // leaves the request to the heap.
        if (pool->get_unitCount() == 0) return nullptr;
    }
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
    int pool = nodeTable->find(base);
    if (pool >= 0) {
        _MemoryBlock* pools[] = {memoryBlock16,  memoryBlock32,  memoryBlock64,  memoryBlock128,
                                 memoryBlock256, memoryBlock512, memoryBlock1024};
        if (pools[pool]->unallocateInNode(part, base)) return;
    }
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
