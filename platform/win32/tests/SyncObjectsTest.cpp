/*
 * Exercises the Win32 calls for events, mutexes, semaphores, named objects, waits, file mappings,
 * interlocked operations and critical sections, all inside one process. Poll, a wait with a zero
 * time-out, is the usual probe: it reports an object's state and at the same time takes whatever a
 * satisfied wait takes. Questions of ownership are asked from a short-lived std::thread, because
 * the owner itself could simply enter again. Tests that name their objects use different names, so
 * an object from one cannot turn up in another. The clock speed is the one setting that outlives a
 * test body, so the tests that change it set it back to 1.0.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include <windows.h>

#include "SyncTestUtil.h"
#include "TestThreads.h"
#include "machine/Clock.h"

namespace {

// Not a pure query: success resets an auto-reset event, lowers a semaphore's count by one or adds
// a level of mutex ownership, so the number and order of Poll calls matter in the tests below.
DWORD Poll(HANDLE h) { return WaitForSingleObject(h, 0); }

// ---- events ----------------------------------------------------------------

struct ResetCase {
    // Goes straight into CreateEventW as its manual-reset argument.
    BOOL manual;
    // Result expected from the second of two polls after a single SetEvent. A manual-reset event
    // is still signalled (WAIT_OBJECT_0); an auto-reset one was used up by the first poll
    // (WAIT_TIMEOUT).
    DWORD secondWait;
};

// Runs the same body once for each kind of event; only the answer to the second poll differs.
class EventReset : public testing::TestWithParam<ResetCase> {};

TEST_P(EventReset, SetWaitReset) {
    Owned e = CreateEventW(nullptr, GetParam().manual, FALSE, nullptr);
    ASSERT_TRUE(e);
    EXPECT_EQ(Poll(e), WAIT_TIMEOUT);
    ASSERT_TRUE(SetEvent(e));
    EXPECT_EQ(Poll(e), WAIT_OBJECT_0);
    EXPECT_EQ(Poll(e), GetParam().secondWait);
    // Set and reset with no wait in between, so that for the auto-reset kind too it is ResetEvent,
    // not a satisfied wait, that clears the signal.
    ASSERT_TRUE(SetEvent(e));
    ASSERT_TRUE(ResetEvent(e));
    EXPECT_EQ(Poll(e), WAIT_TIMEOUT);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EventReset,
                         testing::Values(ResetCase{TRUE, WAIT_OBJECT_0},
                                         ResetCase{FALSE, WAIT_TIMEOUT}),
                         [](const testing::TestParamInfo<ResetCase>& info) {
                             // Becomes the last part of the test's name, as in
                             // Kinds/EventReset.SetWaitReset/Manual, so a failure shows which kind
                             // broke.
                             return std::string(info.param.manual ? "Manual" : "Auto");
                         });

// Creates through the ANSI call and opens through the wide one: both must reach the same name, and
// the signalled initial state must be visible through the second handle.
TEST(Event, InitialStateAndAnsiName) {
    Owned e = CreateEventA(nullptr, TRUE, TRUE, "initial-state");
    ASSERT_TRUE(e);
    // Zero, not ERROR_ALREADY_EXISTS, shows that the name was new.
    EXPECT_EQ(GetLastError(), 0u);
    Owned same = OpenEventW(SYNCHRONIZE, FALSE, u"initial-state");
    ASSERT_TRUE(same);
    EXPECT_EQ(Poll(same), WAIT_OBJECT_0);
}

// Thread body that turns the outcome of its wait into an exit code: 1 when the event released it,
// 0 on a time-out or failure. It borrows the handle, so the creator has to keep the event open
// until the thread has ended.
DWORD WINAPI WaitThenReturn(LPVOID param) {
    return WaitForSingleObject(static_cast<HANDLE>(param), kPatience) == WAIT_OBJECT_0 ? 1 : 0;
}

TEST(Event, PulseReleasesWaitersOnlyAndLeavesItReset) {
    for (BOOL manual : {TRUE, FALSE}) {
        Owned e = CreateEventW(nullptr, manual, FALSE, nullptr);
        ASSERT_TRUE(PulseEvent(e));  // nobody waits: nothing is kept
        EXPECT_EQ(Poll(e), WAIT_TIMEOUT);
        Owned t = CreateThread(nullptr, 0, WaitThenReturn, e.get(), 0, nullptr);
        ASSERT_TRUE(t);
        // The pulse counts only once the thread waits; pulse until it has been released.
        while (WaitForSingleObject(t, 0) == WAIT_TIMEOUT) {
            ASSERT_TRUE(PulseEvent(e));
            std::this_thread::yield();
        }
        // The loop ends when the thread does, which a timed-out wait would also bring about; the
        // exit code tells the two apart.
        DWORD code = 0;
        ASSERT_TRUE(GetExitCodeThread(t, &code));
        EXPECT_EQ(code, 1u);
        // The pulse that released the thread must leave no signal behind, for manual-reset events
        // as well as auto-reset ones.
        EXPECT_EQ(Poll(e), WAIT_TIMEOUT);
    }
}

// ---- mutexes ---------------------------------------------------------------

TEST(Mutex, RecursiveOwnershipAndNotOwner) {
    // Created with initial ownership, so this thread starts at depth 1.
    Owned m = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ(Poll(m), WAIT_OBJECT_0);  // recursion: depth 2
    DWORD otherWait = 0;
    // Starts as TRUE so that the EXPECT_FALSE below passes only if the call really returned FALSE.
    BOOL otherRelease = TRUE;
    DWORD otherError = 0;
    // The last error is kept per thread, so it is copied out inside the lambda; reading it after
    // the join would give this thread's value instead.
    std::thread([&] {
        otherWait = Poll(m);
        otherRelease = ReleaseMutex(m);
        otherError = GetLastError();
    }).join();
    EXPECT_EQ(otherWait, WAIT_TIMEOUT);
    EXPECT_FALSE(otherRelease);
    EXPECT_EQ(otherError, static_cast<DWORD>(ERROR_NOT_OWNER));
    // Two releases undo the creation and the extra poll. The third finds no owner left and must
    // fail just as a stranger's release does.
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    std::thread([&] { otherWait = Poll(m); }).join();
    EXPECT_EQ(otherWait, WAIT_OBJECT_0);  // taken, then abandoned by that thread
}

// The lambda returns without releasing, so the thread ends as the owner. The next waiter is told
// by WAIT_ABANDONED, which still hands it the mutex.
TEST(Mutex, ThreadEndingWhileOwningAbandonsIt) {
    Owned m = CreateMutexA(nullptr, FALSE, "abandoned-by-thread");
    std::thread([&] { ASSERT_EQ(Poll(m), WAIT_OBJECT_0); }).join();
    EXPECT_EQ(WaitForSingleObject(m, kPatience), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(m));  // the abandoned mutex was given to us
    // Abandonment is reported once: after a proper release the next wait gives plain
    // WAIT_OBJECT_0.
    EXPECT_EQ(Poll(m), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
}

// Asking for initial ownership counts only when the call creates the mutex. If the second call had
// wrongly taken it, its thread would end as owner and the later poll would see an abandoned mutex.
TEST(Mutex, ExistingNameGivesNoInitialOwnership) {
    Owned first = CreateMutexW(nullptr, FALSE, u"no-initial-owner");
    DWORD wait = 0, error = 0;
    std::thread([&] {
        Owned second = CreateMutexW(nullptr, TRUE, u"no-initial-owner");
        // Read before the lambda ends, since closing the handle there could change the last error.
        error = GetLastError();
    }).join();
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    std::thread([&] { wait = Poll(first); }).join();
    EXPECT_EQ(wait, WAIT_OBJECT_0);  // not WAIT_ABANDONED: the other thread never owned it
}

// ---- semaphores ------------------------------------------------------------

TEST(Semaphore, CountsAndTooManyPosts) {
    // Starts at 2 with a maximum of 3, so two polls succeed and the third finds zero.
    Owned s = CreateSemaphoreW(nullptr, 2, 3, nullptr);
    ASSERT_TRUE(s);
    EXPECT_EQ(Poll(s), WAIT_OBJECT_0);
    EXPECT_EQ(Poll(s), WAIT_OBJECT_0);
    EXPECT_EQ(Poll(s), WAIT_TIMEOUT);
    LONG previous = -1;
    // Takes the count from 0 to 2; the previous count comes back through the pointer.
    ASSERT_TRUE(ReleaseSemaphore(s, 2, &previous));
    EXPECT_EQ(previous, 0);
    // 2 + 2 would exceed the maximum of 3. The whole release is refused rather than cut down to
    // the one that fits, which the previous count of 2 in the next release confirms.
    EXPECT_FALSE(ReleaseSemaphore(s, 2, &previous));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
    ASSERT_TRUE(ReleaseSemaphore(s, 1, &previous));
    EXPECT_EQ(previous, 2);
    // Releasing zero is an error, not a way to read the count.
    EXPECT_FALSE(ReleaseSemaphore(s, 0, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Pairs are initial count and maximum: a negative initial count, an initial count above the
// maximum, then a maximum of zero and a negative one.
TEST(Semaphore, RefusesImpossibleCounts) {
    const LONG cases[][2] = {{-1, 1}, {2, 1}, {0, 0}, {0, -5}};
    for (auto& c : cases) {
        EXPECT_EQ(CreateSemaphoreW(nullptr, c[0], c[1], nullptr), nullptr) << c[0] << "/" << c[1];
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

// ---- names -----------------------------------------------------------------

TEST(Names, CreateOpenAndKinds) {
    Owned e = CreateEventW(nullptr, TRUE, FALSE, u"shared-name");
    ASSERT_TRUE(e);
    EXPECT_EQ(GetLastError(), 0u);
    // Asks for an auto-reset, signalled event, the opposite of what exists in both respects. The
    // call still succeeds and returns a handle to the existing object.
    Owned again = CreateEventW(nullptr, FALSE, TRUE, u"shared-name");
    ASSERT_TRUE(again);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(Poll(again), WAIT_TIMEOUT);  // the existing object's state, not the new arguments

    // Events, mutexes, semaphores and mappings share one namespace. A name held by another kind
    // gives ERROR_INVALID_HANDLE for create and open alike, which differs from the
    // ERROR_FILE_NOT_FOUND of a free name.
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"shared-name"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(OpenSemaphoreW(SYNCHRONIZE, FALSE, u"shared-name"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, u"shared-name"),
        nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, u"SHARED-NAME"), nullptr);  // names are case-sensitive
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "never-made"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    Owned global = OpenEventW(SYNCHRONIZE, FALSE, u"Global\\shared-name");
    EXPECT_EQ(global.get(), nullptr);  // the name lives in the session's namespace
    Owned local = OpenEventW(SYNCHRONIZE, FALSE, u"Local\\shared-name");
    EXPECT_TRUE(local);
}

// A backslash is accepted only after a namespace prefix such as Global, so a second one is refused
// too. The long name has MAX_PATH + 1 = 261 characters.
TEST(Names, RefusesMalformedNames) {
    std::u16string tooLong(MAX_PATH + 1, u'x');
    struct {
        const char16_t* name;
        DWORD error;
    } cases[] = {{u"a\\b", ERROR_PATH_NOT_FOUND},
                 {u"Global\\a\\b", ERROR_PATH_NOT_FOUND},
                 {tooLong.c_str(), ERROR_FILENAME_EXCED_RANGE}};
    for (auto& c : cases) {
        EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, c.name), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST(Names, ObjectVanishesWithItsLastHandle) {
    Owned first = CreateEventW(nullptr, TRUE, TRUE, u"short-lived");
    Owned second = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"short-lived");
    ASSERT_TRUE(second);
    // Closing the creator's handle changes nothing while another handle is open: the name can
    // still be opened and the signalled state is kept.
    first.reset();
    Owned third = OpenEventW(SYNCHRONIZE, FALSE, u"short-lived");
    ASSERT_TRUE(third);
    EXPECT_EQ(Poll(third), WAIT_OBJECT_0);
    second.reset();
    third.reset();
    // With all three handles closed the name is free again. No ERROR_ALREADY_EXISTS and an
    // unsignalled state together show a new object and not the old signalled one.
    Owned fresh = CreateEventW(nullptr, TRUE, FALSE, u"short-lived");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(Poll(fresh), WAIT_TIMEOUT);
}

// Rights belong to the handle, not to the object: three handles to one event differ in what they
// may do.
TEST(Names, AccessRightsOfOpenedHandles) {
    Owned e = CreateEventW(nullptr, TRUE, FALSE, u"rights");
    Owned waitOnly = OpenEventW(SYNCHRONIZE, FALSE, u"rights");
    Owned setOnly = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"rights");
    EXPECT_FALSE(SetEvent(waitOnly));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(SetEvent(setOnly));
    EXPECT_EQ(Poll(setOnly), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The set made through the other handle is seen here, so both refusals came from the handles
    // and not from separate objects.
    EXPECT_EQ(Poll(waitOnly), WAIT_OBJECT_0);
}

// ---- waits -----------------------------------------------------------------

TEST(Wait, AnyTakesTheLowestSignalledIndex) {
    Owned a = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    Owned b = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    Owned s = CreateSemaphoreW(nullptr, 0, 5, nullptr);
    HANDLE hs[] = {a, b, s};
    EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_TIMEOUT);
    // Signals indexes 1 and 2 together. The first wait must report 1 and leave the semaphore's
    // count alone, the second then finds 2, and the third finds nothing because both signals were
    // taken.
    SetEvent(b);
    ReleaseSemaphore(s, 1, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_TIMEOUT);
}

TEST(Wait, AllTakesEverythingAtOnceOrNothing) {
    Owned a = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    Owned m = CreateMutexW(nullptr, FALSE, nullptr);
    Owned s = CreateSemaphoreW(nullptr, 1, 1, nullptr);
    HANDLE hs[] = {a, m, s};
    // The mutex and semaphore are free but the event is not signalled, so the wait for all has to
    // fail without taking the two it could have had.
    EXPECT_EQ(WaitForMultipleObjects(3, hs, TRUE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);  // nothing was taken
    // Gives back the count that the check above took, so that all three objects can satisfy the
    // next wait.
    ReleaseSemaphore(s, 1, nullptr);
    SetEvent(a);
    EXPECT_EQ(WaitForMultipleObjects(3, hs, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);  // auto reset taken
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);  // count taken
    DWORD other = 0;
    // A poll from this thread would succeed by recursion and prove nothing about who owns the
    // mutex.
    std::thread([&] { other = WaitForSingleObject(m, 0); }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT);  // owned by this thread
    EXPECT_TRUE(ReleaseMutex(m));
}

// The events are set one after the other, so a wait for all must not end on the first alone. Both
// are manual-reset, so the result is the same if the signaller runs before the wait begins.
TEST(Wait, WakesWhenAnotherThreadSignals) {
    Owned a = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Owned b = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE hs[] = {a, b};
    std::thread signaller([&] {
        SetEvent(a);
        SetEvent(b);
    });
    EXPECT_EQ(WaitForMultipleObjects(2, hs, TRUE, kPatience), WAIT_OBJECT_0);
    signaller.join();
}

TEST(Wait, RefusesBadArguments) {
    Owned e = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    Owned map = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
    HANDLE many[MAXIMUM_WAIT_OBJECTS + 1];
    // Fills every slot with one signalled event. Repeats are refused when waiting for all but
    // allowed when waiting for any, so the same array serves the refusals and the success at the
    // end.
    for (auto& h : many) h = e;
    HANDLE bogus = reinterpret_cast<HANDLE>(0x7777);
    HANDLE withBogus[] = {e.get(), bogus};
    // A valid handle, but to a kind of object that cannot be waited on; it gives the same error as
    // a handle that does not exist.
    HANDLE withMapping[] = {map.get()};
    struct {
        DWORD count;
        const HANDLE* handles;
        BOOL all;
        DWORD error;
    } cases[] = {
        {0, many, FALSE, ERROR_INVALID_PARAMETER},
        {MAXIMUM_WAIT_OBJECTS + 1, many, FALSE, ERROR_INVALID_PARAMETER},
        {2, many, TRUE, ERROR_INVALID_PARAMETER},  // one object twice
        {1, nullptr, FALSE, ERROR_INVALID_PARAMETER},
        {2, withBogus, FALSE, ERROR_INVALID_HANDLE},
        {1, withMapping, FALSE, ERROR_INVALID_HANDLE},
    };
    for (auto& c : cases) {
        // Clears the error left by the previous case, which could otherwise satisfy the check when
        // this call sets none.
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.all, 0), WAIT_FAILED) << c.count;
        EXPECT_EQ(GetLastError(), c.error) << c.count;
    }
    // Exactly MAXIMUM_WAIT_OBJECTS handles are accepted, which places the limit between this count
    // and the refused one above.
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many, FALSE, 0), WAIT_OBJECT_0);
}

TEST(Wait, TimeOutsRunOnTheLayersClock) {
    plat::SetClockSpeed(10000.0);
    Owned e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 5000), WAIT_TIMEOUT);
    HANDLE hs[] = {e, e};
    EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE, 10000), WAIT_TIMEOUT);
    Sleep(5000);
    // Zero means the full time passed; an alertable sleep cut short by a queued call would return
    // something else.
    EXPECT_EQ(SleepEx(2000, TRUE), 0u);
    // A process handle is signalled only when the process ends, so waiting on the current process
    // has to time out.
    EXPECT_EQ(WaitForSingleObject(GetCurrentProcess(), 5000), WAIT_TIMEOUT);
    plat::SetClockSpeed(1.0);
}

// A wait measures its time-out on the layer's clock when it starts; when the
// clock's speed changes, waits already asleep measure theirs again at once, for
// they no longer wake on their own every few hundred milliseconds.
class SpeedChange : public testing::TestWithParam<int> {};

// Starts a ten-minute wait on another thread, makes sure that thread is asleep, then speeds up the
// clock. The wait can end in time only if the change of speed reaches it while it sleeps.
TEST_P(SpeedChange, ReachesWaitsAlreadyAsleep) {
    Owned never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Owned other = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Hands the waiter's thread id to this thread, which needs it to ask whether the waiter is
    // asleep.
    std::promise<pid_t> tid;
    auto done = std::async(std::launch::async, [&] {
        tid.set_value(plat::testing::CurrentTid());
        HANDLE hs[] = {never, other};
        switch (GetParam()) {
            case 0:
                return WaitForSingleObject(never, 600000);
            case 1:
                return WaitForMultipleObjects(2, hs, FALSE, 600000);
            default:
                Sleep(600000);
                // Sleep returns nothing, so this supplies the value the two real waits give on a
                // time-out, and one check fits all three cases.
                return DWORD(WAIT_TIMEOUT);
        }
    });
    pid_t waiter = tid.get_future().get();
    // Changing the speed before the waiter sleeps would test only how a new wait measures its
    // time-out. The loop is bounded, so a thread never seen asleep cannot hang the test here.
    for (int i = 0; i < 1000000 && !plat::testing::ThreadAsleep(waiter); ++i)
        std::this_thread::yield();
    plat::SetClockSpeed(1e7);  // ten emulated minutes pass in 60 real milliseconds
    // Real seconds: far beyond what the wait needs now, far below the time it
    // would sleep before looking again on its own.
    bool ended = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Restored before the assertion, which leaves the function on failure and would otherwise keep
    // the fast clock for later tests.
    plat::SetClockSpeed(1.0);
    ASSERT_TRUE(ended);
    EXPECT_EQ(done.get(), DWORD(WAIT_TIMEOUT));
}

// The values pick the branch of the switch: 0 a single wait, 1 a wait on several handles, 2 a
// plain Sleep.
INSTANTIATE_TEST_SUITE_P(WaitsAndSleep, SpeedChange, testing::Values(0, 1, 2));

// ---- mappings --------------------------------------------------------------

TEST(Mapping, NamedHandlesShareBytesAndViewsKeepTheMapping) {
    Owned m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100000,
                                 "shared-bytes");
    ASSERT_TRUE(m);
    EXPECT_EQ(GetLastError(), 0u);
    auto* a = static_cast<char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a[99999], 0);  // paging-file mappings start zeroed
    Owned again =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 10, u"shared-bytes");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The offset must be a multiple of 65536, and 65536 + 34464 ends exactly at byte 100000. That
    // fits only the size of the first creation; with the 10 bytes asked for second, the view would
    // be refused.
    auto* b = static_cast<char*>(MapViewOfFile(again, FILE_MAP_READ, 0, 65536, 100000 - 65536));
    ASSERT_NE(b, nullptr);  // the existing size holds, not the one asked for
    std::strcpy(a + 65536, "through a");
    EXPECT_STREQ(b, "through a");
    // Closes both handles, leaving only the views to hold the mapping and its name.
    m.reset();
    again.reset();
    Owned reopened = OpenFileMappingW(FILE_MAP_READ, FALSE, u"shared-bytes");
    ASSERT_TRUE(reopened);  // the views keep the mapping alive
    EXPECT_TRUE(UnmapViewOfFile(a));
    EXPECT_TRUE(UnmapViewOfFile(b));
    // The address was unmapped just above, so a repeat must be reported as an invalid address.
    EXPECT_FALSE(UnmapViewOfFile(b));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
}

TEST(Mapping, RefusesWhatTheMappingOrHandleDoesNotAllow) {
    Owned rw =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 65536 * 2, u"views");
    Owned ro = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 4096, nullptr);
    Owned readHandle = OpenFileMappingW(FILE_MAP_READ, FALSE, u"views");
    struct {
        HANDLE mapping;
        DWORD access;
        DWORD offset;
        SIZE_T bytes;
        DWORD error;
    } cases[] = {
        {ro, FILE_MAP_WRITE, 0, 0, ERROR_ACCESS_DENIED},
        {readHandle, FILE_MAP_WRITE, 0, 0, ERROR_ACCESS_DENIED},
        {rw, FILE_MAP_READ, 4096, 0, ERROR_MAPPED_ALIGNMENT},
        {rw, FILE_MAP_READ, 65536, 65537, ERROR_ACCESS_DENIED},
        {rw, FILE_MAP_READ, 65536 * 2, 0, ERROR_ACCESS_DENIED},
    };
    // The first two cases ask for write access that the page protection, then the handle, does not
    // grant. The rest concern a mapping of 131072 bytes: 4096 is not a multiple of 65536, 65536 +
    // 65537 runs one byte past the end, and offset 131072 leaves nothing to map.
    for (auto& c : cases) {
        EXPECT_EQ(MapViewOfFile(c.mapping, c.access, 0, c.offset, c.bytes), nullptr);
        EXPECT_EQ(GetLastError(), c.error) << c.access << " " << c.offset;
    }
    // Size 0 means the size of the file, and with no file behind the mapping there is none to
    // take.
    EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, 0x1234, 0, 10, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A write through a copy view goes to a private page, so a read view of the same mapping must
// still show the original zero.
TEST(Mapping, CopyViewsStayPrivate) {
    Owned m = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_WRITECOPY, 0, 4096, nullptr);
    ASSERT_TRUE(m);
    auto* copy = static_cast<char*>(MapViewOfFile(m, FILE_MAP_COPY, 0, 0, 0));
    auto* shared = static_cast<char*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
    ASSERT_TRUE(copy && shared);
    copy[0] = 'x';
    EXPECT_EQ(shared[0], 0);
    UnmapViewOfFile(copy);
    UnmapViewOfFile(shared);
}

TEST(Mapping, FileBackedViewsReachTheFile) {
    Owned f = CreateFileW(u"C:\\mapped.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f.get(), INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(f, "hello", 5, &done, nullptr));
    // The file holds 5 bytes and the mapping asks for 8, so creating it extends the file before
    // any view exists.
    Owned m = CreateFileMappingW(f, nullptr, PAGE_READWRITE, 0, 8, u"file-view");
    ASSERT_TRUE(m);
    EXPECT_EQ(GetFileSize(f, nullptr), 8u);  // grown to the mapping's size
    auto* view = static_cast<char*>(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::memcmp(view, "hello", 5), 0);
    std::memcpy(view + 5, "!!!", 3);
    EXPECT_TRUE(FlushViewOfFile(view, 0));
    char back[8] = {};
    // The earlier write left the file pointer at 5; reading the whole content needs it back at the
    // start.
    SetFilePointer(f, 0, nullptr, FILE_BEGIN);
    ASSERT_TRUE(ReadFile(f, back, 8, &done, nullptr));
    EXPECT_EQ(std::string(back, 8), "hello!!!");
    // A mapping backed by a file can be opened by name like any other, and its view shows the
    // bytes written through the first one.
    Owned other = OpenFileMappingW(FILE_MAP_READ, FALSE, u"file-view");
    auto* second = static_cast<char*>(MapViewOfFile(other, FILE_MAP_READ, 0, 0, 8));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::string(second, 8), "hello!!!");
    UnmapViewOfFile(view);
    UnmapViewOfFile(second);

    Owned empty = CreateFileW(u"C:\\empty.bin", GENERIC_READ, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // Size 0 takes the file's own size, which is also 0 here, and an empty mapping is refused with
    // its own error.
    EXPECT_EQ(CreateFileMappingW(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
    // A size is given this time, so emptiness is not the obstacle: the file was opened for reading
    // only and cannot back a writable mapping.
    EXPECT_EQ(CreateFileMappingW(empty, nullptr, PAGE_READWRITE, 0, 16, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// ---- interlocked and critical sections --------------------------------------

TEST(Interlocked, ReturnsWhatWindowsReturns) {
    // Increment and decrement return the new value, while the exchange calls return the old one.
    // The value runs 5, 6, 5, 15, -1, and then 7 once the comparand matches.
    volatile LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 10), 5);
    EXPECT_EQ(InterlockedExchange(&v, -1), 15);
    EXPECT_EQ(InterlockedCompareExchange(&v, 7, 0), -1);  // no match: unchanged
    EXPECT_EQ(v, -1);
    EXPECT_EQ(InterlockedCompareExchange(&v, 7, -1), -1);
    EXPECT_EQ(v, 7);
    int a = 0, b = 0;
    PVOID volatile p = &a;
    EXPECT_EQ(InterlockedExchangePointer(&p, &b), &a);
    // The pointer now holds the address of b, so comparing with the address of a fails: the
    // current value is returned and nothing is stored.
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &a, &a), &b);
    EXPECT_EQ(p, &b);
    // Windows LONG is 32 bits, even on platforms where the native long has 64.
    static_assert(sizeof(LONG) == 4);

    // Four threads add 10000 each; any increment that was not atomic could be lost and leave the
    // total below 40000.
    volatile LONG counter = 0;
    std::thread workers[4];
    for (auto& w : workers) {
        w = std::thread([&] {
            for (int i = 0; i < 10000; ++i) InterlockedIncrement(&counter);
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(counter, 40000);
}

TEST(CriticalSection, RecursiveAndExclusive) {
    CRITICAL_SECTION cs;
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    // One level from the enter and one from the successful try by the same thread.
    EXPECT_EQ(cs.RecursionCount, 2);
    BOOL other = TRUE;
    // Tried from another thread, since the owner's own attempt would succeed again.
    std::thread([&] { other = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(other);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    std::thread([&] {
        other = TryEnterCriticalSection(&cs);
        // Only the owning thread may leave, so this has to happen here, before the section is
        // deleted below.
        if (other) LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(other);
    DeleteCriticalSection(&cs);
}

}  // namespace
