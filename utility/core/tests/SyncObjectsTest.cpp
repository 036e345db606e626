// Events, event sets, locks and the single-instance watcher, in one process and
// across two processes of one machine root.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "CriticalSectionObject.h"
#include "EventObject.h"
#include "InstanceWatcher.h"

namespace {

// Milliseconds, so one minute: a signal that never comes fails the test instead of hanging it.
constexpr DWORD kPatience = 60000;

// A name of this process's own, so test programs that run at once never meet.
CString Own(LPCTSTR name) {
    CString own;
    // The cast matches %lu, since variable arguments are not converted to the type that the format
    // names.
    own.Format(_T("%s_%lu"), name, static_cast<unsigned long>(GetCurrentProcessId()));
    return own;
}

// An object of the handle family over a mutex, as a derived class makes its own.
class MutexObject : public CEventObject {
public:
    // FALSE leaves the new mutex without an owner, so that the thread in Abandon can take it.
    MutexObject() : CEventObject(true) { TakeHandle(CreateMutex(nullptr, FALSE, nullptr)); }
};

// A mutex whose owning thread ended without releasing it.
void Abandon(HANDLE mutex) {
    // Joining matters: the mutex counts as abandoned only once its owning thread has ended, and
    // the wait that follows uses a timeout of 0.
    std::thread([mutex] { WaitForSingleObject(mutex, INFINITE); }).join();
}

// The case hands its error out by reference, because the waited-on object lives inside the
// function and is gone when the table's loop compares the values.
struct WaitCase {
    const char* what;
    std::function<TEventWaitResult(DWORD& error)> wait;
    TEventWaitResult result;
    DWORD error;  // the object's last error after the wait
};

TEST(EventWait, ResultsAsTheSystemReportsThem) {
    const WaitCase cases[] = {
        {"an event not set, at once",
         [](DWORD& error) {
             CEventObject event;
             TEventWaitResult r = event.WaitFor(0);
             error = event.GetError();
             return r;
         },
         ewrTimeout, 0},
        {"a set auto-reset event, then again",
         [](DWORD& error) {
             CEventObject event;
             // An auto-reset event is cleared by the wait that it satisfies, so one SetEvent is
             // good for one wait and the second one times out.
             event.SetEvent();
             EXPECT_EQ(event.WaitFor(0), ewrSignaled);
             error = event.GetError();
             return event.WaitFor(0);
         },
         ewrTimeout, 0},
        {"a manual event stays set; a reset clears it",
         [](DWORD& error) {
             // The first TRUE makes the event manual and the second one sets it from the start;
             // the pulse case below passes FALSE there to start clear.
             CEventObject event(nullptr, TRUE, TRUE, nullptr);
             EXPECT_EQ(event.WaitFor(0), ewrSignaled);
             EXPECT_EQ(event.WaitFor(0), ewrSignaled);
             event.ResetEvent();
             error = event.GetError();
             return event.WaitFor(0);
         },
         ewrTimeout, 0},
        {"a pulse with nobody waiting leaves the event clear",
         [](DWORD& error) {
             CEventObject event(nullptr, TRUE, FALSE, nullptr);
             event.PulseEvent();
             error = event.GetError();
             return event.WaitFor(0);
         },
         ewrTimeout, 0},
        {"an abandoned mutex",
         [](DWORD& error) {
             MutexObject mutex;
             Abandon(mutex.GetHandle());
             TEventWaitResult r = mutex.WaitFor(0);
             error = mutex.GetError();
             // A wait that reports an abandoned mutex still makes the caller its owner, so the
             // case has to release it.
             ReleaseMutex(mutex.GetHandle());
             return r;
         },
         ewrAbandoned, 0},
        {"an event that could not be made (the name is a mutex's)",
         [](DWORD& error) {
             // Events and mutexes share one set of names, so an event cannot be made under a name
             // that a mutex holds. The prefix is written out here because CGlobalEventObject adds
             // it by itself, and the mutex has to stay open until the event's constructor has run.
             HANDLE mutex = CreateMutex(nullptr, FALSE, _T("Global\\") + Own(_T("Taken")));
             CGlobalEventObject event(Own(_T("Taken")));
             EXPECT_EQ(event.GetHandle(), INVALID_HANDLE_VALUE);
             // Even an endless wait returns at once, since the handle is invalid.
             TEventWaitResult r = event.WaitFor(INFINITE);
             error = event.GetError();
             CloseHandle(mutex);
             return r;
         },
         ewrFailed, DWORD(ERROR_INVALID_HANDLE)},
        {"an empty set",
         [](DWORD& error) {
             CEvents set;
             // Having nothing to wait for is a failure and not a timeout.
             TEventWaitResult r = set.WaitForOne(0);
             error = set.GetError();
             return r;
         },
         ewrFailed, DWORD(ERROR_INVALID_PARAMETER)},
        {"a set larger than the system waits on",
         [](DWORD& error) {
             CEventObject event;
             event.SetEvent();
             CEvents set;
             // The loop runs up to and including the limit, which adds one handle too many. The
             // event is set, so a wait that merely cut the list short would report a signal
             // instead of failing.
             for (int i = 0; i <= MAXIMUM_WAIT_OBJECTS; ++i) set.AddEvent(&event);
             TEventWaitResult r = set.WaitForOne(0);
             error = set.GetError();
             return r;
         },
         ewrFailed, DWORD(ERROR_INVALID_PARAMETER)},
        {"all of a set, one not set",
         [](DWORD& error) {
             CEventObject a, b;
             CEvents set;
             set.AddEvent(&a);
             set.AddEvent(&b);
             a.SetEvent();
             TEventWaitResult r = set.WaitForAll(0);
             error = set.GetError();
             return r;
         },
         ewrTimeout, 0},
        {"all of a set, both set",
         [](DWORD& error) {
             CEventObject a, b;
             CEvents set;
             set.AddEvent(&a);
             // A set takes a bare handle as well as an object, and SetEvents reaches both.
             set.AddEvent(b.GetHandle());
             set.SetEvents();
             TEventWaitResult r = set.WaitForAll(0);
             error = set.GetError();
             return r;
         },
         ewrSignaled, 0},
        {"all of a set with an abandoned mutex",
         [](DWORD& error) {
             CEventObject a;
             MutexObject mutex;
             Abandon(mutex.GetHandle());
             CEvents set;
             set.AddEvent(&a);
             // One abandoned mutex is enough to turn the result for the whole set from signalled
             // to abandoned, although the event is set normally.
             set.AddEvent(&mutex);
             a.SetEvent();
             TEventWaitResult r = set.WaitForAll(0);
             error = set.GetError();
             ReleaseMutex(mutex.GetHandle());
             return r;
         },
         ewrAbandoned, 0},
    };
    for (const WaitCase& c : cases) {
        // A start value that no case expects, so a case that forgot to store its error would fail.
        DWORD error = 0xDEAD;
        EXPECT_EQ(c.wait(error), c.result) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(EventWait, OneOfASetNamesTheHandle) {
    CEventObject first, second;
    CEvents set;
    EXPECT_EQ(set.AddEvent(&first), 0u);
    EXPECT_EQ(set.AddEvent(&second), 1u);
    EXPECT_EQ(set.GetCount(), 2u);
    // The number AddEvent returns is the index in this array, which is also the order the system
    // searches in.
    EXPECT_EQ(set.GetHandles()[1], second.GetHandle());

    HANDLE which = nullptr;
    second.SetEvent();
    EXPECT_EQ(set.WaitForOne(100, which), ewrSignaled);
    EXPECT_EQ(which, second.GetHandle());
    // The wait before used up the signal of the auto-reset event, so this one runs into its
    // timeout and must overwrite the handle left in which.
    EXPECT_EQ(set.WaitForOne(100, which), ewrTimeout);
    EXPECT_EQ(which, INVALID_HANDLE_VALUE);

    // The lowest signalled index wins; the pulse of a set clears both.
    set.SetEvents();
    EXPECT_EQ(set.WaitForOne(0, which), ewrSignaled);
    EXPECT_EQ(which, first.GetHandle());
    // Only the first event was used up by the wait; the second is still set and would satisfy the
    // next wait without this reset.
    set.ResetEvents();
    EXPECT_EQ(set.WaitForOne(0), ewrTimeout);

    // The set forgets its handles without closing them.
    set.RemoveAll();
    EXPECT_EQ(set.GetCount(), 0u);
    first.SetEvent();
    EXPECT_EQ(first.WaitFor(0), ewrSignaled);
}

TEST(GlobalEvent, LivesInTheGlobalNamespaceAndIsOpenedByItsName) {
    const CString name = Own(_T("Global"));
    CGlobalEventObject made(TRUE, TRUE, name);
    HANDLE global = OpenEvent(EVENT_ALL_ACCESS, FALSE, _T("Global\\") + name);
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(WaitForSingleObject(global, 0), WAIT_OBJECT_0);  // manual, initially set
    CloseHandle(global);
    // No handle comes back here, so there is none to close.
    EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, name), nullptr);  // not the plain name
    // A second object of the name is the same event.
    CGlobalEventObject again(name);
    // The reset goes through one object and is seen through the other, which proves that both hold
    // the same event.
    again.ResetEvent();
    EXPECT_EQ(made.WaitFor(0), ewrTimeout);
    // Named events of the session's namespace are shared by name too.
    CEventObject local(Own(_T("Local")));
    CEventObject opened(Own(_T("Local")));
    opened.SetEvent();
    EXPECT_EQ(local.WaitFor(0), ewrSignaled);
}

TEST(EventWait, AWaiterIsReleasedByAnotherThread) {
    CEventObject event;
    std::thread setter([&] { event.SetEvent(); });
    // It does not matter which thread comes first: the event stays set until a wait takes it.
    EXPECT_EQ(event.WaitFor(kPatience), ewrSignaled);
    setter.join();
}

TEST(CriticalSection, IsRecursiveAndKeepsOtherThreadsOut) {
    CCriticalSectionObject lock;
    lock.Acquire();
    // Acquire and Enter count on the same lock, as do Release and Leave, so two entries need two
    // exits in either spelling.
    lock.Enter();  // the same thread again
    int shared = 0;
    CEventObject tried;
    std::thread other([&] {
        // This is signalled before the lock is tried, so the main thread learns that the other one
        // is running without waiting for it to get in, which could not happen while the lock is
        // held.
        tried.SetEvent();
        lock.Enter();
        shared = 2;
        lock.Leave();
    });
    EXPECT_EQ(tried.WaitFor(kPatience), ewrSignaled);
    shared = 1;  // the other thread cannot be inside yet
    // The first exit lowers the count from two to one and the lock stays held, so shared must
    // still be 1. The next exit lets the other thread in, and the join makes sure its 2 is written
    // before it is read.
    lock.Release();
    EXPECT_EQ(shared, 1);
    lock.Leave();
    other.join();
    EXPECT_EQ(shared, 2);
}

TEST(InstanceWatcher, OneClaimPerNameInOneProcess) {
    const CString single = Own(_T("Single")), eventName = Own(_T("EventName"));
    CInstanceWatcher first, second;
    EXPECT_FALSE(first.Locked());
    // Asking for a name must not claim it, or the Lock that follows would fail.
    EXPECT_FALSE(first.Exists(single));
    EXPECT_TRUE(first.Lock(single));
    EXPECT_TRUE(first.Locked());
    EXPECT_TRUE(second.Exists(single));
    EXPECT_FALSE(second.Lock(single));
    EXPECT_FALSE(second.Locked());
    // The name goes with the claim.
    first.Unlock();
    // A second Unlock without a claim has no effect.
    first.Unlock();
    EXPECT_FALSE(first.Locked());
    EXPECT_TRUE(second.Lock(single));
    // A name an object of another kind holds: no mutex, no claim.
    CEventObject event(eventName);
    EXPECT_FALSE(first.Lock(eventName));
    EXPECT_FALSE(first.Exists(eventName));
}

// ---- two processes ----------------------------------------------------------

// This test program run again as another process of the same machine root,
// running one disabled test.
class SecondProcess {
public:
    // The running executable is found through /proc/self/exe and started with a filter for one
    // test. CreateProcessA wants a command line it may write to, hence data(). The variable is set
    // only around the start: the child inherits it with the environment, and it is gone again for
    // this process.
    explicit SecondProcess(const std::string& test) {
        std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string line = "\"" + exe + "\" --gtest_also_run_disabled_tests --gtest_filter=" + test;
        setenv("PLATFORM_TEST_KEEP_ROOT", "1", 1);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        m_bStarted = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, &startup, &m_Info) != FALSE;
        unsetenv("PLATFORM_TEST_KEEP_ROOT");
    }
    // A failed assertion can leave the test while the child is still waiting, so a child that has
    // not ended is terminated before the handles are closed. Without a start there are no handles.
    ~SecondProcess() {
        if (!m_bStarted) return;
        if (WaitForSingleObject(m_Info.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(m_Info.hProcess, 1);
        CloseHandle(m_Info.hProcess);
        CloseHandle(m_Info.hThread);
    }
    // A copy would close the same two handles a second time.
    SecondProcess(const SecondProcess&) = delete;
    SecondProcess& operator=(const SecondProcess&) = delete;

    bool Started() const { return m_bStarted; }
    // The exit code carries the child's verdict, since a Google Test program normally returns 0
    // only if its tests passed. After a timeout the code is that of a process still active, which
    // is not 0 either.
    DWORD Finish() {
        EXPECT_EQ(WaitForSingleObject(m_Info.hProcess, kPatience), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(m_Info.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION m_Info{};
    bool m_bStarted = false;
};

TEST(TwoProcesses, ShareNamedEventsAndSeeEachOthersInstances) {
    // These names do without Own, because the child has another process id and would build
    // different ones. Both events and the parent's claim must exist before the child starts: it
    // looks for the claim at once and then opens the events by name.
    CGlobalEventObject childReady(TRUE, FALSE, _T("BasewerkChildReady"));
    ASSERT_NE(childReady.GetHandle(), INVALID_HANDLE_VALUE);
    CEventObject parentDone(_T("BasewerkParentDone"));
    CInstanceWatcher parent;
    ASSERT_TRUE(parent.Lock(_T("BasewerkParentInstance")));

    SecondProcess child("TwoProcessesSecond.DISABLED_OpensTheNamesAndHoldsAnInstance");
    ASSERT_TRUE(child.Started());
    // The child opened the global event by its plain name and set it.
    ASSERT_EQ(childReady.WaitFor(kPatience), ewrSignaled);
    // While the child holds its claim this process finds it and gets none.
    CInstanceWatcher watcher;
    EXPECT_TRUE(watcher.Exists(_T("BasewerkChildInstance")));
    EXPECT_FALSE(watcher.Lock(_T("BasewerkChildInstance")));
    EXPECT_FALSE(watcher.Locked());
    // The child holds its claim until this signal, so it may come only after the checks above.
    // Finish then waits for the process to end, which the two checks behind it rely on.
    parentDone.SetEvent();
    EXPECT_EQ(child.Finish(), 0u);
    // The claim ended with the child.
    EXPECT_FALSE(watcher.Exists(_T("BasewerkChildInstance")));
    EXPECT_TRUE(watcher.Lock(_T("BasewerkChildInstance")));
}

// The second process of ShareNamedEventsAndSeeEachOthersInstances.
TEST(TwoProcessesSecond, DISABLED_OpensTheNamesAndHoldsAnInstance) {
    // A run that includes disabled tests would otherwise start this one without a parent, and it
    // would fail for lack of the parent's claim.
    if (!getenv("PLATFORM_TEST_KEEP_ROOT")) GTEST_SKIP() << "runs as a process of its test only";
    CInstanceWatcher watcher;
    EXPECT_TRUE(watcher.Exists(_T("BasewerkParentInstance")));
    EXPECT_FALSE(watcher.Lock(_T("BasewerkParentInstance")));
    CInstanceWatcher mine;
    ASSERT_TRUE(mine.Lock(_T("BasewerkChildInstance")));
    CGlobalEventObject ready(_T("BasewerkChildReady"));
    CEventObject done(_T("BasewerkParentDone"));
    // The signal follows the claim, so the parent is sure to find the name taken once it wakes.
    ready.SetEvent();
    // Waiting here keeps mine alive; the claim is given up when the test returns and its locals
    // go.
    EXPECT_EQ(done.WaitFor(kPatience), ewrSignaled);
}

}  // namespace
