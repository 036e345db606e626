// Worker threads (start, stop on request, stop by termination, restart) and state
// machines in the caller's thread and in their own.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "EventObject.h"
#include "StateMachineEx.h"
#include "ThreadEx.h"
#include "machine/Clock.h"

namespace {

constexpr DWORD kPatience = 60000;

// Runs the test at a clock speed, and back at 1 afterwards.
struct ClockSpeed {
    explicit ClockSpeed(double speed) { plat::SetClockSpeed(speed); }
    ~ClockSpeed() { plat::SetClockSpeed(1.0); }
};

// Counts destructors run while a terminated thread unwinds.
struct Unwound {
    std::atomic<int>* count;
    ~Unwound() { ++*count; }
};

// A worker of either kind: it says when it runs, then (by its mode) loops on the
// stop event, blocks on an event nobody sets, or ends at once.
enum class Mode { Polite, Deaf, Brief };

template <typename Base>
class Worker : public Base {
public:
    explicit Worker(Mode mode) : m_Mode(mode) {}
    ~Worker() override { Base::stop(5); }

    CEventObject running;
    CEventObject never;
    std::atomic<int> runs{0}, finished{0}, unwound{0};
    std::atomic<bool> stopAtStart{false};
    std::atomic<DWORD> threadId{0};

protected:
    bool main() override {
        threadId = GetCurrentThreadId();
        stopAtStart = this->isStopRequested(0);
        ++runs;
        running.SetEvent();
        Unwound guard{&unwound};
        switch (m_Mode) {
            case Mode::Polite:
                while (!this->isStopRequested(0.1)) {
                }
                break;
            case Mode::Deaf:
                never.WaitFor(INFINITE);
                break;
            case Mode::Brief:
                break;
        }
        ++finished;
        return true;
    }

private:
    Mode m_Mode;
};

TEST(ThreadEx, StopsOnRequestAndStartsAgain) {
    Worker<CThreadEx> worker(Mode::Polite);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_TRUE(worker.stop(1));  // nothing to stop
    ASSERT_TRUE(worker.start());
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_FALSE(worker.start());  // one thread at a time
    EXPECT_EQ(worker.running.WaitFor(kPatience), ewrSignaled);
    EXPECT_NE(worker.threadId.load(), GetCurrentThreadId());
    EXPECT_FALSE(worker.stopAtStart);  // the start signal was consumed

    EXPECT_TRUE(worker.stop(2.5));
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.finished, 1);

    // The same stop event serves the next thread.
    ASSERT_TRUE(worker.start());
    EXPECT_EQ(worker.running.WaitFor(kPatience), ewrSignaled);
    EXPECT_FALSE(worker.stopAtStart);
    EXPECT_TRUE(worker.stop(-1));
    EXPECT_EQ(worker.runs, 2);
    EXPECT_EQ(worker.finished, 2);
}

TEST(ThreadEx, AStopLeftByAThreadThatEndedIsNotTheNextThreadsStop) {
    Worker<CThreadEx> worker(Mode::Brief);
    ASSERT_TRUE(worker.start());
    EXPECT_EQ(worker.running.WaitFor(kPatience), ewrSignaled);
    // The thread ends on its own; the stop signal then finds nobody to take it.
    worker.stop(-1);
    ASSERT_TRUE(worker.start());
    EXPECT_EQ(worker.running.WaitFor(kPatience), ewrSignaled);
    worker.stop(-1);
    EXPECT_EQ(worker.runs, 2);
    EXPECT_FALSE(worker.stopAtStart);

    // A thread that ended without a stop may be started again at once.
    ASSERT_TRUE(worker.start());
    EXPECT_EQ(worker.running.WaitFor(kPatience), ewrSignaled);
    worker.stop(-1);
    EXPECT_EQ(worker.runs, 3);
}

TEST(ThreadEx, AThreadThatDoesNotListenIsTerminatedAfterTheWholeSeconds) {
    ClockSpeed fast(10);
    Worker<CThreadEx> worker(Mode::Deaf);
    ASSERT_TRUE(worker.start());
    EXPECT_EQ(worker.running.WaitFor(kPatience), ewrSignaled);
    DWORD before = GetTickCount();
    EXPECT_TRUE(worker.stop(2.5));
    EXPECT_GE(GetTickCount() - before, 2000u);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.finished, 0);
    EXPECT_EQ(worker.unwound, 1);  // ended at its wait, its destructors run

    // The stop event was cleared: the next thread is not told to stop.
    ASSERT_TRUE(worker.start());
    EXPECT_EQ(worker.running.WaitFor(kPatience), ewrSignaled);
    EXPECT_FALSE(worker.stopAtStart);
    // Less than a second is no wait at all.
    worker.stop(0.9);
    EXPECT_EQ(worker.unwound, 2);
    EXPECT_EQ(worker.finished, 0);
}

TEST(Thread, WaitsForTheThreadAndStopsIt) {
    Worker<Thread> worker(Mode::Polite);
    EXPECT_EQ(worker.getEvent(), nullptr);
    EXPECT_FALSE(worker.wait(0));  // no thread to wait for
    EXPECT_TRUE(worker.stop(500));
    ASSERT_TRUE(worker.start());
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_EQ(worker.running.WaitFor(kPatience), ewrSignaled);
    EXPECT_FALSE(worker.wait(0));  // still running
    EXPECT_TRUE(worker.stop());    // only the signal
    EXPECT_TRUE(worker.wait(-1));
    EXPECT_EQ(worker.finished, 1);
    EXPECT_TRUE(worker.IsRunning());  // until stopped
    EXPECT_TRUE(worker.stop(500));
    EXPECT_FALSE(worker.IsRunning());

    // Started again after the stop.
    ASSERT_TRUE(worker.start());
    EXPECT_EQ(worker.running.WaitFor(kPatience), ewrSignaled);
    EXPECT_FALSE(worker.stopAtStart);
    EXPECT_TRUE(worker.stop(-1));
    EXPECT_EQ(worker.runs, 2);
}

TEST(Thread, TheDestructorEndsAThreadThatDoesNotListen) {
    ClockSpeed fast(20);
    std::atomic<int> unwound{0};
    {
        struct Deaf : Thread {
            CEventObject running, never;
            std::atomic<int>* unwound = nullptr;
            bool main() override {
                Unwound guard{unwound};
                running.SetEvent();
                never.WaitFor(INFINITE);
                return true;
            }
        } deaf;
        deaf.unwound = &unwound;
        ASSERT_TRUE(deaf.start());
        EXPECT_EQ(deaf.running.WaitFor(kPatience), ewrSignaled);
        EXPECT_FALSE(deaf.wait(0.05));
    }
    EXPECT_EQ(unwound, 1);
}

TEST(Thread, TheBaseMainEndsAtOnce) {
    Thread plain;
    ASSERT_TRUE(plain.start());
    EXPECT_TRUE(plain.wait(-1));
    DWORD code = 7;
    EXPECT_TRUE(GetExitCodeThread(plain.getEvent(), &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(plain.stop(0));
}

// ---- state machines ---------------------------------------------------------

std::atomic<int> deletedStates{0};

// A state that answers a fixed next name, a given number of times its own name
// first, and records its runs.
class Step : public CStateEx {
public:
    Step(CString name, CString next, std::vector<CString>* log, int repeats = 0)
        : CStateEx(name), m_Next(next), m_pLog(log), m_nRepeats(repeats) {}
    ~Step() override { ++deletedStates; }
    CString Execute() override {
        m_pLog->push_back(GetStateName());
        if (m_nRepeats-- > 0) return GetStateName();
        return m_Next;
    }

private:
    CString m_Next;
    std::vector<CString>* m_pLog;
    int m_nRepeats;
};

struct MachineCase {
    const char* what;
    std::vector<std::vector<CString>> states;  // name, next[, repeats]
    bool result;
    std::vector<CString> runs;
};

TEST(StateMachine, RunsFromTheInitialStateUntilQuit) {
    const MachineCase cases[] = {
        {"two states",
         {{_T("STATE_INIT"), _T("Second")}, {_T("Second"), _T("QUIT_STATEMACHINE")}},
         true,
         {_T("STATE_INIT"), _T("Second")}},
        {"a name no state has",
         {{_T("STATE_INIT"), _T("Second")}, {_T("Second"), _T("Nowhere")}},
         false,
         {_T("STATE_INIT"), _T("Second")}},
        {"no initial state", {{_T("Second"), _T("QUIT_STATEMACHINE")}}, false, {}},
        {"an empty machine", {}, false, {}},
        {"names compare exactly",
         {{_T("STATE_INIT"), _T("quit_statemachine")},
          {_T("quit_statemachine"), _T("QUIT_STATEMACHINE")}},
         true,
         {_T("STATE_INIT"), _T("quit_statemachine")}},
        {"a state that answers its own name runs again",
         {{_T("STATE_INIT"), _T("QUIT_STATEMACHINE"), _T("2")}},
         true,
         {_T("STATE_INIT"), _T("STATE_INIT"), _T("STATE_INIT")}},
    };
    for (const MachineCase& c : cases) {
        std::vector<CString> log;
        int deletedBefore = deletedStates;
        {
            CStateMachineEx machine;
            for (const auto& s : c.states) {
                int repeats = s.size() > 2 ? _ttoi(s[2]) : 0;
                ASSERT_TRUE(machine.AddState(new Step(s[0], s[1], &log, repeats))) << c.what;
            }
            EXPECT_EQ(machine.Start(), c.result) << c.what;
        }
        EXPECT_EQ(log, c.runs) << c.what;
        EXPECT_EQ(deletedStates - deletedBefore, int(c.states.size())) << c.what;
    }
}

TEST(StateMachine, StatesAreNamedByCountAndNamesAreUnique) {
    std::vector<CString> log;
    Step first(CString(), _T("x"), &log);
    Step second(CString(), _T("x"), &log);
    int n = _ttoi(first.GetStateName().Mid(6));
    EXPECT_EQ(first.GetStateName().Left(6), _T("STATE_"));
    CString expected;
    expected.Format(_T("STATE_%d"), n + 1);
    EXPECT_EQ(second.GetStateName(), expected);

    EXPECT_FALSE(first.SetStateName(CString()));
    EXPECT_EQ(first.GetStateName().Left(6), _T("STATE_"));
    EXPECT_TRUE(first.SetStateName(_T("Renamed")));
    EXPECT_EQ(first.GetStateName(), _T("Renamed"));

    CStateMapEx map;
    EXPECT_FALSE(map.AddState(nullptr));
    EXPECT_TRUE(map.AddState(&first));
    Step twin(_T("Renamed"), _T("x"), &log);
    EXPECT_FALSE(map.AddState(&twin));
    EXPECT_TRUE(map.AddState(&second));
    EXPECT_EQ(map.GetSize(), 2);
    EXPECT_EQ(map[_T("Renamed")], &first);
    EXPECT_EQ(map[_T("renamed")], nullptr);
    // The map forgets its states without deleting them.
}

TEST(StateMachine, RunsInItsOwnThreadAndIsStoppedByItsEnd) {
    struct Blocking : CStateEx {
        CEventObject* entered;
        CEventObject never;
        std::atomic<DWORD>* thread;
        Blocking(CEventObject* e, std::atomic<DWORD>* t)
            : CStateEx(_T("STATE_INIT")), entered(e), thread(t) {}
        ~Blocking() override { ++deletedStates; }
        CString Execute() override {
            *thread = GetCurrentThreadId();
            entered->SetEvent();
            never.WaitFor(INFINITE);
            return _T("QUIT_STATEMACHINE");
        }
    };
    CEventObject entered;
    std::atomic<DWORD> thread{0};
    int deletedBefore = deletedStates;
    {
        CStateMachineEx machine;
        EXPECT_TRUE(machine.UseSeparateThread(true));
        ASSERT_TRUE(machine.AddState(new Blocking(&entered, &thread)));
        EXPECT_TRUE(machine.Start());
        EXPECT_EQ(entered.WaitFor(kPatience), ewrSignaled);
        EXPECT_TRUE(machine.IsRunning());
        EXPECT_NE(thread.load(), GetCurrentThreadId());
    }
    // The machine ended its thread at once and deleted its state.
    EXPECT_EQ(deletedStates - deletedBefore, 1);
}

TEST(WinThreadEx, IsMadeByRunTimeClass) {
    CObject* made = RUNTIME_CLASS(CWinThreadEx)->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CWinThread)));
    EXPECT_STREQ(RUNTIME_CLASS(CWinThreadEx)->m_lpszClassName, "CWinThreadEx");
    delete made;
}

}  // namespace
