// Pools and the manager with many nodes: every allocation and release finds its
// node from the pool's lists or from the address, however many nodes there are,
// and the chain, the counters and the nodes given back stay as with a few.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "Ardavel/Ardavel.h"

namespace {

using Part = _MemoryBlock::_MemoryPart;
using Node = _MemoryBlock::_MemoryNode;

Part* HeaderOf(void* p) { return _MemoryBlock::pointerToMemoryPart(p); }

std::vector<Node*> Chain(const _MemoryBlock& pool) {
    std::vector<Node*> nodes;
    for (Node* node = pool.get_first(); node; node = node->next) nodes.push_back(node);
    return nodes;
}

enum class Order { forward, backward, shuffled, interleaved };

// The order in which `count` blocks are released.
std::vector<size_t> ReleaseOrder(size_t count, Order order) {
    std::vector<size_t> indices(count);
    std::iota(indices.begin(), indices.end(), size_t(0));
    if (order == Order::backward) std::reverse(indices.begin(), indices.end());
    if (order == Order::shuffled) std::shuffle(indices.begin(), indices.end(), std::mt19937(7));
    if (order == Order::interleaved) {  // every other block, then the rest
        std::stable_partition(indices.begin(), indices.end(), [](size_t i) { return i % 2 == 0; });
    }
    return indices;
}

_MemoryBlock* PoolOf(const _MemoryManager& manager, WORD unit) {
    _MemoryBlock* pools[] = {manager.get_memoryBlock16(),  manager.get_memoryBlock32(),
                             manager.get_memoryBlock64(),  manager.get_memoryBlock128(),
                             manager.get_memoryBlock256(), manager.get_memoryBlock512(),
                             manager.get_memoryBlock1024()};
    return pools[__builtin_ctz(unit) - 4];
}

// Writes the block's number into its first and last 8 bytes.
void Mark(void* block, WORD unit, size_t number) {
    std::memcpy(block, &number, sizeof number);
    std::memcpy(static_cast<BYTE*>(block) + unit - sizeof number, &number, sizeof number);
}

// Blocks from `unit`'s pool, each on an 8-byte boundary behind a header that
// names its pool, and each still holding its own number at both ends, which a
// block handed out twice, or overlapping another, would not.
void ExpectPoolBlocks(const std::vector<void*>& blocks, WORD unit) {
    size_t foreign = 0, misaligned = 0, overwritten = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        Part* part = HeaderOf(blocks[i]);
        if (part->unit != unit || part->word != 0) ++foreign;
        if (reinterpret_cast<uintptr_t>(blocks[i]) % 8 != 0) ++misaligned;
        size_t head = 0, tail = 0;
        std::memcpy(&head, blocks[i], sizeof head);
        std::memcpy(&tail, static_cast<BYTE*>(blocks[i]) + unit - sizeof tail, sizeof tail);
        if (head != i || tail != i) ++overwritten;
    }
    EXPECT_EQ(foreign, 0u) << unit;
    EXPECT_EQ(misaligned, 0u) << unit;
    EXPECT_EQ(overwritten, 0u) << unit;
}

// A million blocks of each pooled size live at once, then released in one of
// several orders: every block comes from its pool (none falls back to the heap
// however many nodes the pool has), and once all are back the counters agree,
// every later node has gone back and the first node has all its units again.
TEST(MemoryScaleTest, MillionLiveBlocksOfEachPooledSize) {
    _MemoryManager manager;
    constexpr size_t live = 1000000;
    const Order orders[] = {Order::forward, Order::backward, Order::shuffled, Order::interleaved};
    std::vector<void*> blocks(live);
    size_t round = 0;
    for (WORD unit = 16; unit <= 1024; unit = WORD(unit * 2), ++round) {
        _MemoryBlock& pool = *PoolOf(manager, unit);
        for (size_t i = 0; i < live; ++i) {
            // Any size that the pool serves, down to one byte more than the pool below.
            blocks[i] = manager.fastAllocate(unit / 2 + 1 + i % (unit / 2), false);
            ASSERT_NE(blocks[i], nullptr) << unit << " " << i;
            Mark(blocks[i], unit, i);
        }
        ExpectPoolBlocks(blocks, unit);
        EXPECT_GE(Chain(pool).size(), live / pool.get_unitCount()) << unit;
        EXPECT_EQ(pool.get_allocationCount(), DWORD(live)) << unit;

        for (size_t i : ReleaseOrder(live, orders[round % 4])) manager.fastUnallocate(blocks[i]);
        EXPECT_EQ(pool.get_unallocationCount(), DWORD(live)) << unit;
        EXPECT_EQ(Chain(pool).size(), 1u) << unit;
        pool.flushThreadCache();
        EXPECT_EQ(pool.get_first()->freeCount, pool.get_unitCount()) << unit;
    }
    EXPECT_EQ(manager.get_memoryAllocator().heapAllocationCount(), 0);
}

// Far more nodes than units per node, and a pool of one unit per node, which
// keeps no caches and goes through its lists under its lock every time.
TEST(MemoryScaleTest, ThousandsOfSmallNodesComeAndGo) {
    _MemoryManager manager(0x400);  // 64 16-byte units per node, one 1024-byte unit
    struct Case {
        WORD unit;
        size_t live;
    };
    for (const Case& c : {Case{16, 300000}, Case{1024, 20000}}) {
        _MemoryBlock& pool = *PoolOf(manager, c.unit);
        std::vector<void*> blocks(c.live);
        for (size_t i = 0; i < c.live; ++i) {
            blocks[i] = manager.fastAllocate(c.unit, false);
            Mark(blocks[i], c.unit, i);
        }
        ExpectPoolBlocks(blocks, c.unit);
        EXPECT_EQ(Chain(pool).size(), (c.live + pool.get_unitCount() - 1) / pool.get_unitCount());
        // Half of them back, in no order, and as many again: the free units of
        // the nodes that remain are used before any node is made.
        std::vector<size_t> order = ReleaseOrder(c.live, Order::shuffled);
        for (size_t i = 0; i < c.live / 2; ++i) manager.fastUnallocate(blocks[order[i]]);
        pool.flushThreadCache();
        size_t nodes = Chain(pool).size();
        for (size_t i = 0; i < c.live / 2; ++i) {
            blocks[order[i]] = manager.fastAllocate(c.unit, false);
            Mark(blocks[order[i]], c.unit, order[i]);
        }
        pool.flushThreadCache();
        EXPECT_LE(Chain(pool).size(), nodes + c.live / 2 / pool.get_unitCount() + 1) << c.unit;
        ExpectPoolBlocks(blocks, c.unit);
        for (size_t i : order) manager.fastUnallocate(blocks[i]);
        EXPECT_EQ(Chain(pool).size(), 1u) << c.unit;
        EXPECT_EQ(pool.get_unallocationCount(), pool.get_allocationCount()) << c.unit;
    }
    EXPECT_EQ(manager.get_memoryAllocator().heapAllocationCount(), 0);
}

// The chain's own operations, as a derived pool sees them.
class ChainProbe : public _MemoryBlock {
public:
    using _MemoryBlock::_MemoryBlock;
    using _MemoryBlock::getLastNode;
    using _MemoryBlock::getPreviousNode;
};

TEST(MemoryScaleTest, ChainLinksBothWaysAsNodesComeAndGo) {
    ChainProbe pool(16, 2);
    std::vector<void*> units;
    for (int i = 0; i < 10; ++i) units.push_back(pool.allocate(false));
    std::vector<Node*> nodes = Chain(pool);
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_EQ(pool.getLastNode(), nodes[4]);
    EXPECT_EQ(pool.getPreviousNode(nodes[0]), nullptr);
    EXPECT_EQ(pool.getPreviousNode(nodes[3]), nodes[2]);

    // A middle node and the last one go back once both their units are back.
    for (int i : {4, 5, 8, 9}) pool.unallocate(units[size_t(i)]);
    EXPECT_EQ(Chain(pool), (std::vector<Node*>{nodes[0], nodes[1], nodes[3]}));
    EXPECT_EQ(pool.getPreviousNode(nodes[3]), nodes[1]);
    EXPECT_EQ(pool.getLastNode(), nodes[3]);
    BYTE foreign[64] = {};
    EXPECT_EQ(pool.getPreviousNode(reinterpret_cast<Node*>(foreign)), nullptr);

    // Every node is full: a new one goes at the end.
    void* fresh = pool.allocate(false);
    std::vector<Node*> now = Chain(pool);
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(pool.getLastNode(), now[3]);
    EXPECT_EQ(pool.getPreviousNode(now[3]), nodes[3]);
    EXPECT_EQ(HeaderOf(fresh)->index, 0);

    // A unit back in an earlier node is handed out before the new node's last.
    pool.unallocate(units[2]);
    EXPECT_EQ(pool.allocate(false), units[2]);
    EXPECT_EQ(Chain(pool).size(), 4u);
    for (int i : {0, 1, 2, 3, 6, 7}) pool.unallocate(units[size_t(i)]);
    pool.unallocate(fresh);
    EXPECT_EQ(Chain(pool), std::vector<Node*>{nodes[0]});
    EXPECT_EQ(pool.getLastNode(), nodes[0]);
    EXPECT_EQ(pool.get_allocationCount(), pool.get_unallocationCount());
}

// Large aligned blocks are pages of their own, kept by shape when given back.
TEST(MemoryScaleTest, ProcessMemoryKeepsLargeAlignedBlocksByShape) {
    _Memory memory;
    constexpr size_t alignment = 0x80000;
    void* big = memory.heapAllocateAligned(alignment, 426000);
    void* small = memory.heapAllocateAligned(alignment, 264720);
    for (void* p : {big, small}) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
    }
    std::memset(big, 0xA5, 426000);
    std::memset(small, 0x5A, 264720);
    memory.heapUnallocateAligned(big, alignment, 426000);
    memory.heapUnallocateAligned(small, alignment, 264720);
    EXPECT_EQ(memory.heapAllocateAligned(alignment, 426000), big);
    EXPECT_EQ(memory.heapAllocateAligned(alignment, 264720), small);
    memory.heapUnallocateAligned(small, alignment, 264720);
    memory.heapUnallocateAligned(big, alignment, 426000);
    EXPECT_EQ(memory.heapAllocationCount(), 4);
    EXPECT_EQ(memory.heapUnallocationCount(), 4);
}

}  // namespace
