/*
 * Checks the layer's threads through their handles: start, suspension, exit codes, priorities,
 * termination, and the session in which a thread's names lie. A test passes a pointer to its own
 * locals to the new thread, holds it at an event or suspended while it looks at the handle, then
 * lets it finish and waits for it. That wait must come before the locals go and before plain
 * fields the thread wrote are read. Termination and ExitThread are expected to unwind the thread's
 * stack, which Witness objects make visible.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <process.h>
#include <windows.h>

#include "SyncTestUtil.h"
#include "machine/Root.h"
#include "plat/ServiceSession.h"
#include "plat/ThreadControl.h"

namespace {

// The handles are borrowed from Owned locals in the test. The flags are atomic so that they can be
// read while the thread runs; id is plain and is read only after the thread has ended.
struct Shared {
    HANDLE go = nullptr;
    // Left null by tests that need no word from the thread.
    HANDLE started = nullptr;
    std::atomic<bool> ran{false};
    std::atomic<bool> unwound{false};
    DWORD id = 0;
    bool sleep = false;
};

// Sets a flag when its scope is left, however that happens.
struct Witness {
    std::atomic<bool>& flag;
    ~Witness() { flag = true; }
};

DWORD WINAPI WaitForGo(LPVOID param) {
    auto* s = static_cast<Shared*>(param);
    s->ran = true;
    s->id = GetCurrentThreadId();
    Witness w{s->unwound};
    // Signalled only after the Witness exists, so a test that terminates the thread from here on
    // can count on a destructor to observe.
    if (s->started) SetEvent(s->started);
    // Both branches block without limit, so a termination has to reach either kind of wait.
    if (s->sleep) {
        Sleep(INFINITE);
    } else {
        WaitForSingleObject(s->go, INFINITE);
    }
    return 42;
}

TEST(Thread, RunsReportsStillActiveAndEndsWithItsCode) {
    Shared s;
    Owned go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s.go = go;
    DWORD id = 0;
    Owned t = CreateThread(nullptr, 0, WaitForGo, &s, 0, &id);
    ASSERT_TRUE(t);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    // The event is still unset, so the thread cannot have ended, whether or not it has begun to
    // run.
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(t, kPatience), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 42u);
    // The id from CreateThread, the one the thread saw itself and the one read from its handle
    // must agree.
    EXPECT_EQ(s.id, id);
    EXPECT_EQ(GetThreadId(t), id);
    EXPECT_NE(id, GetCurrentThreadId());
}

TEST(Thread, CreatedSuspendedRunsOnlyWhenResumed) {
    Shared s;
    // Already set, so only the suspension keeps the thread from finishing.
    Owned go = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    s.go = go;
    Owned t = CreateThread(nullptr, 0, WaitForGo, &s, CREATE_SUSPENDED, nullptr);
    ASSERT_TRUE(t);
    // Both calls return the count before the change: suspending goes from 1 to 2, the first resume
    // from 2 to 1, and only the second, from 1 to 0, lets the thread run. After its end a resume
    // returns 0.
    EXPECT_EQ(SuspendThread(t), 1u);
    EXPECT_EQ(ResumeThread(t), 2u);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
    EXPECT_FALSE(s.ran);
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(WaitForSingleObject(t, kPatience), WAIT_OBJECT_0);
    EXPECT_TRUE(s.ran);
    EXPECT_EQ(ResumeThread(t), 0u);
}

// True blocks the thread in Sleep, false in a wait on an event.
class TerminateBlocked : public testing::TestWithParam<bool> {};

TEST_P(TerminateBlocked, UnwindsTheThreadAtItsWait) {
    Shared s;
    s.sleep = GetParam();
    Owned never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Owned started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s.go = never;
    s.started = started;
    Owned t = CreateThread(nullptr, 0, WaitForGo, &s, 0, nullptr);
    ASSERT_TRUE(t);
    ASSERT_EQ(WaitForSingleObject(started, kPatience), WAIT_OBJECT_0);
    // Windows itself would end the thread without running its destructors. The layer stops it at
    // its wait and unwinds the stack.
    ASSERT_TRUE(TerminateThread(t, 99));
    EXPECT_EQ(WaitForSingleObject(t, kPatience), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 99u);
    EXPECT_TRUE(s.unwound);  // the thread's destructors ran
}

INSTANTIATE_TEST_SUITE_P(WaitOrSleep, TerminateBlocked, testing::Bool());

TEST(Thread, TerminatedBeforeItStartsNeverRuns) {
    Shared s;
    // The thread's event is never filled in, which is fine because its function must not be
    // entered.
    Owned t = CreateThread(nullptr, 0, WaitForGo, &s, CREATE_SUSPENDED, nullptr);
    ASSERT_TRUE(TerminateThread(t, 5));
    EXPECT_EQ(WaitForSingleObject(t, kPatience), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 5u);
    EXPECT_FALSE(s.ran);
}

// Exits one call below the thread's function, so the code has to come through a frame that still
// holds an object. The caller's return of 0 must not replace 17.
void Deep(std::atomic<bool>& flag) {
    Witness w{flag};
    ExitThread(17);
}

DWORD WINAPI ExitsFromDeepInside(LPVOID param) {
    Deep(*static_cast<std::atomic<bool>*>(param));
    return 0;
}

TEST(Thread, ExitThreadUnwindsWithItsCode) {
    std::atomic<bool> unwound{false};
    Owned t = CreateThread(nullptr, 0, ExitsFromDeepInside, &unwound, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, kPatience), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 17u);
    EXPECT_TRUE(unwound);
}

DWORD WINAPI WaitWithWaker(LPVOID param) {
    // A blocking call outside the layer's waits, made interruptible by a waker.
    auto* s = static_cast<Shared*>(param);
    std::mutex m;
    std::condition_variable cv;
    bool woken = false;
    // Declared after the mutex, condition and flag it uses, so it is destroyed before them. The
    // callback changes the flag under the mutex, so the change cannot fall between the waiter's
    // check and its sleep.
    plat::TerminationWaker waker([&] {
        std::lock_guard<std::mutex> guard(m);
        woken = true;
        cv.notify_all();
    });
    s->ran = true;
    // Here the event runs the other way and tells the test that the waker is in place. If the
    // termination comes before the wait below, the flag is already true and the wait returns at
    // once.
    SetEvent(s->go);
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return woken; });
    lock.unlock();
    // The waker only ends the wait. The pending termination takes effect here, with code 8; going
    // past it would return 0.
    plat::TerminationPoint();
    return 0;
}

TEST(Thread, TerminationWakerReachesABlockedThread) {
    Shared s;
    Owned started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s.go = started;
    Owned t = CreateThread(nullptr, 0, WaitWithWaker, &s, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(started, kPatience), WAIT_OBJECT_0);
    ASSERT_TRUE(TerminateThread(t, 8));
    EXPECT_EQ(WaitForSingleObject(t, kPatience), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 8u);
}

TEST(Thread, PrioritiesAreKept) {
    Owned go = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    Shared s;
    s.go = go;
    // Suspended so that it cannot end while its priority is being changed. Once resumed it finds
    // its event set and finishes.
    Owned t = CreateThread(nullptr, 0, WaitForGo, &s, CREATE_SUSPENDED, nullptr);
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_HIGHEST);
    EXPECT_FALSE(SetThreadPriority(t, 7));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL);
    // The test runner goes on using this thread, so its priority is put back.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(GetThreadPriority(reinterpret_cast<HANDLE>(0x7777)), THREAD_PRIORITY_ERROR_RETURN);
    ResumeThread(t);
    WaitForSingleObject(t, kPatience);
}

TEST(Thread, DuplicatedCurrentThreadHandleIsWaitable) {
    HANDLE dup = nullptr;
    DWORD code = 0;
    std::thread other([&] {
        // GetCurrentThread gives a pseudo handle that means whichever thread uses it. Duplicating
        // it yields a real handle that another thread can wait on.
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                                    &dup, 0, FALSE, DUPLICATE_SAME_ACCESS));
    });
    other.join();
    // An ASSERT inside the lambda leaves only the lambda, so the handle is checked again here.
    ASSERT_TRUE(dup);
    Owned h = dup;
    EXPECT_EQ(WaitForSingleObject(h, kPatience), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 0u);

    DWORD live = 0;
    ASSERT_TRUE(GetExitCodeThread(GetCurrentThread(), &live));
    EXPECT_EQ(live, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(GetCurrentThread(), 0), WAIT_TIMEOUT);
}

// The run-time's threads: one that returns its code, one that ends through
// _endthreadex from inside, one started suspended.
struct CrtRun {
    HANDLE go = nullptr;
    std::atomic<bool> ran{false};
    std::atomic<bool> unwound{false};
    unsigned id = 0;
};

unsigned __stdcall CrtReturns(void* param) {
    auto* r = static_cast<CrtRun*>(param);
    r->ran = true;
    r->id = GetCurrentThreadId();
    WaitForSingleObject(r->go, INFINITE);
    return 7;
}

unsigned __stdcall CrtEnds(void* param) {
    auto* r = static_cast<CrtRun*>(param);
    Witness w{r->unwound};
    r->ran = true;
    r->id = GetCurrentThreadId();
    WaitForSingleObject(r->go, INFINITE);
    // Does not return, so the function needs no return value. The Witness above must still be
    // destroyed.
    _endthreadex(23);
}

TEST(Thread, RunTimeThreadsAreWaitableLayerThreads) {
    struct Case {
        const char* name;
        unsigned(__stdcall* start)(void*);
        unsigned flags;
        DWORD code;
        // False for CrtReturns because it has no Witness to set the flag, not because its stack is
        // left as it is.
        bool unwinds;
    };
    for (const Case& c :
         {Case{"returns", CrtReturns, 0, 7, false}, Case{"ends", CrtEnds, 0, 23, true},
          Case{"suspended", CrtReturns, CREATE_SUSPENDED, 7, false}}) {
        SCOPED_TRACE(c.name);
        CrtRun r;
        Owned go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        r.go = go;
        unsigned id = 0;
        uintptr_t started = _beginthreadex(nullptr, 0, c.start, &r, c.flags, &id);
        ASSERT_NE(started, 0u);
        // The result is a thread handle that belongs to the caller, who closes it at the end of
        // the loop.
        HANDLE t = reinterpret_cast<HANDLE>(started);
        EXPECT_NE(id, 0u);
        EXPECT_EQ(GetThreadId(t), id);
        if (c.flags & CREATE_SUSPENDED) {
            EXPECT_FALSE(r.ran);
            EXPECT_EQ(ResumeThread(t), 1u);
        }
        DWORD code = 0;
        ASSERT_TRUE(GetExitCodeThread(t, &code));
        EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
        SetEvent(go);
        EXPECT_EQ(WaitForSingleObject(t, kPatience), WAIT_OBJECT_0);
        ASSERT_TRUE(GetExitCodeThread(t, &code));
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(r.ran);
        EXPECT_EQ(r.id, id);
        EXPECT_EQ(r.unwound.load(), c.unwinds);
        EXPECT_TRUE(CloseHandle(t));
    }
    // Cleared so that an older EINVAL cannot pass for this call's error.
    errno = 0;
    EXPECT_EQ(_beginthreadex(nullptr, 0, nullptr, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(errno, EINVAL);
}

// Waits for its go, then tells which session its names lie in.
struct SessionProbe {
    Owned go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A starting value apart from session 0, so a thread that never stored its answer does not
    // pass for a service.
    DWORD session = 99;
    static DWORD WINAPI Run(LPVOID param) {
        auto* p = static_cast<SessionProbe*>(param);
        WaitForSingleObject(p->go, INFINITE);
        p->session = plat::NameSession();
        return 0;
    }
    // The thread keeps a pointer to this probe, so the probe must stay in place until Finish has
    // returned.
    HANDLE Start() { return CreateThread(nullptr, 0, Run, this, 0, nullptr); }
    // Reads the answer only after the thread has ended and closes the handle, so it can be called
    // once for each Start.
    DWORD Finish(HANDLE thread) {
        SetEvent(go);
        EXPECT_EQ(WaitForSingleObject(thread, kPatience), WAIT_OBJECT_0);
        CloseHandle(thread);
        return session;
    }
};

TEST(Thread, ThreadsStartedWhileActingAsAServiceKeepItForTheirLife) {
    struct Case {
        const char* version;
        DWORD service;  // the session of a thread acting as a service
    };
    const DWORD own = plat::CurrentSession();
    // If the process were in session 0 itself, acting as a service could not be told from not
    // doing so.
    ASSERT_NE(own, 0u);
    for (const Case& c : {Case{"xpsp2", 0}, Case{"2000", 0}, Case{"nt4", own}, Case{"98", own}}) {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(plat::SetSetting("version", c.version));
        SessionProbe inside, after;
        HANDLE started = nullptr;
        {
            plat::ServiceSessionScope service;
            EXPECT_EQ(plat::NameSession(), c.service);
            {
                plat::ServiceSessionScope nested;
                // Leaving this inner scope must not end the outer one, as the check after it
                // shows.
                EXPECT_EQ(plat::NameSession(), c.service);
            }
            EXPECT_EQ(plat::NameSession(), c.service);
            started = inside.Start();
            ASSERT_NE(started, nullptr);
        }
        EXPECT_EQ(plat::NameSession(), own);
        HANDLE later = after.Start();
        ASSERT_NE(later, nullptr);
        // The first thread looks only now, after the scope that started it ended.
        EXPECT_EQ(inside.Finish(started), c.service);
        EXPECT_EQ(after.Finish(later), own);
    }
    ASSERT_TRUE(plat::SetSetting("version", ""));
}

}  // namespace
