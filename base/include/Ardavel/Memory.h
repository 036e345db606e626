// Ardavel's allocators: `_Memory` over the process heap, the pools of equal units
// `_MemoryBlock`, and `_MemoryManager`, which serves small blocks from seven pools
// and larger ones from the heap. The two library-wide allocators are made when the
// library starts (see Library.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "Ardavel/Object.h"
#include "win32/sync.h"

// Internal to the library: called directly, not through the symbol table.
#define ARDAVEL_LOCAL __attribute__((visibility("hidden")))

// Counts every allocation and release it makes on the process heap.
class ARDAVEL_API _Memory : public _Object {
public:
    _Memory();
    ~_Memory() override;
    // Copies the counters; the heap is the one process heap either way.
    _Memory(const _Memory& other);
    _Memory& operator=(const _Memory& other);

    // Null when the heap refuses; the allocation is counted either way.
    void* heapAllocate(size_t byteCount, bool zeroFill);
    // Memory whose address is a multiple of `alignment` (a power of two), given
    // back with `heapUnallocate`; counted as `heapAllocate` counts.
    void* heapAllocateAligned(size_t alignment, size_t byteCount);
    // A null pointer is not counted.
    void heapUnallocate(void* pointer);
    // Gives back a block from `heapAllocateAligned` of this alignment and size;
    // counted as `heapUnallocate` counts. The heap keeps such blocks for the next
    // aligned request of the same shape, so that pool nodes that come and go cost
    // no fresh pages: the first `keptBytes` as they are; beyond them, up to a few
    // hundred megabytes in all, the system may take their pages back when it
    // needs them. Blocks of 64 KB and more are pages of their own, apart from the
    // heap's small blocks.
    void heapUnallocateAligned(void* pointer, size_t alignment, size_t byteCount);
    // How many bytes of given-back aligned blocks are kept as they are, their pages
    // the process's own (16 MB unless set), as the C heap keeps freed memory up to
    // its trim threshold.
    void set_keptBytes(size_t bytes);
    size_t get_keptBytes() const;
    LONG heapAllocationCount() const { return __atomic_load_n(&allocationCount, __ATOMIC_RELAXED); }
    LONG heapUnallocationCount() const {
        return __atomic_load_n(&unallocationCount, __ATOMIC_RELAXED);
    }
    DWORD heapFree() const { return 0; }

    HANDLE get_heap() const { return heap; }
    LONG get_allocationCount() const { return heapAllocationCount(); }
    void set_allocationCount(LONG value) { allocationCount = value; }
    LONG get_unallocationCount() const { return heapUnallocationCount(); }
    void set_unallocationCount(LONG value) { unallocationCount = value; }

private:
    struct _Spares;

    HANDLE heap;
    LONG allocationCount = 0;
    LONG unallocationCount = 0;
    _Spares* spares;
};

class _MemoryNodeTable;
class _MemoryUnitCaches;

// One pool of units of one size, kept in a chain of large nodes. Each node holds
// a 16-byte head, the units (each behind an 8-byte part header) and a stack of the
// free units' indices, so a unit is found in constant time within a node.
//
// Every call takes constant time however many nodes the pool has: the nodes lie at
// multiples of a power of two at least their size, and a table by address (the
// manager's, or the pool's own) finds a unit's node and keeps each node's place in
// two lists, the chain (which links both ways there) and the nodes that have free
// units, from which an allocation takes the first node's units first.
//
// A manager's pool with enough units per node also keeps, for each thread that
// uses it, a cache of free units, so that most allocations and releases take no
// lock. The cache is filled from and given back to the nodes in batches, and
// emptied into them when its thread ends and when the pool is destroyed. A node
// other than the first goes back to the heap once all its units are back in it;
// when the only units of such a node still missing are in the releasing thread's
// cache, that cache gives them back at once, so a pool used by one thread gives
// its later nodes back exactly when their last unit is released. The pool's
// counters count the units handed to and taken back from callers, whichever way
// they went, and are exact when read; a node's free count does not include the
// units that wait in caches.
class ARDAVEL_API _MemoryBlock : public _Object {
public:
    // The header in front of every pointer that the pools and the manager's
    // large-block path hand out.
    struct _MemoryPart {
        WORD index;  // the unit's place in its node; 0 for a large block
        WORD unit;   // the pool's unit size, or 0xFFFF for a block straight from the heap
        DWORD word;  // a large block's requested size; 0 in a pool
    };
    static_assert(sizeof(_MemoryPart) == 8);

    // The head of a node; the units and the free stack follow it.
    struct _MemoryNode {
        _MemoryNode* next;
        DWORD freeCount;
        DWORD reserved;
    };
    static_assert(sizeof(_MemoryNode) == 16 || sizeof(void*) != 8);

    static constexpr WORD largeUnit = 0xFFFF;

    // A unit count of 0 makes a pool that hands nothing out; more than 65536 units
    // (the reach of a 16-bit index) are cut to 65536.
    _MemoryBlock(WORD unitSize, DWORD unitCount);
    // A pool of a manager: its nodes lie at multiples of `alignment` and are
    // entered in the manager's node table under `poolIndex`, so that a release
    // finds its pool and node from the address alone. (A pool of its own keeps
    // a table of its own.)
    _MemoryBlock(WORD unitSize, DWORD unitCount, _MemoryNodeTable* table, BYTE poolIndex,
                 size_t alignment);
    ~_MemoryBlock() override;
    // Copying would share the nodes.
    _MemoryBlock(const _MemoryBlock&) = delete;
    _MemoryBlock& operator=(const _MemoryBlock&) = delete;

    // One unit, or null when no node can be had.
    void* allocate(bool zeroFill);
    void unallocate(void* pointer);
    // Gives back the unit with this header. A header that no node of this pool
    // holds, or a unit that is not out, is ignored. True when the header lies in
    // one of this pool's nodes (whether or not the unit was out).
    bool unallocatePart(_MemoryPart* part);
    // As `unallocatePart`, for a header whose address rounds down to `base`, which
    // the node table gave for this pool: checked again under the pool's lock.
    bool unallocateInNode(_MemoryPart* part, uintptr_t base);
    void traceConsole() const;
    // Gives the calling thread's cached units back to the first node.
    void flushThreadCache();
    // How many free units one thread may keep; 0 when the pool keeps no caches.
    DWORD get_cacheCapacity() const { return cacheCapacity; }
    // The size of a node of a pool with these units.
    static size_t nodeSizeFor(WORD unitSize, DWORD unitCount);

    static void* memoryPartToPointer(_MemoryPart* part) {
        return reinterpret_cast<BYTE*>(part) + sizeof(_MemoryPart);
    }
    static _MemoryPart* pointerToMemoryPart(void* pointer) {
        return reinterpret_cast<_MemoryPart*>(static_cast<BYTE*>(pointer) - sizeof(_MemoryPart));
    }

    DWORD get_allocationCount() const;
    DWORD get_unallocationCount() const;
    WORD get_unitSize() const { return unitSize; }
    DWORD get_unitCount() const { return unitCount; }
    _MemoryNode* get_first() const { return first; }

protected:
    size_t headSize() const { return sizeof(_MemoryNode); }
    size_t partSize() const { return size_t(unitSize) + sizeof(_MemoryPart); }
    size_t dataSize() const { return size_t(unitCount) * partSize(); }
    size_t stackSize() const { return 2 * size_t(unitCount); }
    size_t nodeSize() const { return headSize() + dataSize() + stackSize(); }
    // The node's heap block: the node and, after it, whether each unit is out.
    size_t blockSize() const { return nodeSize() + unitCount; }
    _MemoryPart* getPart(_MemoryNode* node, DWORD index) const {
        return reinterpret_cast<_MemoryPart*>(reinterpret_cast<BYTE*>(node) + headSize() +
                                              size_t(index) * partSize());
    }
    WORD* getStack(_MemoryNode* node) const {
        return reinterpret_cast<WORD*>(reinterpret_cast<BYTE*>(node) + headSize() + dataSize());
    }

    _MemoryNode* getFirstNode() const { return first; }
    _MemoryNode* getLastNode() const;
    _MemoryNode* getPreviousNode(_MemoryNode* node) const;
    void insert(_MemoryNode* node);
    void insertAfter(_MemoryNode* node, _MemoryNode* newNode);
    void remove(_MemoryNode* node);
    bool isFull(const _MemoryNode* node) const { return node->freeCount == 0; }
    bool isEmpty(const _MemoryNode* node) const { return node->freeCount == unitCount; }
    _MemoryNode* createNode();
    void destroyNode(_MemoryNode* node);
    void fillData(_MemoryNode* node);
    void fillStack(_MemoryNode* node);
    void* createPointer(_MemoryNode* node, bool zeroFill);
    void destroyPart(_MemoryNode* node, _MemoryPart* part);
    void freeChain();
    // The node whose data area holds the header at a unit boundary, or null.
    _MemoryNode* findNode(const _MemoryPart* part) const;

private:
    friend class _MemoryUnitCaches;
    friend class _MemoryManager;
    struct _UnitCache;
    struct _HeldNode;

    // The release path without a lock, for a header in the node at `base`: the
    // first node, or a later one of which the thread's cache holds units (which
    // keeps it alive). False when the locked path must decide.
    ARDAVEL_LOCAL bool releaseToCache(_MemoryPart* part, uintptr_t base);
    // The manager's fast paths: a unit from the thread's cache, or one of a node
    // that the cache counts (the first node, or a later node it holds units of)
    // into it, when neither needs anything else; null or false otherwise, before
    // anything changed.
    // Both read only the cache: the pool with key `key`'s, and the one given.
    ARDAVEL_LOCAL static void* takeCached(uint64_t key, bool zeroFill);
    ARDAVEL_LOCAL static bool releaseHeld(_UnitCache* cache, _MemoryPart* part, uintptr_t base,
                                          uintptr_t tag);
    // The later node of tag `tag` in the cache back to the heap if every unit of
    // it is back.
    ARDAVEL_LOCAL __attribute__((noinline)) void giveBackIfFree(_UnitCache* cache, uintptr_t tag);
    // `allocate` itself, which the manager calls directly.
    ARDAVEL_LOCAL void* take(bool zeroFill);
    ARDAVEL_LOCAL void* takeLocked(bool zeroFill);
    // Attaches the thread's cache or fills it, else takes the lock.
    ARDAVEL_LOCAL __attribute__((noinline)) void* takeSlow(bool zeroFill);
    ARDAVEL_LOCAL __attribute__((noinline)) void giveBackHalf(_UnitCache* cache);
    // Under `protect`: units of the nodes into the cache.
    ARDAVEL_LOCAL bool refill(_UnitCache* cache);
    // `first` changes only under `protect`, and is also published where the
    // manager's release path looks for it.
    ARDAVEL_LOCAL void setFirst(_MemoryNode* node);
    // The unit whose header lies at this offset into a node's data area, or a
    // number no smaller than `unitCount` when no unit's header lies there: the
    // offset times the inverse of the part size's odd factor, turned right by its
    // power of two, is the quotient of an exact division and huge otherwise.
    size_t unitAt(size_t offset) const { return unitAt(offset, partInverse, partShift); }
    // The same from a copy of the pool's `partInverse` and `partShift`.
    static size_t unitAt(size_t offset, uint64_t inverse, unsigned shift) {
        const uint64_t q = uint64_t(offset) * inverse;
        return size_t((q >> shift) | (q << ((64 - shift) & 63)));
    }
    // For a manager's pool: a unit's index in the node at `base`, whether each unit
    // of that node is out, and the cache's slot for a later node.
    size_t indexOf(const _MemoryPart* part, uintptr_t base) const {
        return unitAt(reinterpret_cast<uintptr_t>(part) - base - headSize());
    }
    BYTE* statesOf(uintptr_t base) const { return reinterpret_cast<BYTE*>(base + statesOffset); }
    size_t heldPlace(uintptr_t base) const;
    // Under `protect`: the oldest `units` of the cache back to their nodes, and
    // the later nodes that are then wholly free back to the heap.
    ARDAVEL_LOCAL void giveBack(_UnitCache* cache, DWORD units);
    // Under `protect`: every unit of the later node of tag `tag` in the cache back
    // to it, and the node to the heap when that leaves it wholly free.
    ARDAVEL_LOCAL void giveBackNode(_UnitCache* cache, uintptr_t tag);
    // Under `protect`: the tag of this later node in the cache, its slot now
    // counting it, or 0 when the slot counts another node.
    ARDAVEL_LOCAL uintptr_t holdSlot(_UnitCache* cache, _MemoryNode* node);
    // The cache's slot 0 for the first node, which the caller knows.
    ARDAVEL_LOCAL void holdFirst(_UnitCache* cache);
    // Under `protect`: a released unit of a later node into the caller's cache
    // instead of the node, so that the node's next releases need no lock.
    ARDAVEL_LOCAL bool keepInCache(_MemoryNode* node, _MemoryPart* part);
    // Under `protect`: the node's free count, which also moves the node into or
    // out of the list of nodes with free units.
    ARDAVEL_LOCAL void changeFree(_MemoryNode* node, DWORD freeCount);
    ARDAVEL_LOCAL void unlinkOpen(_MemoryNode* node);
    // Under `protect`: the node that the next unit comes from, or null when every
    // node is full.
    ARDAVEL_LOCAL _MemoryNode* openNode() const;
    // The node of this pool at `base`, or null.
    ARDAVEL_LOCAL _MemoryNode* nodeAt(uintptr_t base) const;

    DWORD allocationCount = 0;
    _MemoryNode* first = nullptr;
    DWORD unallocationCount = 0;
    WORD unitSize;
    DWORD unitCount;
    // Guards the chain; never held while waiting for anything but the heap.
    // On a line of its own: the fast paths read the fields around it.
    alignas(64) mutable std::mutex protect;
    // The manager's table, or the pool's own (made with its first node).
    _MemoryNodeTable* table = nullptr;
    _MemoryNodeTable* ownTable = nullptr;
    BYTE poolIndex = 0;
    size_t alignment = 0;
    // Under `protect`: the end of the chain, and the latest node to have free
    // units again, the head of their list.
    _MemoryNode* last = nullptr;
    _MemoryNode* openNodes = nullptr;
    // The fields of the fast paths start the next line, away from the lock's.
    alignas(64) DWORD cacheCapacity = 0;
    // The manager's copy of `first`, or null.
    uintptr_t* firstAddress = nullptr;
    // The power of two of `alignment`.
    unsigned alignmentBits;
    // partSize() is 2^partShift times an odd number, whose inverse modulo 2^64
    // is partInverse.
    unsigned partShift;
    uint64_t partInverse;
    // Where the bytes that tell whether each unit is out begin, after the node.
    size_t statesOffset;
    // Names this pool's caches in every thread; never reused, unlike an address.
    uint64_t cacheKey = 0;
    // The threads' caches of this pool and the counts of caches whose threads
    // ended, under the caches' registry lock.
    _UnitCache* caches = nullptr;
    DWORD retiredAllocations = 0;
    DWORD retiredUnallocations = 0;
};

// Small blocks (up to 1024 bytes) from seven pools, larger ones from the heap.
class ARDAVEL_API _MemoryManager : public _Object {
public:
    static constexpr DWORD defaultCapacity = 0x40000;
    static constexpr DWORD largestUnit = 1024;

    _MemoryManager();
    explicit _MemoryManager(DWORD capacity);
    ~_MemoryManager() override;
    _MemoryManager(const _MemoryManager&) = delete;
    _MemoryManager& operator=(const _MemoryManager&) = delete;

    // Null when no memory can be had.
    void* fastAllocate(size_t byteCount, bool zeroFill);
    // A pointer that this manager did not hand out, or gave back already, is ignored.
    // The pool and node are found from the address, whatever the number of nodes.
    void fastUnallocate(void* pointer);
    void* heapAllocate(size_t byteCount, bool zeroFill) {
        return memoryAllocator.heapAllocate(byteCount, zeroFill);
    }
    void heapUnallocate(void* pointer) { memoryAllocator.heapUnallocate(pointer); }
    DWORD heapFree() const { return 0; }
    void traceConsole() const;

    const _Memory& get_memoryAllocator() const { return memoryAllocator; }
    _MemoryBlock* get_memoryBlock16() const { return memoryBlock16; }
    _MemoryBlock* get_memoryBlock32() const { return memoryBlock32; }
    _MemoryBlock* get_memoryBlock64() const { return memoryBlock64; }
    _MemoryBlock* get_memoryBlock128() const { return memoryBlock128; }
    _MemoryBlock* get_memoryBlock256() const { return memoryBlock256; }
    _MemoryBlock* get_memoryBlock512() const { return memoryBlock512; }
    _MemoryBlock* get_memoryBlock1024() const { return memoryBlock1024; }

private:
    struct _LargeBlocks;

    // Everything but a thread's cache, out of the way of the fast paths.
    ARDAVEL_LOCAL __attribute__((noinline)) void* allocateSlow(size_t byteCount, bool zeroFill);
    ARDAVEL_LOCAL __attribute__((noinline)) void releaseSlow(_MemoryBlock::_MemoryPart* part,
                                                             uintptr_t base);
    // The paths that take a lock, out of the way of the pools' own.
    ARDAVEL_LOCAL __attribute__((noinline)) void* allocateLarge(size_t byteCount, bool zeroFill);
    ARDAVEL_LOCAL __attribute__((noinline)) void releaseLocked(_MemoryBlock::_MemoryPart* part,
                                                               uintptr_t base);

    // Every node of the seven pools, by address; made before the pools.
    _MemoryNodeTable* nodeTable;
    size_t nodeAlignment;
    unsigned nodeShift;  // its power of two
    _Memory memoryAllocator;
    _MemoryBlock* memoryBlock16;
    _MemoryBlock* memoryBlock32;
    _MemoryBlock* memoryBlock64;
    _MemoryBlock* memoryBlock128;
    _MemoryBlock* memoryBlock256;
    _MemoryBlock* memoryBlock512;
    _MemoryBlock* memoryBlock1024;
    // The seven pools from 16 to 1024, and the addresses of their first nodes
    // side by side, for the release path.
    _MemoryBlock* pools[7];
    uintptr_t firstNodes[7] = {};
    // The pools' cache keys, for the allocation path.
    uint64_t cacheKeys[7] = {};
    // The large blocks that are out, so that a release is checked before any
    // header is read.
    _LargeBlocks* largeBlocks;
};

// The library-wide allocators, made at start-up and destroyed at unload.
extern ARDAVEL_API _Memory* globalProcessMemory;
extern ARDAVEL_API _MemoryManager* globalMemoryManager;
