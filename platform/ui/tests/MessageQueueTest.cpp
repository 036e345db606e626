// The threads' message queues: order, filters, quitting, waits and termination.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "TestThreads.h"
#include "machine/Clock.h"
#include "plat/MessageQueue.h"

namespace {

// Each test starts with an empty queue on the test thread.
void Drain() {
    // No window or range filter, so a pending WM_QUIT is taken out as well and cannot end up in
    // the next test.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// Only a value to compare in filters; no window stands behind it.
HWND FakeWindow(uintptr_t n) { return reinterpret_cast<HWND>(n); }

// Owns a manual-reset event that starts unset. Once set it stays set, so it does not matter
// whether the waiter or the setter comes first. Threads that use the handle must be joined before
// the owner leaves scope.
struct EventHandle {
    HANDLE h = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ~EventHandle() { CloseHandle(h); }
};

TEST(MessageQueue, PostedMessagesComeInOrderAndPeekCanLeaveThem) {
    Drain();
    DWORD me = GetCurrentThreadId();
    // Each message carries its index in all three fields, so a swap or a lost sign in lParam would
    // show.
    for (UINT i = 0; i < 3; ++i) ASSERT_TRUE(PostThreadMessageA(me, WM_USER + i, i, -LPARAM(i)));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, UINT(WM_USER));
    EXPECT_EQ(msg.hwnd, nullptr);
    // Starts again at 0: the peek above left the first message in place.
    for (UINT i = 0; i < 3; ++i) {
        ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
        EXPECT_EQ(msg.message, WM_USER + i);
        EXPECT_EQ(msg.wParam, WPARAM(i));
        EXPECT_EQ(msg.lParam, -LPARAM(i));
        // GetMessageTime reports the time of the message last retrieved.
        EXPECT_EQ(GetMessageTime(), LONG(msg.time));
    }
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageQueue, FiltersPickByRangeAndWindow) {
    Drain();
    DWORD me = GetCurrentThreadId();
    // The queue now holds, in order, one message for window 0x100, a thread message, one for
    // window 0x200 and another thread message. Each case finds the first that fits its filter.
    ASSERT_TRUE(plat::PostToThread(me, FakeWindow(0x100), WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostThreadMessageA(me, WM_APP, 0, 0));
    ASSERT_TRUE(plat::PostToThread(me, FakeWindow(0x200), WM_USER + 5, 0, 0));
    ASSERT_TRUE(PostThreadMessageA(me, WM_TIMER, 0, 0));
    // A range of 0 to 0 means no range filter. A window of -1 takes only messages without a
    // window, so it skips WM_USER + 1 and finds WM_APP.
    struct Case {
        HWND hwnd;
        UINT first, last;
        UINT expected;  // WM_NULL: nothing matches
    } cases[] = {
        {nullptr, WM_USER + 5, WM_USER + 5, WM_USER + 5},
        {nullptr, WM_APP, 0xFFFF, WM_APP},
        {FakeWindow(0x100), 0, 0, WM_USER + 1},
        {reinterpret_cast<HWND>(LONG_PTR(-1)), 0, 0, WM_APP},
        {FakeWindow(0x300), 0, 0, WM_NULL},
        {nullptr, WM_USER + 2, WM_USER + 4, WM_NULL},
        {nullptr, WM_TIMER, WM_TIMER, WM_TIMER},
    };
    for (const Case& c : cases) {
        MSG msg;
        // PM_NOREMOVE keeps the queue the same for every case.
        BOOL found = PeekMessageA(&msg, c.hwnd, c.first, c.last, PM_NOREMOVE);
        EXPECT_EQ(found != FALSE, c.expected != WM_NULL) << c.first;
        if (found) {
            EXPECT_EQ(msg.message, c.expected);
        }
    }
    MSG msg;
    // Takes a message from behind two others, so that the next check can show their order is
    // untouched.
    ASSERT_TRUE(PeekMessageA(&msg, FakeWindow(0x200), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, FakeWindow(0x200));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_USER + 1));  // the rest keep their order
    // Only input was asked for: posted messages stay.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT));
    // Takes WM_APP; the posted WM_TIMER is left for the next test's Drain.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE));
}

TEST(MessageQueue, QuitComesAfterPostedMessagesWhateverTheFilter) {
    Drain();
    DWORD me = GetCurrentThreadId();
    ASSERT_TRUE(PostThreadMessageA(me, WM_USER, 0, 0));
    // Called between the two posts, yet the quit is delivered after both: it is a pending state of
    // the thread, not an entry with a place in the queue.
    PostQuitMessage(7);
    ASSERT_TRUE(PostThreadMessageA(me, WM_USER + 1, 0, 0));
    MSG msg;
    // The filter excludes both posted messages: WM_QUIT is there for it.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_NOREMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, UINT(WM_USER));
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, UINT(WM_USER + 1));
    // GetMessageA returns FALSE for WM_QUIT, which is what ends an ordinary message loop; the exit
    // code arrives in wParam.
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, WPARAM(7));
    // The quit is delivered once and is then gone.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageQueue, PostingNeedsAThreadWithAQueue) {
    Drain();
    EventHandle go;
    // A thread that never makes a message call has no queue.
    std::thread quiet([&] { WaitForSingleObject(go.h, INFINITE); });
    DWORD quietId = 0;
    {
        std::thread probe([&] { quietId = GetCurrentThreadId(); });
        probe.join();
    }
    // The probe has ended: its id names no queue either.
    for (DWORD id : {DWORD(0), quietId}) {
        // Reset on each pass, so that the error must come from this pass's post.
        SetLastError(0);
        EXPECT_FALSE(PostThreadMessageA(id, WM_USER, 0, 0));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_THREAD_ID));
    }
    // Releases the waiting thread; without it the join would never return.
    SetEvent(go.h);
    quiet.join();
    MSG msg;
    SetLastError(0);
    // Failure is -1, which is neither TRUE nor FALSE. A loop therefore has to test for a result
    // above 0, as the one in the next test does.
    EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageQueue, AThreadLoopReceivesWhatOthersPost) {
    EventHandle ready;
    DWORD loopId = 0;
    WPARAM sum = 0;
    int exitCode = -1;
    // The loop thread writes loopId before it sets the event, and the test reads it only after the
    // wait. In the same way sum and exitCode are read only after the join, so no lock is needed.
    std::thread loop([&] {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
        loopId = GetCurrentThreadId();
        SetEvent(ready.h);
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) sum += msg.wParam;
        // The loop ended on WM_QUIT, so msg still holds it and wParam is the exit code.
        exitCode = static_cast<int>(msg.wParam);
    });
    ASSERT_EQ(WaitForSingleObject(ready.h, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(plat::ThreadHasQueue(loopId));
    for (WPARAM i = 1; i <= 100; ++i) ASSERT_TRUE(PostThreadMessageA(loopId, WM_USER, i, 0));
    // Posted like any other message, behind the 100 numbers, so the loop adds up all of them
    // first: 100 * 101 / 2 = 5050.
    ASSERT_TRUE(PostThreadMessageA(loopId, WM_QUIT, 3, 0));
    loop.join();
    EXPECT_EQ(sum, WPARAM(5050));
    EXPECT_EQ(exitCode, 3);
    EXPECT_FALSE(plat::ThreadHasQueue(loopId));  // the queue went with its thread
}

TEST(MessageQueue, AWaitingLoopFollowsAChangeOfTheClocksSpeed) {
    std::promise<pid_t> tid;
    auto message = std::async(std::launch::async, [&] {
        MSG msg{};
        UINT_PTR timer = SetTimer(nullptr, 0, 600000, nullptr);
        // Sent after the timer is set and before the wait, so the test knows which thread to
        // watch.
        tid.set_value(plat::testing::CurrentTid());
        GetMessageA(&msg, nullptr, 0, 0);
        KillTimer(nullptr, timer);
        return msg.message;
    });
    pid_t loop = tid.get_future().get();
    // The speed must change while the loop is already asleep, or the test would not show that a
    // sleeping wait is woken. The count bounds the polling.
    for (int i = 0; i < 1000000 && !plat::testing::ThreadAsleep(loop); ++i)
        std::this_thread::yield();
    plat::SetClockSpeed(1e7);  // the timer's ten minutes pass in 60 real milliseconds
    // Real seconds: plenty for the timer now, less than the loop sleeps before
    // looking again on its own.
    bool ended = message.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // The clock's speed outlives this test, so it is put back before an assertion can leave the
    // function.
    plat::SetClockSpeed(1.0);
    ASSERT_TRUE(ended);
    EXPECT_EQ(message.get(), UINT(WM_TIMER));
}

TEST(MessageQueue, QueueStatusReportsNewAndPresentKinds) {
    Drain();
    // Reading the status clears the "new" kinds, so this call makes the next one start from
    // nothing.
    GetQueueStatus(QS_ALLINPUT);
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), DWORD(0));
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0));
    // The low word holds the kinds that arrived since the last reading, the high word those still
    // in the queue. The second reading below therefore loses only the low bit.
    DWORD status = GetQueueStatus(QS_ALLINPUT);
    EXPECT_EQ(LOWORD(status) & QS_POSTMESSAGE, QS_POSTMESSAGE);
    EXPECT_EQ(HIWORD(status) & QS_POSTMESSAGE, QS_POSTMESSAGE);
    status = GetQueueStatus(QS_ALLINPUT);
    EXPECT_EQ(LOWORD(status), 0);
    EXPECT_EQ(HIWORD(status) & QS_POSTMESSAGE, QS_POSTMESSAGE);
    // The posted message is still there, but the mask asks for timers only.
    EXPECT_EQ(GetQueueStatus(QS_TIMER), DWORD(0));
    Drain();
}

TEST(MessageQueue, MsgWaitWakesOnAHandleOrOnInput) {
    Drain();
    EventHandle never, set;
    SetEvent(set.h);
    HANDLE both[] = {never.h, set.h};
    // The result is the index of the handle that is set: never is 0, set is 1. New input would be
    // reported one past the last handle, here as 2.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never.h, FALSE, 0, QS_ALLINPUT), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), DWORD(WAIT_TIMEOUT));

    // An event set while the thread waits.
    EventHandle later;
    // Setting the event before or during the wait gives the same result, because it is a
    // manual-reset event.
    std::thread setter([&later] { SetEvent(later.h); });
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &later.h, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    setter.join();

    // Another thread posts while this one waits on a handle that never comes.
    DWORD me = GetCurrentThreadId();
    // The id is taken outside the lambda; inside it, GetCurrentThreadId would name the poster.
    std::thread poster([me] { PostThreadMessageA(me, WM_APP, 1, 0); });
    // With one handle, WAIT_OBJECT_0 + 1 stands for the queue.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never.h, FALSE, INFINITE, QS_POSTMESSAGE),
              WAIT_OBJECT_0 + 1);
    poster.join();

    // Seen by PeekMessage, the message is no longer new; it is still there.
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    // Without MWMO_INPUTAVAILABLE only new input ends the wait; with it, as in the next call,
    // input already seen but not removed counts too.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &never.h, 0, QS_ALLINPUT, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &never.h, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE),
              WAIT_OBJECT_0 + 1);
    // The posted message does not fit QS_TIMER, so even MWMO_INPUTAVAILABLE finds nothing.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_TIMER, MWMO_INPUTAVAILABLE),
              DWORD(WAIT_TIMEOUT));

    // A timer coming due ends a wait on a handle that never comes.
    Drain();
    UINT_PTR timer = SetTimer(nullptr, 0, 20, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never.h, FALSE, INFINITE, QS_TIMER), WAIT_OBJECT_0 + 1);
    KillTimer(nullptr, timer);
    Drain();

    // Without handles the wait is on the queue alone.
    std::thread poster2([me] { PostThreadMessageA(me, WM_APP, 2, 0); });
    // With no handles the queue itself has index 0.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    poster2.join();
    Drain();

    SetLastError(0);
    // Waiting for all handles together with input is refused at once as an invalid parameter, not
    // reported as a timeout.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never.h, TRUE, 0, QS_ALLINPUT), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(MessageQueue, WaitMessageReturnsOnANewMessage) {
    Drain();
    DWORD me = GetCurrentThreadId();
    std::thread poster([me] { PostThreadMessageA(me, WM_USER, 0, 0); });
    // Returns whether the post comes before or during the wait, since the message is new either
    // way. It leaves the message in the queue, hence the Drain after the join.
    EXPECT_TRUE(WaitMessage());
    poster.join();
    Drain();

    // A timer coming due is new input too: the wait ends when it does (real seconds
    // bound the wait only so that a fault cannot hang the suite).
    auto timerWait = std::async(std::launch::async, [] {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        UINT_PTR timer = SetTimer(nullptr, 0, 20, nullptr);
        BOOL woke = WaitMessage();
        KillTimer(nullptr, timer);
        return woke;
    });
    ASSERT_EQ(timerWait.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(timerWait.get());
}

// Lives on the test's stack while the thread reads it, so the test must see the thread end before
// leaving the loop body.
struct Blocked {
    int how;  // 0 GetMessage, 1 MsgWaitForMultipleObjects, 2 WaitMessage
    HANDLE ready;
};

// Blocks in the chosen call with nothing there to wake it. The return value 1 differs from the 42
// given to TerminateThread, so the exit code tells a call that returned from a thread that was
// ended.
DWORD WINAPI BlockInQueue(LPVOID p) {
    auto* b = static_cast<Blocked*>(p);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    SetEvent(b->ready);
    if (b->how == 0) GetMessageA(&msg, nullptr, 0, 0);
    if (b->how == 1) MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    if (b->how == 2) WaitMessage();
    return 1;
}

TEST(MessageQueue, TerminateThreadEndsABlockedMessageCall) {
    for (int how = 0; how < 3; ++how) {
        EventHandle ready;
        Blocked b{how, ready.h};
        HANDLE thread = CreateThread(nullptr, 0, BlockInQueue, &b, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        ASSERT_EQ(WaitForSingleObject(ready.h, INFINITE), WAIT_OBJECT_0);
        ASSERT_TRUE(TerminateThread(thread, 42));
        // Termination may not be complete when TerminateThread returns; the exit code is read only
        // after the thread has ended.
        ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0) << how;
        DWORD code = 0;
        ASSERT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_EQ(code, DWORD(42)) << how;
        CloseHandle(thread);
    }
}

TEST(MessageQueue, AFullQueueRefusesMorePosts) {
    Drain();
    DWORD me = GetCurrentThreadId();
    // The bound of 20000 ends the loop even if posts are never refused. Here 10000 are accepted
    // and the next one fails, leaving its error code for the check below.
    int posted = 0;
    while (posted < 20000 && PostThreadMessageA(me, WM_USER, 0, 0)) ++posted;
    EXPECT_EQ(posted, 10000);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_QUOTA));
    // Without this the thread's queue would stay full and refuse the posts of later tests.
    Drain();
}

TEST(MessageQueue, DispatchGoesToTheHookOrNowhere) {
    // No window is set, so without a hook there is nowhere to dispatch to and the result is 0.
    MSG msg{};
    msg.message = WM_USER;
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    // WM_USER is not a key message, so there is nothing to translate.
    EXPECT_FALSE(TranslateMessage(&msg));
    std::vector<UINT> seen;
    // The flag tells the wide call from the narrow one, which the return values 2 and 1 make
    // visible. The hook refers to the local vector, so it has to be removed before the test ends.
    plat::SetDispatchHook([&](const MSG& m, bool wide) -> LRESULT {
        seen.push_back(m.message);
        return wide ? 2 : 1;
    });
    EXPECT_EQ(DispatchMessageA(&msg), 1);
    EXPECT_EQ(DispatchMessageW(&msg), 2);
    plat::SetDispatchHook(nullptr);
    EXPECT_EQ(DispatchMessageW(&msg), 0);
    // Exactly two entries: the dispatches before the hook was set and after it was removed did not
    // reach it.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER, WM_USER}));
}

}  // namespace
