#include "Ardavel/Memory.h"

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

_MemoryBlock::_MemoryBlock(WORD unitSize, DWORD unitCount)
    : unitSize(unitSize), unitCount(unitCount > 0x10000 ? 0x10000 : unitCount) {
    InitializeCriticalSection(&protect);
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
    auto* node = static_cast<_MemoryNode*>(NodeAllocate(nodeSize()));
    if (!node) return nullptr;
    node->next = nullptr;
    node->freeCount = unitCount;
    node->reserved = 0;
    fillStack(node);
    fillData(node);
    insert(node);
    return node;
}

void _MemoryBlock::destroyNode(_MemoryNode* node) { NodeRelease(node); }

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

_MemoryManager::_MemoryManager(DWORD capacity)
    : memoryBlock16(new _MemoryBlock(16, capacity >> 4)),
      memoryBlock32(new _MemoryBlock(32, capacity >> 5)),
      memoryBlock64(new _MemoryBlock(64, capacity >> 6)),
      memoryBlock128(new _MemoryBlock(128, capacity >> 7)),
      memoryBlock256(new _MemoryBlock(256, capacity >> 8)),
      memoryBlock512(new _MemoryBlock(512, capacity >> 9)),
      memoryBlock1024(new _MemoryBlock(1024, capacity >> 10)),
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
    if (_MemoryBlock* pool = poolFor(byteCount)) return pool->allocate(zeroFill);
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
    // The pools are asked by address before the header is read: a unit released
    // twice may lie in a node that has since gone back to the heap.
    _MemoryBlock* pools[] = {memoryBlock16,  memoryBlock32,  memoryBlock64,  memoryBlock128,
                             memoryBlock256, memoryBlock512, memoryBlock1024};
    for (_MemoryBlock* pool : pools) {
        if (pool->unallocatePart(part)) return;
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
