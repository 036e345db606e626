// Worker and user-interface threads: AfxBeginThread in both forms, the message
// loop with idle processing, exit codes, suspension and auto-deletion, and each
// thread's record of its current message.
#include <afx.h>
#include <gtest/gtest.h>

#include "Width.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Starts real threads and checks them from outside through their handles, and from inside through
// a shared log and a WorkerData record. The queue thread logs its messages and idle calls and
// signals an event when a round of idling is over, which paces the test. Tests that read a thread
// object after its end switch m_bAutoDelete off before the thread runs; those that leave it on
// wait on a duplicated handle instead. The fixture makes new events and empties the log before
// each test.
constexpr UINT WM_TEST_NOTE = WM_APP + 1;  // logged with its wParam
constexpr UINT WM_TEST_QUIT = WM_APP + 2;  // PostQuitMessage(wParam)

// What the threads saw, in order.
std::mutex g_logLock;
std::vector<std::string> g_log;

void Note(const std::string& line) {
    std::lock_guard<std::mutex> guard(g_logLock);
    g_log.push_back(line);
}

// Swapping under the lock returns the lines and empties the log in one step, so no line is lost or
// seen twice.
std::vector<std::string> TakeLog() {
    std::lock_guard<std::mutex> guard(g_logLock);
    std::vector<std::string> log;
    log.swap(g_log);
    return log;
}

// Signalled each time the queue thread's idle processing is over.
HANDLE g_idleDone = nullptr;
// Signalled by the destructor of the failing thread.
HANDLE g_failingGone = nullptr;

// A user-interface thread that logs its messages and idle calls.
class CQueueThread : public CWinThread {
    DECLARE_DYNCREATE(CQueueThread)
public:
    // Runs on the new thread, where AfxGetThread must already give this object.
    BOOL InitInstance() override {
        Note(AfxGetThread() == this ? "init" : "init: wrong thread object");
        return TRUE;
    }
    // TRUE marks the message as handled. Both test messages are posted to the thread and not to a
    // window, so dispatching them would reach no window procedure. PostQuitMessage acts on the
    // calling thread's queue, so it has to be called here and not by the test.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_TEST_NOTE) {
            Note("note " + std::to_string(pMsg->wParam));
            return TRUE;
        }
        if (pMsg->message == WM_TEST_QUIT) {
            PostQuitMessage(static_cast<int>(pMsg->wParam));
            return TRUE;
        }
        return FALSE;
    }
    BOOL OnIdle(LONG lCount) override {
        Note("idle " + std::to_string(lCount));
        // TRUE asks for another idle call, so a round logs 0, 1 and 2. FALSE at 2 lets the loop
        // wait for the next message.
        if (lCount < 2) return TRUE;
        SetEvent(g_idleDone);
        return FALSE;
    }
};
IMPLEMENT_DYNCREATE(CQueueThread, CWinThread)

// A user-interface thread whose start fails.
class CFailingThread : public CWinThread {
    DECLARE_DYNCREATE(CFailingThread)
public:
    // Signals that the thread object was really destroyed, which the test could not ask of the
    // object itself.
    ~CFailingThread() override { SetEvent(g_failingGone); }
    BOOL InitInstance() override { return FALSE; }
    // Gives the thread's exit code even though InitInstance failed; 33 differs from the 0 that Run
    // would return.
    int ExitInstance() override { return 33; }
    int Run() override {
        Note("run after a failed start");
        return 0;
    }
};
IMPLEMENT_DYNCREATE(CFailingThread, CWinThread)

class CNotAThread : public CObject {
    // Has a runtime class but does not derive from CWinThread, so AfxBeginThread must refuse it.
    DECLARE_DYNCREATE(CNotAThread)
};
IMPLEMENT_DYNCREATE(CNotAThread, CObject)

struct WorkerData {
    LONG runs = 0;
    CWinThread* seenThread = nullptr;
    MSG* seenMessage = nullptr;
    BOOL endEarly = FALSE;
};

UINT AFX_CDECL Worker(LPVOID parameter) {
    WorkerData* data = static_cast<WorkerData*>(parameter);
    InterlockedIncrement(&data->runs);
    data->seenThread = AfxGetThread();
    data->seenMessage = AfxGetCurrentMessage();
    // AfxEndThread does not return, so the exit code is 21 here and 12 when the function runs to
    // its end.
    if (data->endEarly) AfxEndThread(21);
    return 12;
}

DWORD ExitCodeOf(HANDLE thread) {
    // The wait comes first because a running thread has no exit code yet; GetExitCodeThread would
    // report STILL_ACTIVE.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, INFINITE));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    return code;
}

class WIDTH_SUITE(AppThread) : public ::testing::Test {
protected:
    void SetUp() override {
        // Auto-reset: a successful wait uses up the signal, so a second wait needs a second round
        // of idling.
        g_idleDone = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        // Manual-reset: once the destructor has run, the event stays set.
        g_failingGone = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        TakeLog();
    }
    void TearDown() override {
        CloseHandle(g_idleDone);
        CloseHandle(g_failingGone);
    }
};

}  // namespace

TEST_F(WIDTH_SUITE(AppThread), WorkerRunsSuspendedUntilResumedAndGivesItsExitCode) {
    struct Case {
        BOOL endEarly;
        DWORD exitCode;
    };
    for (const Case& c : {Case{FALSE, 12}, Case{TRUE, 21}}) {
        SCOPED_TRACE(c.endEarly);
        WorkerData data;
        data.endEarly = c.endEarly;
        CWinThread* thread = AfxBeginThread(Worker, &data, THREAD_PRIORITY_BELOW_NORMAL, 256 * 1024,
                                            CREATE_SUSPENDED);
        ASSERT_NE(nullptr, thread);
        // Must be set while the thread is still suspended. Otherwise the object could delete
        // itself at the thread's end, before the checks below read it.
        thread->m_bAutoDelete = FALSE;
        EXPECT_NE(0u, thread->m_nThreadID);
        EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, thread->GetThreadPriority());
        EXPECT_EQ(0, data.runs);
        EXPECT_EQ(1u, thread->ResumeThread());  // it was suspended once
        EXPECT_EQ(c.exitCode, ExitCodeOf(*thread));
        EXPECT_EQ(1, data.runs);
        EXPECT_EQ(thread, data.seenThread);
        EXPECT_EQ(&thread->m_msgCur, data.seenMessage);
        delete thread;
    }
}

TEST_F(WIDTH_SUITE(AppThread), AutoDeletedWorkerLeavesNothingBehind) {
    WorkerData data;
    CWinThread* thread = AfxBeginThread(Worker, &data, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(nullptr, thread);
    HANDLE handle = nullptr;
    // The thread object is deleted at the thread's end, so the test waits on a handle of its own.
    // After ResumeThread the pointer must not be used any more.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), thread->m_hThread, GetCurrentProcess(),
                                &handle, 0, FALSE, DUPLICATE_SAME_ACCESS));
    thread->ResumeThread();
    EXPECT_EQ(12u, ExitCodeOf(handle));
    CloseHandle(handle);
}

TEST_F(WIDTH_SUITE(AppThread), MessageLoopHandlesPostedMessagesIdlesAndQuits) {
    CWinThread* thread =
        AfxBeginThread(RUNTIME_CLASS(CQueueThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(nullptr, thread);
    ASSERT_TRUE(thread->IsKindOf(RUNTIME_CLASS(CQueueThread)));
    thread->m_bAutoDelete = FALSE;
    // The queue is there before the thread first runs.
    EXPECT_TRUE(thread->PostThreadMessage(WM_TEST_NOTE, 1, 0));
    EXPECT_TRUE(thread->PostThreadMessage(WM_TEST_NOTE, 2, 0));
    thread->ResumeThread();
    // Waits until the first round has logged idle 2, so that note 3 cannot slip in between the
    // earlier lines.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_idleDone, INFINITE));
    // A message after idling starts idle processing over.
    EXPECT_TRUE(PostThreadMessage(thread->m_nThreadID, WM_TEST_NOTE, 3, 0));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_idleDone, INFINITE));
    EXPECT_TRUE(thread->PostThreadMessage(WM_TEST_QUIT, 9, 0));
    EXPECT_EQ(9u, ExitCodeOf(thread->m_hThread));
    // The exit code is the WM_QUIT's, as ExitInstance reads it from the last message.
    EXPECT_EQ(static_cast<UINT>(WM_QUIT), thread->m_msgCur.message);
    // Both early notes come before any idling because idle calls wait until the queue is empty.
    // The count starts at 0 again after note 3, and the quit message adds no line.
    EXPECT_EQ(std::vector<std::string>({"init", "note 1", "note 2", "idle 0", "idle 1", "idle 2",
                                        "note 3", "idle 0", "idle 1", "idle 2"}),
              TakeLog());
    delete thread;
}

TEST_F(WIDTH_SUITE(AppThread), FailedInitInstanceEndsTheThreadAndDeletesIt) {
    CWinThread* thread =
        AfxBeginThread(RUNTIME_CLASS(CFailingThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(nullptr, thread);
    EXPECT_TRUE(thread->m_bAutoDelete);
    HANDLE handle = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), thread->m_hThread, GetCurrentProcess(),
                                &handle, 0, FALSE, DUPLICATE_SAME_ACCESS));
    thread->ResumeThread();
    EXPECT_EQ(33u, ExitCodeOf(handle));
    CloseHandle(handle);
    // A timeout of 0 is enough: the destructor has to run before the thread's handle is signalled.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_failingGone, 0));
    // An empty log shows that Run was not entered.
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(WIDTH_SUITE(AppThread), ThreadObjectsOfTheirOwnMaking) {
    // CreateThread on an object the caller made and keeps.
    WorkerData data;
    CWinThread thread(Worker, &data);
    // The object lives on the stack, so the framework must not delete it. CreateThread starts the
    // thread at once, which is why this comes first.
    thread.m_bAutoDelete = FALSE;
    ASSERT_TRUE(thread.CreateThread());
    EXPECT_FALSE(thread.CreateThread());  // one thread per object
    EXPECT_EQ(12u, ExitCodeOf(thread.m_hThread));
    EXPECT_EQ(&thread, data.seenThread);
}

TEST_F(WIDTH_SUITE(AppThread), RejectsWhatIsNotAThread) {
    EXPECT_EQ(nullptr, AfxBeginThread(static_cast<AFX_THREADPROC>(nullptr), nullptr));
    EXPECT_EQ(nullptr, AfxBeginThread(RUNTIME_CLASS(CNotAThread)));
    EXPECT_EQ(nullptr, AfxBeginThread(static_cast<CRuntimeClass*>(nullptr)));
    // No application object and no framework thread here.
    EXPECT_EQ(nullptr, AfxGetThread());
    EXPECT_EQ(nullptr, AfxGetApp());
}

TEST_F(WIDTH_SUITE(AppThread), AThreadWithoutAThreadObjectKeepsItsOwnCurrentMessage) {
    MSG* own = AfxGetCurrentMessage();
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(own, AfxGetCurrentMessage());
    MSG* other = nullptr;
    // The join makes the write to other visible here. The pointer is compared but not followed, as
    // its thread has ended.
    std::thread([&other] { other = AfxGetCurrentMessage(); }).join();
    EXPECT_NE(nullptr, other);
    EXPECT_NE(own, other);
}
