// Tasks: a derived task records its hooks and where they ran; its own messages,
// a timer, stopping (in time, by termination, right after Run, across the tick
// count's wrap), and its XML and archive forms.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "ArchiveBytes.h"
#include "EventObject.h"
#include "Task.h"
#include "machine/Clock.h"
#include "machine/DebugSink.h"
#include "machine/Unicode.h"

namespace {

// Milliseconds on the layer's clock, so a test that runs at speed 20 waits at most about three
// real seconds before it fails.
constexpr DWORD kPatience = 60000;

// Messages of the recording task.
constexpr UINT kBlock = WM_USER + 2;    // blocks until terminated
constexpr UINT kLongJob = WM_USER + 3;  // works 100 ms
constexpr UINT kRefused = WM_USER + 6;  // not handled

// Sets the clock speed for a scope and puts 1.0 back at its end, even when an ASSERT leaves the
// test early. Declare it before the task: locals are destroyed in reverse order, so the task's own
// Stop still runs at the chosen speed.
struct ClockSpeed {
    explicit ClockSpeed(double speed) { plat::SetClockSpeed(speed); }
    ~ClockSpeed() { plat::SetClockSpeed(1.0); }
};

// Turns a CString into bytes for the failure messages, in either text width of the build.
std::string Narrow(const CString& text) {
#ifdef UNICODE
    return plat::Utf16ToUtf8(std::u16string(text.GetString()));
#else
    return std::string(text.GetString());
#endif
}

// Appends each hook it overrides, apart from the timer and the description, to a list, with the
// thread it ran in. The tests compare that list with the expected order. Only OnMessageMap has
// behaviour of its own, chosen by the message number.
class RecordingTask : public CTask {
public:
    // The constructing thread counts as the owner. Hooks that run in any other thread are recorded
    // as "@worker".
    RecordingTask() : m_dwOwner(GetCurrentThreadId()) {}
    // Stops here and not only in the base: once this destructor is done, the hooks above and the
    // lock and list they use are gone, while a running worker would still call them.
    ~RecordingTask() override { Stop(); }

    // Returns a copy made under the lock, so a caller can walk it while the worker goes on
    // appending.
    std::vector<std::string> Hooks() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Hooks;
    }
    // Compares whole entries, so the text must include the parameters and the "@owner" or
    // "@worker" ending.
    bool Heard(const std::string& hook) {
        for (const std::string& h : Hooks())
            if (h == hook) return true;
        return false;
    }

    // This and initResult are plain fields that the worker reads in InitInstance, so set them
    // before Run.
    unsigned int timerMs = 0;
    bool initResult = true;
    CEventObject blocked, ticked;
    std::atomic<int> ticks{0}, unwound{0};
    // 0 means that no timer was made. The id is kept after ExitInstance, because a test looks for
    // it in the trace once the task has stopped.
    std::atomic<unsigned int> timerId{0};
    std::atomic<DWORD> worker{0};

    using CTask::TimerProc;

protected:
    bool OnInitialize() override {
        Record("OnInitialize");
        return true;
    }
    bool InitInstance() override {
        worker = GetCurrentThreadId();
        Record("InitInstance");
        if (timerMs) timerId = CreateTimer(timerMs);
        return initResult;
    }
    bool OnMessageMap(unsigned int message, unsigned int wParam, LONG lParam) override {
        // Numbers are recorded in decimal: WM_USER + 1 with 7 and 9 becomes "OnMessageMap 1025 7
        // 9". lParam is signed, so -2 stays "-2".
        Record("OnMessageMap " + std::to_string(message) + " " + std::to_string(wParam) + " " +
               std::to_string(lParam));
        if (message == kBlock) {
            // Its destructor counts only if the stack is unwound, which shows that a terminated
            // worker still runs the destructors of its locals.
            struct Guard {
                std::atomic<int>* count;
                ~Guard() { ++*count; }
            } guard{&unwound};
            CEventObject never;
            // Signalled only after the guard and the event exist, so a test that has seen it knows
            // that the worker is inside this handler and has its guard in place.
            blocked.SetEvent();
            // Nobody else can reach this local event, so the wait ends only when the worker is
            // terminated.
            never.WaitFor(INFINITE);
        }
        // Nobody signals the temporary event, so this is a plain delay of 100 ms on the worker.
        if (message == kLongJob) CEventObject().WaitFor(100);
        return message != kRefused;
    }
    bool OnQuit(unsigned int wParam, LONG lParam) override {
        Record("OnQuit " + std::to_string(wParam) + " " + std::to_string(lParam));
        return true;
    }
    bool OnTimer(unsigned int id) override {
        // The tests run left to right: a tick counts only for this task's timer and in the worker
        // thread. The event is set at exactly the third tick, not again at later ones.
        if (id == timerId && GetCurrentThreadId() == worker && ++ticks == 3) ticked.SetEvent();
        return true;
    }
    int ExitInstance() override {
        Record("ExitInstance");
        if (timerId) {
            // The first call must find the timer and the second must not. The second leaves the
            // "Timer entry not found" line that the timer test looks for.
            EXPECT_NE(DestroyTimer(timerId), 0);
            EXPECT_EQ(DestroyTimer(timerId), 0);  // gone: traced
        }
        return 5;
    }
    bool OnUninitialize() override {
        Record("OnUninitialize");
        return CTask::OnUninitialize();
    }
    // The trace lines carry this text in brackets, so the expected lines of the tests depend on
    // it.
    CString GetDescription() override { return _T("recorder"); }

private:
    // Both threads come through here, hence the lock. The ending is chosen by comparing the
    // running thread with the constructing one.
    void Record(const std::string& hook) {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Hooks.push_back(hook + (GetCurrentThreadId() == m_dwOwner ? "@owner" : "@worker"));
    }

    DWORD m_dwOwner;
    std::mutex m_Lock;
    std::vector<std::string> m_Hooks;
};

// Looks for a fragment anywhere in the captured text. Most fragments start at "] ", which leaves
// the changing part of the prefix out of the comparison.
bool Traced(const plat::DebugCapture& capture, const std::string& text) {
    return capture.Text().find(text) != std::string::npos;
}

TEST(Task, RunsItsHooksInTheirThreadsAndTracesThem) {
    plat::DebugCapture capture;
    RecordingTask task;
    EXPECT_FALSE(task.IsRunning());
    task.Run();
    EXPECT_TRUE(task.IsRunning());
    DWORD id = task.GetThreadID();
    task.Run();  // one thread only
    // The same id after a second Run shows that the first worker was kept.
    EXPECT_EQ(task.GetThreadID(), id);
    EXPECT_NE(task.GetHandle(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(task.PostThreadMessageW(WM_USER + 1, 7, 9), TRUE);
    task.Stop();
    EXPECT_FALSE(task.IsRunning());
    EXPECT_EQ(task.GetHandle(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(task.GetThreadID(), 0xFFFFFFFFu);
    EXPECT_EQ(task.worker.load(), id);
    const std::vector<std::string> expected = {
        "OnInitialize@owner", "InitInstance@worker", "OnMessageMap 1025 7 9@worker",
        "OnQuit 0 0@worker",  "ExitInstance@worker", "OnUninitialize@owner"};
    // Compares the whole list, so an extra, missing or reordered hook fails. The message posted
    // before Stop must be handled before the quit.
    EXPECT_EQ(task.Hooks(), expected);

    const char* lines[] = {
        "[Task, ",
        "] My Task Thread is working (recorder)\r\n",
        "] CTask::PostThreadMessage(0x401,0x7,0x9) this=0x",
        "] new message(s) in queue\r\n",
        "] one new message for Task (recorder) (1)...\r\n",
        "] one new message for Task (recorder) (0)...\r\n",
        "] TIM_QUIT Message Received (recorder) : Exiting Task...\r\n",
        "] OnUninitialize()\r\n",
        "] Thread duration (recorder) : 0:00:",
    };
    // Each line is searched for on its own; their order in the trace is not checked.
    for (const char* line : lines) EXPECT_TRUE(Traced(capture, line)) << line;

    // Stopped tasks stop once; a task that never ran does nothing.
    task.Stop();
    RecordingTask idle;
    idle.Stop();
    EXPECT_TRUE(idle.Hooks().empty());
}

TEST(Task, OwnMessagesReachTheMapAndOthersAreDispatched) {
    plat::DebugCapture capture;
    RecordingTask task;
    task.Run();
    // The numbers probe the edges of the task's range. WM_USER + 0xFFFF is 1024 + 65535 = 66559
    // and still reaches the map; WM_USER + 0x10000 is one past it and is missing from the expected
    // hooks.
    const UINT messages[] = {WM_USER + 5, kRefused, WM_USER + 0xFFFF, WM_USER + 0x10000, WM_APP};
    for (UINT message : messages) EXPECT_NE(task.PostThreadMessageW(message, 1, -2), 0);
    task.Stop();
    const std::vector<std::string> expected = {
        "OnInitialize@owner",
        "InitInstance@worker",
        "OnMessageMap 1029 1 -2@worker",
        "OnMessageMap 1030 1 -2@worker",
        "OnMessageMap 66559 1 -2@worker",
        "OnMessageMap 32768 1 -2@worker",  // WM_APP lies within the task's range
        "OnQuit 0 0@worker",
        "ExitInstance@worker",
        "OnUninitialize@owner"};
    EXPECT_EQ(task.Hooks(), expected);
    // The trace gives the message less WM_USER: 1029 shows as 5 and 1030 as 6. The message outside
    // the range is traced as well, as 65536.
    EXPECT_TRUE(Traced(capture, "] one new message for Task (recorder) (5)...\r\n"));
    EXPECT_TRUE(Traced(capture, "] Message 6 not Handled : (recorder)\r\n"));
    EXPECT_TRUE(Traced(capture, "] one new message for Task (recorder) (65536)...\r\n"));
    EXPECT_FALSE(Traced(capture, "Message 5 not Handled"));
}

TEST(Task, MessagesAndAStopRightAfterRunAreHeard) {
    ClockSpeed fast(1);  // a lost quit would cost the full four seconds
    // Repeated because the outcome depends on how far the new thread has come when the post and
    // the stop arrive.
    for (int round = 0; round < 20; ++round) {
        RecordingTask task;
        task.Run();
        // Windows refuses a post to a thread that has no message queue yet, so success here means
        // the worker's queue exists once Run has returned.
        EXPECT_NE(task.PostThreadMessageW(WM_USER + 1, round, 0), 0) << round;
        task.Stop();
        EXPECT_TRUE(task.Heard("OnMessageMap 1025 " + std::to_string(round) + " 0@worker"))
            << round;
        EXPECT_TRUE(task.Heard("ExitInstance@worker")) << round;

        // The same race with nothing posted first, so the quit is the first message the worker
        // gets.
        RecordingTask quiet;
        quiet.Run();
        quiet.Stop();
        EXPECT_TRUE(quiet.Heard("OnQuit 0 0@worker")) << round;
    }
}

TEST(Task, ATimerTicksInTheWorker) {
    plat::DebugCapture capture;
    RecordingTask task;
    task.timerMs = 10;
    task.Run();
    EXPECT_EQ(task.ticked.WaitFor(kPatience), ewrSignaled);
    task.Stop();
    EXPECT_GE(task.ticks, 3);
    EXPECT_TRUE(task.Heard("ExitInstance@worker"));
    EXPECT_TRUE(
        Traced(capture, "] Timer entry not found (" + std::to_string(task.timerId) + ")...\r\n"));

    // A timer id no task made belongs to no task's trace.
    capture.Clear();
    RecordingTask::TimerProc(nullptr, WM_TIMER, 4242, 0);
    EXPECT_EQ(capture.Text(), "Did not find the task for timer ID=4242\r\n");
}

TEST(Task, AWorkerThatIgnoresTheQuitIsTerminatedAfterTheTimeout) {
    ClockSpeed fast(20);
    plat::DebugCapture capture;
    RecordingTask task;
    task.LoadFromXMLString(
        _T("<Task><TerminateTimeout>3000</TerminateTimeout>")
        _T("<TerminateSleepTime>50</TerminateSleepTime></Task>"));
    task.Run();
    EXPECT_NE(task.PostThreadMessageW(kBlock, 0, 0), 0);
    // Without this wait Stop could come before the blocking message is handled, and the worker
    // might quit in the normal way.
    ASSERT_EQ(task.blocked.WaitFor(kPatience), ewrSignaled);
    DWORD before = GetTickCount();
    task.Stop(500);
    // Unsigned subtraction gives the right span even if the tick count wraps in between.
    EXPECT_GE(GetTickCount() - before, 500u);
    EXPECT_FALSE(task.IsRunning());
    EXPECT_EQ(task.unwound, 1);  // ended at its wait, destructors run
    // The worker never came back from its message handler, so neither the quit nor ExitInstance
    // was reached. OnUninitialize still runs, because it belongs to the owner's side.
    EXPECT_FALSE(task.Heard("OnQuit 0 0@worker"));
    EXPECT_FALSE(task.Heard("ExitInstance@worker"));
    EXPECT_TRUE(task.Heard("OnUninitialize@owner"));
    EXPECT_TRUE(Traced(capture, "] Waiting for Task Thread Ending... (SleepTime: 50)\r\n"));
    // The timeout was this call's only.
    CString xml = task.ToXMLString();
    EXPECT_NE(xml.Find(_T("<TerminateTimeout>3000</TerminateTimeout>")), -1) << Narrow(xml);

    // It runs again afterwards.
    task.Run();
    task.Stop();
    EXPECT_TRUE(task.Heard("ExitInstance@worker"));
}

TEST(Task, ASleepTimeFromAFileNeverOutlastsTheTimeout) {
    ClockSpeed fast(20);
    RecordingTask task;
    // As an unsigned number of milliseconds, -1 is 4294967295, or more than 49 days.
    task.LoadFromXMLString(_T("<Task><TerminateSleepTime>-1</TerminateSleepTime></Task>"));
    task.Run();
    EXPECT_NE(task.PostThreadMessageW(kBlock, 0, 0), 0);
    ASSERT_EQ(task.blocked.WaitFor(kPatience), ewrSignaled);
    task.Stop(500);  // ends, terminating the worker, rather than sleeping for weeks
    EXPECT_FALSE(task.IsRunning());
    EXPECT_EQ(task.unwound, 1);

    // Waiting for a blocked worker's end terminates it when the time is up.
    task.LoadFromXMLString(_T("<Task/>"));
    task.Run();
    EXPECT_NE(task.PostThreadMessageW(kBlock, 0, 0), 0);
    ASSERT_EQ(task.blocked.WaitFor(kPatience), ewrSignaled);
    EXPECT_FALSE(task.WaitingForThreadEnd(100));
    EXPECT_FALSE(task.WaitingForThreadEnd2(100));
    EXPECT_TRUE(task.WaitingForThreadEnd(kPatience));  // it unwound
    // The count carries over from the first run: one unwinding then and one now.
    EXPECT_EQ(task.unwound, 2);
    task.Stop();
}

TEST(Task, TheStopDeadlineHoldsAcrossTheTickCountsWrap) {
    RecordingTask task;
    task.Run();
    // Keeps the worker busy for 100 ms, so that Stop has to wait while the tick count wraps.
    EXPECT_NE(task.PostThreadMessageW(kLongJob, 0, 0), 0);
    // The count starts at 0xFFFFFFE1 and reaches 0 after 31 ms, well within the 100 ms job. With
    // the default timeout of 4000, start plus timeout wraps to 3969, so comparing the count
    // directly with that sum would give up at once.
    plat::SetTickCountStart(0xFFFFFFFFu - 30);
    plat::DebugCapture capture;
    task.Stop();
    EXPECT_LT(GetTickCount(), 0x80000000u);  // it wrapped while stopping
    // Shows that Stop really waited; the two hooks below show that the worker ended by itself and
    // was not terminated.
    EXPECT_TRUE(Traced(capture, "] Waiting for Task Thread Ending... (SleepTime: 10)\r\n"));
    EXPECT_TRUE(task.Heard("OnQuit 0 0@worker"));
    EXPECT_TRUE(task.Heard("ExitInstance@worker"));
}

TEST(Task, AFailedInitEndsTheThread) {
    plat::DebugCapture capture;
    RecordingTask task;
    task.initResult = false;
    task.Run();
    task.Stop();
    // No OnQuit here, as the message loop is not entered, yet ExitInstance still runs after a
    // failed InitInstance.
    const std::vector<std::string> expected = {"OnInitialize@owner", "InitInstance@worker",
                                               "ExitInstance@worker", "OnUninitialize@owner"};
    EXPECT_EQ(task.Hooks(), expected);
    EXPECT_TRUE(Traced(capture, "] InitInstance failed : ending thread...\r\n"));
    EXPECT_FALSE(Traced(capture, "Thread is working"));
}

TEST(Task, PriorityMessagesAndFlagsWhileNotRunning) {
    RecordingTask task;
    EXPECT_EQ(task.PostThreadMessageW(WM_USER + 1, 0, 0), 0);
    EXPECT_TRUE(task.WaitingForThreadEnd2(INFINITE));  // no worker to wait for
    EXPECT_TRUE(task.WaitingForThreadEnd(INFINITE));
    EXPECT_EQ(task.GetThreadPriority(), 65535);
    // A priority set without a worker is refused and not remembered: after Run the thread has the
    // normal one.
    EXPECT_EQ(task.SetThreadPriority(THREAD_PRIORITY_HIGHEST), 0);
    EXPECT_EQ(task.GetPublicDescription(), _T("recorder"));
    EXPECT_FALSE(task.IsSuspended());
    // Suspending works on a flag that needs no worker, and the flag does not keep Run from
    // starting one.
    task.Suspend();
    EXPECT_TRUE(task.IsSuspended());
    task.Run();
    EXPECT_EQ(task.GetThreadPriority(), THREAD_PRIORITY_NORMAL);
    EXPECT_NE(task.SetThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL), 0);
    EXPECT_EQ(task.GetThreadPriority(), THREAD_PRIORITY_ABOVE_NORMAL);
    task.Resume();
    EXPECT_FALSE(task.IsSuspended());
    task.Stop();
    EXPECT_TRUE(task.Hooks().empty() == false);
}

TEST(TaskForms, XMLHasTheTwoSettingsAndNoClass) {
    CTask task;
    EXPECT_EQ(task._GetClassName(), _T("CTask"));
    EXPECT_EQ(task._GetObjectName(), _T("Task"));
    EXPECT_TRUE(task._GetLocalizeEnable());
    CString xml = task.ToXMLString();
    EXPECT_NE(xml.Find(_T("<Task>")), -1) << Narrow(xml);
    EXPECT_NE(xml.Find(_T("<TerminateTimeout>4000</TerminateTimeout>")), -1) << Narrow(xml);
    EXPECT_NE(xml.Find(_T("<TerminateSleepTime>10</TerminateSleepTime>")), -1) << Narrow(xml);
    EXPECT_EQ(xml.Find(_T("Class")), -1) << Narrow(xml);

    // The expected texts end in "<", so the whole value must match: 2500 would not pass for 250.
    struct {
        const TCHAR* xml;
        const TCHAR* timeout;
        const TCHAR* sleep;
    } cases[] = {
        {_T("<Task><TerminateTimeout>250</TerminateTimeout></Task>"), _T("<TerminateTimeout>250<"),
         _T("<TerminateSleepTime>10<")},
        {_T("<Task><TerminateSleepTime>50</TerminateSleepTime></Task>"),
         _T("<TerminateTimeout>4000<"), _T("<TerminateSleepTime>50<")},
        {_T("<Other/>"), _T("<TerminateTimeout>4000<"), _T("<TerminateSleepTime>10<")},
    };
    for (const auto& c : cases) {
        CTask loaded;
        // A value that is neither the default nor in any case, so finding 4000 afterwards proves
        // that loading put the default back for a missing element.
        loaded.SetTerminateTimeout(1);
        loaded.LoadFromXMLString(c.xml);
        CString saved = loaded.ToXMLString();
        EXPECT_NE(saved.Find(c.timeout), -1) << Narrow(saved);
        EXPECT_NE(saved.Find(c.sleep), -1) << Narrow(saved);
    }
    EXPECT_FALSE(task.LoadFromXML(nullptr));
    EXPECT_EQ(task.SaveToXML(nullptr), nullptr);
}

TEST(TaskForms, ArchiveHasTheSettingsBeforeTheBasePart) {
    CTask task;
    task.SetTerminateTimeout(1234);
    // The order is the format: timeout, sleep time, class name, object name. 10 is the default
    // sleep time.
    Bytes expected;
    PutInt(expected, 1234);
    PutInt(expected, 10);
    PutString(expected, "CTask");
    PutString(expected, "Task");
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { task.Serialize(ar); }), expected);

    Bytes other;
    PutInt(other, 700);
    PutInt(other, 25);
    PutString(other, "CTask");
    PutString(other, "Worker");
    CTask loaded;
    EXPECT_EQ(LoadBytes(other, [&](CArchive& ar) { loaded.Serialize(ar); }), 0);
    // The object name comes from the archive and then names the root element of the XML.
    EXPECT_EQ(loaded._GetObjectName(), _T("Worker"));
    CString xml = loaded.ToXMLString();
    EXPECT_NE(xml.Find(_T("<Worker><TerminateTimeout>700</TerminateTimeout>")), -1) << Narrow(xml);
    EXPECT_NE(xml.Find(_T("<TerminateSleepTime>25</TerminateSleepTime>")), -1) << Narrow(xml);
}

}  // namespace
