// Pools, the memory manager and the library's start-up and unload traces.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Ardavel/Ardavel.h"
#include "machine/DebugSink.h"
#include "win32/errors.h"
#include "win32/module.h"

namespace {

using Part = _MemoryBlock::_MemoryPart;

// Steps back from a pointer handed to the caller to the bookkeeping kept in front of it. The tests
// read index, unit and word from there, so p must be a block that is still out.
Part* HeaderOf(void* p) { return _MemoryBlock::pointerToMemoryPart(p); }

// Walks the list without taking any lock, so call it only while no other thread is allocating from
// or releasing to the pool.
DWORD NodeCount(const _MemoryBlock& pool) {
    DWORD n = 0;
    for (auto* node = pool.get_first(); node; node = node->next) ++n;
    return n;
}

// Returns the blocks in the order they were handed out. The caller owns them and has to release
// them.
std::vector<void*> Take16(_MemoryManager& manager, int count) {
    std::vector<void*> blocks;
    for (int i = 0; i < count; ++i) blocks.push_back(manager.fastAllocate(16, false));
    return blocks;
}

// Takes `count` 16-byte units, failing at the first one handed out twice, and gives
// them back.
void ExpectEach16HandedOutOnce(_MemoryManager& manager, int count) {
    std::set<void*> handed;
    for (int i = 0; i < count; ++i) {
        // A false second means the address is already in the set, so the unit went out twice.
        // ASSERT_TRUE returns from this helper only: the calling test goes on, and the units taken
        // so far are not given back.
        ASSERT_TRUE(handed.insert(manager.fastAllocate(16, false)).second) << i;
    }
    for (void* p : handed) manager.fastUnallocate(p);
}

// A request for 0 bytes still yields a block and counts like any other, while releasing null
// counts nothing. That gives 2 allocations and 2 releases from three release calls.
TEST(MemoryTest, ProcessMemoryCountsEveryAllocationAndRelease) {
    _Memory memory;
    void* a = memory.heapAllocate(10, true);
    void* b = memory.heapAllocate(0, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::count(static_cast<BYTE*>(a), static_cast<BYTE*>(a) + 10, 0), 10);
    memory.heapUnallocate(a);
    memory.heapUnallocate(b);
    memory.heapUnallocate(nullptr);
    EXPECT_EQ(memory.heapAllocationCount(), 2);
    EXPECT_EQ(memory.heapUnallocationCount(), 2);
    EXPECT_EQ(memory.heapFree(), 0u);
}

// Released aligned blocks are kept and matched by alignment and size together. The size has to
// match as asked: 5000 and 6000 both need two 4096-byte pages, yet the 6000-byte request must not
// take the waiting 5000-byte block.
TEST(MemoryTest, ProcessMemoryReusesAlignedBlocksOfTheSameShape) {
    _Memory memory;
    void* a = memory.heapAllocateAligned(0x1000, 5000);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 0x1000, 0u);
    memory.heapUnallocateAligned(a, 0x1000, 5000);
    void* other = memory.heapAllocateAligned(0x1000, 6000);
    // Gets the first block back, which also shows that the 6000-byte request above left it alone.
    // A reused block counts as an allocation, hence 3 in total, and the null release below is not
    // counted.
    EXPECT_EQ(memory.heapAllocateAligned(0x1000, 5000), a);
    memory.heapUnallocateAligned(other, 0x1000, 6000);
    memory.heapUnallocateAligned(a, 0x1000, 5000);
    memory.heapUnallocateAligned(nullptr, 0x1000, 5000);
    EXPECT_EQ(memory.heapAllocationCount(), 3);
    EXPECT_EQ(memory.heapUnallocationCount(), 3);
}

// Units of a new node go out by rising index, and a released unit goes on top, so the next request
// gets it first.
TEST(MemoryTest, FreshPoolHandsOutUnitsInOrderAndReusesTheLastReleased) {
    _MemoryBlock pool(32, 8);
    void* units[4];
    for (DWORD i = 0; i < 4; ++i) {
        units[i] = pool.allocate(true);
        ASSERT_NE(units[i], nullptr);
        EXPECT_EQ(HeaderOf(units[i])->index, i);
        EXPECT_EQ(HeaderOf(units[i])->unit, 32);
    }
    // The distance between neighbours is 40 for a 32-byte unit: the payload plus 8 bytes of
    // bookkeeping per unit.
    EXPECT_EQ(static_cast<BYTE*>(units[1]) - static_cast<BYTE*>(units[0]), 40);
    pool.unallocate(units[1]);
    EXPECT_EQ(pool.allocate(false), units[1]);
    // Four allocations from the loop plus the one that took unit 1 again. The counters count
    // operations, not units in use.
    EXPECT_EQ(pool.get_allocationCount(), 5u);
    EXPECT_EQ(pool.get_unallocationCount(), 1u);
    for (void* p : units) pool.unallocate(p);
}

// With 4 units per node, the fifth allocation has to open a second node, where the index starts
// again from 0.
TEST(MemoryTest, SecondNodeComesWhenTheFirstIsFullAndGoesWhenItEmpties) {
    _MemoryBlock pool(16, 4);
    std::vector<void*> first, second;
    for (int i = 0; i < 4; ++i) first.push_back(pool.allocate(false));
    EXPECT_EQ(NodeCount(pool), 1u);
    for (int i = 0; i < 4; ++i) second.push_back(pool.allocate(false));
    EXPECT_EQ(NodeCount(pool), 2u);
    EXPECT_EQ(HeaderOf(second[0])->index, 0);

    // A pool built on its own takes its nodes from the process-wide memory, whose counter other
    // code moves too, so only the difference is compared. Four unit releases must cause exactly
    // one heap release, that of the node.
    LONG releasesBefore = globalProcessMemory->heapUnallocationCount();
    for (void* p : second) pool.unallocate(p);
    EXPECT_EQ(NodeCount(pool), 1u);
    EXPECT_EQ(globalProcessMemory->heapUnallocationCount(), releasesBefore + 1);

    for (void* p : first) pool.unallocate(p);
    EXPECT_EQ(NodeCount(pool), 1u) << "the first node stays while the pool lives";
}

// The second release of a must neither count nor put the unit on the free list again. Otherwise c
// and d would both be a, and two callers would share one unit.
TEST(MemoryTest, UnitReleasedTwiceIsHandedOutOnce) {
    _MemoryBlock pool(64, 4);
    void* a = pool.allocate(false);
    void* b = pool.allocate(false);
    pool.unallocate(a);
    pool.unallocate(a);
    EXPECT_EQ(pool.get_unallocationCount(), 1u);
    void* c = pool.allocate(false);
    void* d = pool.allocate(false);
    EXPECT_EQ(c, a);
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
    for (void* p : {b, c, d}) pool.unallocate(p);
}

TEST(MemoryTest, ForeignAndInteriorPointersAreIgnored) {
    _MemoryBlock pool(16, 4);
    void* a = pool.allocate(false);
    BYTE outside[64] = {};
    // The offset of 8 keeps the place where a unit's header would be inside the array, so the pool
    // may look there without reading outside it.
    pool.unallocate(outside + 8);
    // Lies inside a live unit but is not its start. Accepting it would treat payload bytes as a
    // header.
    pool.unallocate(static_cast<BYTE*>(a) + 4);
    pool.unallocate(nullptr);
    EXPECT_EQ(pool.get_unallocationCount(), 0u);
    // A pool with 0 units per node can never serve a request, and answers null.
    _MemoryBlock none(16, 0);
    EXPECT_EQ(none.allocate(false), nullptr);
    pool.unallocate(a);
}

// A request size and the unit size of the pool expected to serve it.
struct SizeCase {
    size_t bytes;
    WORD unit;
};

// The cases sit on both sides of each boundary: 16 bytes still fit the 16-byte pool, 17 go to the
// 32-byte one, and so on up to 1024. A request for 0 bytes is served like one for 1.
TEST(MemoryTest, ManagerTakesTheSmallestPoolThatHoldsTheRequest) {
    _MemoryManager manager(0x4000);
    const SizeCase cases[] = {{0, 16},    {1, 16},    {16, 16},   {17, 32},    {32, 32},
                              {33, 64},   {64, 64},   {65, 128},  {128, 128},  {129, 256},
                              {256, 256}, {257, 512}, {512, 512}, {513, 1024}, {1024, 1024}};
    for (const SizeCase& c : cases) {
        BYTE* p = static_cast<BYTE*>(manager.fastAllocate(c.bytes, true));
        ASSERT_NE(p, nullptr) << c.bytes;
        EXPECT_EQ(HeaderOf(p)->unit, c.unit) << c.bytes;
        // Stays 0 although several cases share a pool, because each case releases its unit before
        // the next one asks and the last released unit is reused first.
        EXPECT_EQ(HeaderOf(p)->index, 0) << c.bytes;
        // Clearing covers the whole unit, not just the bytes asked for: a 17-byte request must
        // show 32 zero bytes.
        EXPECT_EQ(std::count(p, p + c.unit, 0), c.unit) << c.bytes;
        manager.fastUnallocate(p);
    }
    // Three cases (0, 1 and 16 bytes) used the 16-byte pool, and two (513 and 1024) used the
    // 1024-byte pool.
    EXPECT_EQ(manager.get_memoryBlock16()->get_unallocationCount(), 3u);
    EXPECT_EQ(manager.get_memoryBlock1024()->get_allocationCount(), 2u);
}

// One byte more than the largest unit bypasses the pools. The header then carries 0xFFFF in place
// of a unit size and the requested size in word, and the block is counted by the manager's own
// allocator.
TEST(MemoryTest, LargeBlockComesFromTheHeapWithItsSize) {
    _MemoryManager manager;
    void* p = manager.fastAllocate(1025, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(HeaderOf(p)->index, 0);
    EXPECT_EQ(HeaderOf(p)->unit, 0xFFFF);
    EXPECT_EQ(HeaderOf(p)->word, 1025u);
    EXPECT_EQ(manager.get_memoryAllocator().heapAllocationCount(), 1);
    manager.fastUnallocate(p);
    EXPECT_EQ(manager.get_memoryAllocator().heapUnallocationCount(), 1);
    // The block has already gone back, so this release, the null and the address inside a local
    // array must all leave the counter at 1.
    manager.fastUnallocate(p);
    manager.fastUnallocate(nullptr);
    BYTE foreign[32] = {};
    manager.fastUnallocate(foreign + 8);
    EXPECT_EQ(manager.get_memoryAllocator().heapUnallocationCount(), 1);
    manager.fastAllocate(5000, true);  // still out when the manager goes
}

TEST(MemoryTest, ManagerIgnoresASecondReleaseAfterItsNodeWentBack) {
    _MemoryManager manager(0x40);  // four 16-byte units per node
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i) blocks.push_back(manager.fastAllocate(8, false));
    // Blocks 4 to 7 are the whole second node, so the last of these releases gives the node itself
    // back to the heap.
    for (int i = 4; i < 8; ++i) manager.fastUnallocate(blocks[size_t(i)]);
    EXPECT_EQ(NodeCount(*manager.get_memoryBlock16()), 1u);
    // Points into the node that has just gone back. It must be refused and not counted, so the
    // total is 4 releases from the loop plus 1 for blocks[0], which makes 5.
    manager.fastUnallocate(blocks[5]);
    manager.fastUnallocate(blocks[0]);
    manager.fastUnallocate(blocks[0]);
    EXPECT_EQ(manager.get_memoryBlock16()->get_unallocationCount(), 5u);
    // Blocks 1 to 3 are still out. The five new requests take the one free unit of the first node
    // and then four from a new node, and none may match a block already in the set.
    std::set<void*> handed{blocks[1], blocks[2], blocks[3]};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(handed.insert(manager.fastAllocate(8, false)).second);
    for (void* p : handed) manager.fastUnallocate(p);
}

// Units per node are the capacity divided by the unit size. Both figures give the same default
// capacity: 16384 * 16 and 256 * 1024 are each 262144 bytes.
TEST(MemoryTest, PoolSizesFollowTheCapacity) {
    _MemoryManager manager;
    EXPECT_EQ(manager.get_memoryBlock16()->get_unitCount(), 16384u);
    EXPECT_EQ(manager.get_memoryBlock1024()->get_unitCount(), 256u);
}

// Each thread fills its units with its own number. A unit given to two threads would show up as a
// foreign byte or as a duplicate address once the threads are joined.
TEST(MemoryTest, OnePoolServesSeveralThreads) {
    _MemoryBlock pool(32, 64);
    constexpr int threads = 4, perThread = 500;
    // Sized before the threads start, so the outer vector never moves and each thread changes only
    // its own element. No lock is needed.
    std::vector<std::vector<void*>> got(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&pool, &got, t] {
            for (int i = 0; i < perThread; ++i) {
                void* p = pool.allocate(false);
                std::memset(p, t, 32);
                got[size_t(t)].push_back(p);
                // Releases every third unit at once, so allocation and release overlap between
                // threads. Of 500 units, 167 go back here and 333 stay for the check, or 1332 over
                // four threads, far more than one node of 64.
                if (i % 3 == 0) {
                    pool.unallocate(got[size_t(t)].back());
                    got[size_t(t)].pop_back();
                }
            }
        });
    }
    for (auto& w : workers) w.join();
    std::set<void*> unique;
    size_t total = 0;
    for (int t = 0; t < threads; ++t) {
        for (void* p : got[size_t(t)]) {
            EXPECT_EQ(*static_cast<BYTE*>(p), BYTE(t));
            unique.insert(p);
            ++total;
        }
    }
    EXPECT_EQ(unique.size(), total);
    for (void* p : unique) pool.unallocate(p);
    EXPECT_EQ(pool.get_allocationCount(), pool.get_unallocationCount());
    // The nodes added under load must all have gone back, leaving the first one.
    EXPECT_EQ(NodeCount(pool), 1u);
}

TEST(MemoryTest, PoolTraceGivesItsCounters) {
    _MemoryBlock pool(128, 4);
    pool.unallocate(pool.allocate(false));
    pool.allocate(false);
    // Starts after the pool was used and before the trace, so the captured text holds the trace
    // line alone.
    plat::DebugCapture capture;
    pool.traceConsole();
    EXPECT_EQ(capture.Text(), "unitSize:128 [allocCount:2, unallocCount:1]\r\n");
}

TEST(LibraryTest, UnloadTracesCountersThenPoolsAndStartUpTracesInit) {
    ASSERT_TRUE(_Library::isAttached());
    // Unloads and starts up once before the measurement, so the counters and pools begin at zero
    // whatever earlier tests did.
    _Library::reset();
    ASSERT_NE(globalProcessMemory, nullptr);
    ASSERT_NE(globalMemoryManager, nullptr);
    {
        _WideString a(u"abc");
        // The copy gets a buffer of its own, so the two strings make two heap allocations, both
        // released at the end of the block.
        _WideString b(a);
    }
    globalMemoryManager->fastUnallocate(globalMemoryManager->fastAllocate(10, false));
    // Left out on purpose so that the 512-byte pool reports one allocation and no release. The
    // reset below takes its pool away, so the pointer must not be used after it.
    void* kept = globalMemoryManager->fastAllocate(300, false);
    (void)kept;

    plat::DebugCapture capture;
    _Library::reset();
    // The order matters: the heap counters are traced before the pools go, so the two nodes count
    // as allocated but not yet as released. The five pools without a request made no node, which
    // is why the total is 4.
    std::vector<std::string> expected = {
        "memory allocation count : 4\r\n",  // two strings, two pool nodes
        "memory unallocation count : 2\r\n",
        "Done Orlith Ardavel Library...\r\n",
        "unitSize:16 [allocCount:1, unallocCount:1]\r\n",
        "unitSize:32 [allocCount:0, unallocCount:0]\r\n",
        "unitSize:64 [allocCount:0, unallocCount:0]\r\n",
        "unitSize:128 [allocCount:0, unallocCount:0]\r\n",
        "unitSize:256 [allocCount:0, unallocCount:0]\r\n",
        "unitSize:512 [allocCount:1, unallocCount:0]\r\n",
        "unitSize:1024 [allocCount:0, unallocCount:0]\r\n",
        "Init Orlith Ardavel Library...\r\n",
    };
    EXPECT_EQ(capture.Lines(), expected);
    // A fresh start allocates nothing from the process memory: a pool gets its first node with its
    // first request.
    EXPECT_EQ(globalProcessMemory->heapAllocationCount(), 0);
}

TEST(LibraryTest, LoadingByNameAddsAHolderWithoutASecondStartUp) {
    plat::DebugCapture capture;
    HMODULE module = LoadLibraryA("Ardavel.dll");
    ASSERT_NE(module, nullptr) << GetLastError();
    // Taken while the extra holder exists and compared after FreeLibrary. An unchanged pointer and
    // an empty trace show that neither the load nor the free restarted the library.
    _Memory* memory = globalProcessMemory;
    EXPECT_NE(GetProcAddress(module, "DllMain"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(_Library::isAttached());
    EXPECT_EQ(globalProcessMemory, memory);
    EXPECT_EQ(capture.Text(), "");
}

// Calls the entry point directly with each of the four reasons. The attach and detach must stay
// paired, or later tests would find the library with the wrong number of holders.
TEST(LibraryTest, AttachEntryRunsTheSameSequence) {
    plat::DebugCapture capture;
    EXPECT_TRUE(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_TRUE(DllMain(nullptr, DLL_THREAD_ATTACH, nullptr));
    EXPECT_TRUE(DllMain(nullptr, DLL_THREAD_DETACH, nullptr));
    EXPECT_TRUE(DllMain(nullptr, DLL_PROCESS_DETACH, nullptr));
    EXPECT_EQ(capture.Text(), "") << "the mapping still holds the library";
    EXPECT_NE(globalProcessMemory, nullptr);
}

}  // namespace

namespace {

TEST(MemoryTest, MemoryExceptionCopiesDeeply) {
    _MemoryException thrown;
    thrown.set_code(_Exception::exceptionMemory);
    thrown.set_message(u"no room");
    _MemoryException copy(thrown);
    // Changing the source after the copy reveals a shared buffer: the copy would then read
    // "changed".
    thrown.set_message(u"changed");
    EXPECT_EQ(copy.get_code(), _Exception::exceptionMemory);
    EXPECT_EQ(copy.get_message().compare(u"no room"), 0);
}

// Each round makes two heap allocations, one for "x" and one for the longer buffer that += needs,
// and releases both. Four threads of 1000 rounds give 8000 each way. A counter updated without
// synchronisation could lose steps and fall short.
TEST(MemoryTest, StringsOfSeveralThreadsKeepTheCountersExact) {
    LONG allocations = globalProcessMemory->heapAllocationCount();
    LONG releases = globalProcessMemory->heapUnallocationCount();
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([] {
            for (int i = 0; i < 1000; ++i) {
                _WideString s(u"x");
                s += u"y";
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(globalProcessMemory->heapAllocationCount() - allocations, 8000);
    EXPECT_EQ(globalProcessMemory->heapUnallocationCount() - releases, 8000);
}

}  // namespace

// A release finds its pool and node from the address: nodes that come and go many
// times over leave the lookup exact, and addresses near a node that are not a
// unit's header are refused.
TEST(MemoryTest, ManagerReleaseFindsTheNodeByAddress) {
    _MemoryManager manager(0x400);  // 64 16-byte units per node, one 1024-byte unit
    std::vector<void*> kept;
    for (int i = 0; i < 64; ++i) kept.push_back(manager.fastAllocate(16, false));
    // The 64 kept units fill the first node, so extra has to come from another one.
    for (int round = 0; round < 20000; ++round) {
        void* extra = manager.fastAllocate(16, false);  // a second node each round
        ASSERT_EQ(HeaderOf(extra)->unit, 16) << round;
        manager.fastUnallocate(extra);
    }
    EXPECT_EQ(NodeCount(*manager.get_memoryBlock16()), 1u);

    void* big = manager.fastAllocate(1024, false);
    void* large = manager.fastAllocate(4000, false);
    // Read after the rounds above, whose 20000 releases are already in the counter, so the checks
    // below compare against this value and not against zero.
    DWORD before = manager.get_memoryBlock16()->get_unallocationCount();
    BYTE* node = reinterpret_cast<BYTE*>(manager.get_memoryBlock16()->get_first());
    manager.fastUnallocate(node + 8);                         // inside the node's head
    // Eight bytes into a 16-byte unit, the place where a header would be is the unit's own
    // payload, so the contents there cannot be relied on to refuse the address.
    manager.fastUnallocate(static_cast<BYTE*>(kept[1]) + 8);  // inside a unit
    EXPECT_EQ(manager.get_memoryBlock16()->get_unallocationCount(), before);
    for (void* p : kept) manager.fastUnallocate(p);
    manager.fastUnallocate(big);
    manager.fastUnallocate(large);
    manager.fastUnallocate(big);
    EXPECT_EQ(manager.get_memoryBlock16()->get_unallocationCount(), before + 64);
    EXPECT_EQ(manager.get_memoryBlock1024()->get_unallocationCount(), 1u);
    // Only the 4000-byte block counts here. The nodes that went back during the rounds are not
    // counted by this allocator.
    EXPECT_EQ(manager.get_memoryAllocator().heapUnallocationCount(), 1);
}

namespace {

// Units of a manager's pool that wait in a thread's cache are free for that
// thread but still taken as far as the first node's free count goes.
DWORD FreeInFirstNode(const _MemoryBlock& pool) {
    // A pool that has not served a request yet has no node, so 0 can mean either no node or a full
    // one. It reads without a lock, so other threads must be idle.
    return pool.get_first() ? pool.get_first()->freeCount : 0;
}

// Runs `body` on a thread of its own, lets the caller look at the pools while
// that thread still lives, then lets the thread end.
class Worker {
public:
    // Returns only after body has run, so what body wrote through its captures can be read at
    // once. The thread then stays parked, which keeps its caches alive until finish.
    template <typename Body>
    explicit Worker(Body body)
        : thread([this, body] {
              body();
              {
                  // The lock is held from setting done until the wait gives it up, so the
                  // constructor cannot go on, nor finish set released, between the two.
                  std::unique_lock<std::mutex> lock(mutex);
                  done = true;
                  changed.notify_all();
                  changed.wait(lock, [this] { return released; });
              }
          }) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a body that ended before this wait began, as well as spurious
        // wake-ups.
        changed.wait(lock, [this] { return done; });
    }
    // May be called more than once: the destructor calls it again after an explicit call, finds
    // the thread no longer joinable and does nothing further.
    void finish() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
            changed.notify_all();
        }
        // Joins after the lock is gone, because the thread must take the mutex again to leave its
        // wait. Joining while holding it would deadlock.
        if (thread.joinable()) thread.join();
    }
    ~Worker() { finish(); }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool released = false;
    // Declared last because members are initialised in this order. The new thread uses the mutex,
    // the condition variable and the flags at once, so they must exist before it starts.
    std::thread thread;
};

// The expected values follow the smaller of 512 and the units per node: 16384 and 1024 units both
// give 512, 256 give 256 and 64 give 64. A node of only 4 units gets no cache at all.
TEST(MemoryCacheTest, CacheCapacityFollowsTheUnitsOfANode) {
    _MemoryManager manager;
    EXPECT_EQ(manager.get_memoryBlock16()->get_cacheCapacity(), 512u);
    EXPECT_EQ(manager.get_memoryBlock256()->get_cacheCapacity(), 512u);
    EXPECT_EQ(manager.get_memoryBlock1024()->get_cacheCapacity(), 256u) << "256 KB";
    _MemoryManager few(0x400);
    EXPECT_EQ(few.get_memoryBlock16()->get_cacheCapacity(), 64u) << "a node's worth";
    _MemoryManager small(0x40);  // four units per node: too few to share out
    EXPECT_EQ(small.get_memoryBlock16()->get_cacheCapacity(), 0u);
    _MemoryBlock alone(16, 1024);
    EXPECT_EQ(alone.get_cacheCapacity(), 0u) << "only a manager's pools keep caches";
}

TEST(MemoryCacheTest, ThreadsCacheGoesBackToTheNodeWhenTheThreadEnds) {
    _MemoryManager manager(0x4000);  // 1024 16-byte units per node
    _MemoryBlock& pool = *manager.get_memoryBlock16();
    std::vector<void*> got;
    Worker worker([&] {
        for (int i = 0; i < 10; ++i) got.push_back(manager.fastAllocate(16, false));
        for (void* p : got) manager.fastUnallocate(p);
    });
    // Counted when they happened, though the units still wait in the cache.
    EXPECT_EQ(pool.get_allocationCount(), 10u);
    EXPECT_EQ(pool.get_unallocationCount(), 10u);
    // Only asks that some units are missing from the node, since how many a thread takes into its
    // cache at a time is not fixed here.
    EXPECT_LT(FreeInFirstNode(pool), pool.get_unitCount());
    worker.finish();
    EXPECT_EQ(FreeInFirstNode(pool), pool.get_unitCount());
    // Handing the cached units back must not count as further releases.
    EXPECT_EQ(pool.get_allocationCount(), 10u);
    EXPECT_EQ(pool.get_unallocationCount(), 10u);
    EXPECT_EQ(NodeCount(pool), 1u);
}

// A flush concerns the calling thread's cache only, and here no other thread has used the pool, so
// the node becomes full again.
TEST(MemoryCacheTest, FlushGivesTheCallersUnitsBack) {
    _MemoryManager manager(0x4000);
    _MemoryBlock& pool = *manager.get_memoryBlock32();
    void* p = manager.fastAllocate(20, false);
    manager.fastUnallocate(p);
    EXPECT_LT(FreeInFirstNode(pool), pool.get_unitCount());
    pool.flushThreadCache();
    EXPECT_EQ(FreeInFirstNode(pool), pool.get_unitCount());
    EXPECT_EQ(manager.fastAllocate(20, false), p) << "unit 0 is on top of the node again";
    EXPECT_EQ(HeaderOf(p)->index, 0);
    manager.fastUnallocate(p);
}

TEST(MemoryCacheTest, UnitReleasedTwiceThroughTheCacheIsHandedOutOnce) {
    _MemoryManager manager(0x4000);
    _MemoryBlock& pool = *manager.get_memoryBlock64();
    void* a = manager.fastAllocate(64, false);
    void* b = manager.fastAllocate(64, false);
    manager.fastUnallocate(a);
    manager.fastUnallocate(a);
    pool.unallocate(a);  // the pool's own entry point takes the same path
    EXPECT_EQ(pool.get_unallocationCount(), 1u);
    std::set<void*> handed{b};
    // Takes more units than the cache held at the release, so a duplicate of a, in the cache or on
    // the node, has a chance to come up.
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(handed.insert(manager.fastAllocate(64, false)).second) << i;
    }
    for (void* p : handed) manager.fastUnallocate(p);
    // One release of a, one of b and 100 from the loop. The allocations are the first two plus the
    // same 100.
    EXPECT_EQ(pool.get_unallocationCount(), 102u);
    EXPECT_EQ(pool.get_allocationCount(), 102u);
}

// Every unit is released by two threads at once: exactly one release of each
// counts, whichever path it takes, so no unit reaches two caches.
TEST(MemoryCacheTest, RacingReleasesOfOneUnitCountOnce) {
    _MemoryManager manager(0x10000);  // 4096 16-byte units per node
    _MemoryBlock& pool = *manager.get_memoryBlock16();
    constexpr int units = 2000;
    const std::vector<void*> blocks = Take16(manager, units);
    std::vector<std::thread> releasers;
    for (int t = 0; t < 2; ++t) {
        releasers.emplace_back([&] {
            for (void* p : blocks) manager.fastUnallocate(p);
        });
    }
    for (auto& r : releasers) r.join();
    // The two threads make 4000 release calls for 2000 units, so exactly half must have been
    // refused.
    EXPECT_EQ(pool.get_unallocationCount(), DWORD(units));
    // Asks for 100 units more than were released, to draw on the node as well as on units that
    // came through a cache.
    ExpectEach16HandedOutOnce(manager, units + 100);
}

// Every unit is released by one thread and then again by another: only the first
// release of each counts, whichever path each takes, so no unit reaches two caches;
// the later node goes back once no cache holds its units.
TEST(MemoryCacheTest, UnitReleasedAgainByAnotherThreadCountsOnce) {
    _MemoryManager manager(0x10000);  // 4096 16-byte units per node
    _MemoryBlock& pool = *manager.get_memoryBlock16();
    constexpr int units = 5000;
    const std::vector<void*> blocks = Take16(manager, units);
    // 5000 units fill the first node with 4096 and put 904 in a second one.
    ASSERT_EQ(NodeCount(pool), 2u);
    for (int t = 0; t < 2; ++t) {
        std::thread releaser([&] {
            for (void* p : blocks) manager.fastUnallocate(p);
        });
        // Joined inside the loop, so the first thread has ended and emptied its cache before the
        // second repeats the releases.
        releaser.join();
    }
    EXPECT_EQ(pool.get_unallocationCount(), DWORD(units));
    pool.flushThreadCache();  // this thread's cache still had units of the later node
    EXPECT_EQ(NodeCount(pool), 1u);
    ExpectEach16HandedOutOnce(manager, units + 100);
}

TEST(MemoryCacheTest, UnitsMoveBetweenThreads) {
    _MemoryManager manager(0x4000);
    _MemoryBlock& pool = *manager.get_memoryBlock128();  // 128 units, caches of 128
    // Used by one thread at a time. Each join comes before the next thread starts, which orders
    // the accesses without a lock.
    std::vector<void*> made;
    std::thread maker([&] {
        for (int i = 0; i < 100; ++i) {
            made.push_back(manager.fastAllocate(100, true));
            std::memset(made.back(), i, 100);
        }
    });
    maker.join();
    std::thread releaser([&] {
        for (void* p : made) manager.fastUnallocate(p);
    });
    releaser.join();
    EXPECT_EQ(pool.get_allocationCount(), 100u);
    EXPECT_EQ(pool.get_unallocationCount(), 100u);
    // Both threads have ended, so nothing may be left in a cache and the first node must count all
    // of its 128 units as free.
    EXPECT_EQ(FreeInFirstNode(pool), pool.get_unitCount());
    // A third thread can have every unit of the node.
    std::set<void*> all;
    std::thread taker([&] {
        for (DWORD i = 0; i < pool.get_unitCount(); ++i)
            all.insert(manager.fastAllocate(128, false));
        for (void* p : all) manager.fastUnallocate(p);
    });
    taker.join();
    EXPECT_EQ(all.size(), size_t(pool.get_unitCount()));
    EXPECT_EQ(NodeCount(pool), 1u);
}

// A manager may go while a thread still caches its units; the thread then ends,
// or uses a manager made later at the same place, without touching the old one.
TEST(MemoryCacheTest, ManagerGoesWhileAThreadCachesItsUnits) {
    auto* manager = new _MemoryManager(0x4000);
    Worker worker([&] { manager->fastUnallocate(manager->fastAllocate(16, false)); });
    // Opened while the worker is parked with its cache still filled: its allocation and release
    // must already appear in the trace.
    plat::DebugCapture capture;
    manager->traceConsole();
    EXPECT_EQ(capture.Lines().front(), "unitSize:16 [allocCount:1, unallocCount:1]\r\n");
    // The worker's thread is still alive here, and its cache refers to units of the node that goes
    // away now.
    delete manager;
    manager = new _MemoryManager(0x4000);
    void* p = manager->fastAllocate(16, false);
    EXPECT_EQ(HeaderOf(p)->index, 0);
    manager->fastUnallocate(p);
    // Ends the thread after the second manager has been used. Cleaning up its old cache must leave
    // the new pool alone, whose count stays at the one allocation made here.
    worker.finish();
    EXPECT_EQ(manager->get_memoryBlock16()->get_allocationCount(), 1u);
    delete manager;
}

// One thread with units of several nodes out, its cache overflowing as it
// releases them: every later node goes back once its last unit is released, in
// any order, and nothing is handed out twice afterwards.
TEST(MemoryCacheTest, OneThreadGivesEveryLaterNodeBackWhenItsUnitsReturn) {
    enum Order { forward, backward, interleaved };
    for (Order order : {forward, backward, interleaved}) {
        _MemoryManager manager(0x800);  // 128 16-byte units per node, caches of 128
        _MemoryBlock& pool = *manager.get_memoryBlock16();
        std::vector<void*> blocks;
        for (int i = 0; i < 450; ++i) blocks.push_back(manager.fastAllocate(16, false));
        EXPECT_EQ(NodeCount(pool), 4u) << order;
        if (order == backward) std::reverse(blocks.begin(), blocks.end());
        // Releasing blocks 0, 2, 4 and so on before 1, 3, 5 leaves about half of each node out
        // during the first pass, so the nodes can only empty during the second.
        if (order == interleaved) {  // every other block, then the rest
            std::vector<void*> reordered;
            for (size_t start : {0, 1}) {
                for (size_t i = start; i < blocks.size(); i += 2) reordered.push_back(blocks[i]);
            }
            blocks = reordered;
        }
        for (void* p : blocks) manager.fastUnallocate(p);
        // No flush comes before this check: the releases alone must bring the later nodes back,
        // although their units pass through this thread's cache.
        EXPECT_EQ(NodeCount(pool), 1u) << order;
        EXPECT_EQ(pool.get_unallocationCount(), 450u) << order;
        std::set<void*> handed;
        for (int i = 0; i < 450; ++i) handed.insert(manager.fastAllocate(16, false));
        EXPECT_EQ(handed.size(), 450u) << order;
        for (void* p : handed) manager.fastUnallocate(p);
        EXPECT_EQ(NodeCount(pool), 1u) << order;
    }
}

// A later node whose units wait in another thread's cache stays when its last
// unit out is released, and goes once every cache has given its units back.
TEST(MemoryCacheTest, LaterNodeStaysWhileAnotherThreadCachesItsUnits) {
    _MemoryManager manager(0x800);  // 128 16-byte units per node
    _MemoryBlock& pool = *manager.get_memoryBlock16();
    std::vector<void*> firstNode;
    // Uses up the whole first node, so the worker's request can only be met from a second one.
    for (DWORD i = 0; i < pool.get_unitCount(); ++i) {
        firstNode.push_back(manager.fastAllocate(16, false));
    }
    void* fromLater = nullptr;
    Worker worker([&] { fromLater = manager.fastAllocate(16, false); });
    ASSERT_EQ(NodeCount(pool), 2u);
    manager.fastUnallocate(fromLater);
    // A repeated release of a unit that waits in this thread's cache. It must not count, as the
    // equal totals at the end confirm.
    manager.fastUnallocate(fromLater);
    EXPECT_EQ(NodeCount(pool), 2u) << "the worker still caches units of the second node";
    worker.finish();
    EXPECT_EQ(NodeCount(pool), 2u) << "this thread caches the released unit";
    // The worker's units went back when it ended, so the released unit in this thread's cache is
    // the last thing that holds the second node.
    pool.flushThreadCache();
    EXPECT_EQ(NodeCount(pool), 1u);
    for (void* p : firstNode) manager.fastUnallocate(p);
    // The 128 units of the first node plus the single one the worker took. Units fetched into a
    // cache but never handed out are not counted.
    EXPECT_EQ(pool.get_allocationCount(), pool.get_unitCount() + 1);
    EXPECT_EQ(pool.get_unallocationCount(), pool.get_allocationCount());
}

// Several threads, each with far more units out than the first node holds: the
// later nodes serve them through the threads' caches too, and every node but the
// first goes back once all is released.
TEST(MemoryCacheTest, ThreadsBeyondTheFirstNodeShareTheLaterNodes) {
    _MemoryManager manager(0x800);  // 128 16-byte units per node, caches of 128
    _MemoryBlock& pool = *manager.get_memoryBlock16();
    constexpr int threads = 4, perThread = 300;
    std::vector<std::thread> workers;
    std::vector<std::vector<void*>> got(threads);
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&manager, &got, t] {
            for (int round = 0; round < 20; ++round) {
                for (int i = 0; i < perThread; ++i) {
                    void* p = manager.fastAllocate(16, false);
                    std::memset(p, t, 16);
                    got[size_t(t)].push_back(p);
                }
                for (void* p : got[size_t(t)]) {
                    // Checked before the release, because afterwards another thread may get the
                    // unit and write its own number into it.
                    EXPECT_EQ(*static_cast<BYTE*>(p), BYTE(t));
                    manager.fastUnallocate(p);
                }
                got[size_t(t)].clear();
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(pool.get_allocationCount(), DWORD(threads * perThread * 20));
    EXPECT_EQ(pool.get_unallocationCount(), pool.get_allocationCount());
    // Needs no flush: the workers have ended and given their caches back, and this thread never
    // took a unit from the pool.
    EXPECT_EQ(NodeCount(pool), 1u);
    EXPECT_EQ(FreeInFirstNode(pool), pool.get_unitCount());
}

}  // namespace
