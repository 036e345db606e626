// The power relay as a caller sees it: the power exports' checks, and the
// system's power broadcasts reaching the registered callbacks through the
// library's hidden window, with the answers the window gives the system.
#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "LoadedNettrove.h"
#include "machine/DebugSink.h"
#include "machine/Windows.h"

namespace {

// The edit's id is how the tests know the hidden window: the windows they create themselves have
// no child with it.
constexpr int kEditId = 5000;

// What the callbacks were told, in order; the query callback answers allow.
struct Journal {
    // Statuses are written into the text, so one comparison covers the order of the calls and what
    // they were given.
    std::vector<std::string> calls;
    BOOL allow = TRUE;
    // Called from inside the resume callback, when set.
    std::function<void()> onResume;
};

BOOL OnQuerySuspend(LPVOID data) {
    auto* journal = static_cast<Journal*>(data);
    journal->calls.push_back("query");
    // FALSE here makes the window answer BROADCAST_QUERY_DENY.
    return journal->allow;
}

void OnQuerySuspendFailed(LPVOID data, TROVIX_STATUS status) {
    static_cast<Journal*>(data)->calls.push_back("query failed " + std::to_string(status));
}

void OnSuspend(LPVOID data) { static_cast<Journal*>(data)->calls.push_back("suspend"); }

void OnResumeSuspend(LPVOID data, TROVIX_STATUS status) {
    auto* journal = static_cast<Journal*>(data);
    // The line is written before onResume runs, so the call is on record even when onResume
    // removes the registration.
    journal->calls.push_back("resume " + std::to_string(status));
    if (journal->onResume) journal->onResume();
}

// The library's hidden window: the process's top-level dialog with its edit.
HWND HiddenWindow() {
    // WM_NULL asks nothing of the windows; the broadcast serves to list the top-level ones.
    for (const plat::BroadcastAnswer& answer : plat::Broadcast(WM_NULL, 0, 0))
        if (GetDlgItem(answer.hwnd, kEditId)) return answer.hwnd;
    return nullptr;
}

// The hidden window's answer to one power event; 0 when it did not answer.
LRESULT PowerEvent(UINT event) {
    // The window is looked up anew for each event. The 0 for no answer differs from both TRUE and
    // BROADCAST_QUERY_DENY, so a missing window or answer cannot pass for an expected one.
    const HWND hidden = HiddenWindow();
    for (const plat::BroadcastAnswer& answer : plat::Broadcast(WM_POWERBROADCAST, event, 0))
        if (answer.hwnd == hidden && answer.answered) return answer.result;
    return 0;
}

class PowerRelay : public LoadedNettrove {
protected:
    // With all set to false just the resume callback is given, the one that may not be null. The
    // journal's address is the callbacks' data, so the journal must live as long as power events
    // can still reach the registration.
    TROVIX_POW_HANDLE Register(Journal& journal, bool all = true) {
        TROVIX_POW_HANDLE handle = nullptr;
        EXPECT_EQ(0u, api.PowRegister(
                          all ? OnQuerySuspend : nullptr, all ? OnQuerySuspendFailed : nullptr,
                          all ? OnSuspend : nullptr, OnResumeSuspend, &journal, &handle));
        return handle;
    }
};

}  // namespace

TEST_F(PowerRelay, RegistrationChecksItsArgumentsAndAllowsOneAtATime) {
    EXPECT_EQ(1u, api.PowIsSupported());
    EXPECT_EQ(1u, api.PshIsSupported());

    Journal journal;
    int stranger = 0;
    // The address of a local variable stands for a handle that no registration has; it also shows
    // whether a refused call wrote to the handle.
    const TROVIX_POW_HANDLE untouched = &stranger;
    TROVIX_POW_HANDLE handle = untouched;
    {
        plat::DebugCapture capture;
        EXPECT_EQ(8u, api.PowRegister(OnQuerySuspend, OnQuerySuspendFailed, OnSuspend, nullptr,
                                      &journal, &handle));
        EXPECT_EQ("PowRegister() : OnResumeSuspend is NULL\n", capture.Text());
        EXPECT_EQ(untouched, handle);
    }
    // Only the resume callback is required.
    ASSERT_EQ(0u, api.PowRegister(nullptr, nullptr, nullptr, OnResumeSuspend, &journal, &handle));
    ASSERT_NE(untouched, handle);
    {
        plat::DebugCapture capture;
        TROVIX_POW_HANDLE second = untouched;
        EXPECT_EQ(2u, api.PowRegister(OnQuerySuspend, OnQuerySuspendFailed, OnSuspend,
                                      OnResumeSuspend, &journal, &second));
        EXPECT_EQ("PowRegister() : Already registered\n", capture.Text());
        // A refused second registration must not hand out the first one's handle either.
        EXPECT_EQ(untouched, second);
    }
    // Neither stray handle may remove the registration; the next line proves it is still there.
    for (TROVIX_POW_HANDLE stray : {static_cast<TROVIX_POW_HANDLE>(nullptr), untouched})
        EXPECT_EQ(4u, api.PowUnregister(stray));
    EXPECT_EQ(0u, api.PowUnregister(handle));
    // The handle went with the registration, so a second call finds nothing and gives 4.
    EXPECT_EQ(4u, api.PowUnregister(handle));
    // The place is free again, and any closing export removes the registration.
    handle = Register(journal);
    EXPECT_EQ(0u, api.PnpUnregister(handle));
    EXPECT_EQ(4u, api.PowUnregister(handle));
    EXPECT_TRUE(journal.calls.empty());
}

TEST_F(PowerRelay, BroadcastSequencesReachTheCallbacksAndGetTheirAnswers) {
    constexpr LRESULT kDeny = BROADCAST_QUERY_DENY;
    struct Step {
        UINT event;
        LRESULT answer;
    };
    // The steps are sent in order and each answer is checked, then the calls are compared once for
    // the whole case, so calls lists what all steps together caused.
    struct Case {
        const char* what;
        int registration;  // 0 none, 1 every callback, 2 the resume callback only
        BOOL allow;
        std::vector<Step> steps;
        std::vector<std::string> calls;
    };
    // Without a registration, or without a query callback, a query is still answered TRUE. In
    // "query without its callback" allow is FALSE to show that nobody asks for it. A resume counts
    // once for each suspend: of suspend, resume, resume, the journal gets "suspend" and "resume
    // 0".
    const Case cases[] = {
        {"query without registration", 0, TRUE, {{PBT_APMQUERYSUSPEND, TRUE}}, {}},
        {"query allowed", 1, TRUE, {{PBT_APMQUERYSUSPEND, TRUE}}, {"query"}},
        {"query refused", 1, FALSE, {{PBT_APMQUERYSUSPEND, kDeny}}, {"query"}},
        {"query without its callback", 2, FALSE, {{PBT_APMQUERYSUSPEND, TRUE}}, {}},
        {"query failed", 1, TRUE, {{PBT_APMQUERYSUSPENDFAILED, TRUE}}, {"query failed 0"}},
        {"resume without suspend", 1, TRUE, {{PBT_APMRESUMESUSPEND, TRUE}}, {}},
        {"suspend then resume",
         1,
         TRUE,
         {{PBT_APMSUSPEND, TRUE}, {PBT_APMRESUMESUSPEND, TRUE}},
         {"suspend", "resume 0"}},
        {"a second resume is ignored",
         1,
         TRUE,
         {{PBT_APMSUSPEND, TRUE}, {PBT_APMRESUMESUSPEND, TRUE}, {PBT_APMRESUMESUSPEND, TRUE}},
         {"suspend", "resume 0"}},
        {"a whole cycle",
         1,
         TRUE,
         {{PBT_APMQUERYSUSPEND, TRUE}, {PBT_APMSUSPEND, TRUE}, {PBT_APMRESUMESUSPEND, TRUE}},
         {"query", "suspend", "resume 0"}},
        {"resume callback only",
         2,
         TRUE,
         {{PBT_APMQUERYSUSPENDFAILED, TRUE}, {PBT_APMSUSPEND, TRUE}, {PBT_APMRESUMESUSPEND, TRUE}},
         {"resume 0"}},
        {"other events",
         1,
         TRUE,
         {{PBT_APMPOWERSTATUSCHANGE, TRUE}, {PBT_APMRESUMEAUTOMATIC, TRUE}},
         {}},
        {"suspend without registration",
         0,
         TRUE,
         {{PBT_APMSUSPEND, TRUE}, {PBT_APMRESUMESUSPEND, TRUE}},
         {}},
    };
    // Without the window every step below would fail with 0, which would say little about the
    // cause.
    ASSERT_NE(nullptr, HiddenWindow());
    for (const Case& c : cases) {
        Journal journal;
        journal.allow = c.allow;
        TROVIX_POW_HANDLE handle = nullptr;
        if (c.registration != 0) handle = Register(journal, c.registration == 1);
        for (const Step& step : c.steps)
            EXPECT_EQ(step.answer, PowerEvent(step.event)) << c.what << ", event " << step.event;
        EXPECT_EQ(c.calls, journal.calls) << c.what;
        if (handle) {
            // The registration has to go before the next case, as just one is allowed at a time,
            // and before this case's journal ends.
            EXPECT_EQ(0u, api.PowUnregister(handle)) << c.what;
        }
        // A suspend left open would make the next case's first resume count.
        PowerEvent(PBT_APMSUSPEND);
        // Both events come after the registration is removed, so they change the window's state
        // without adding to the journal.
        PowerEvent(PBT_APMRESUMESUSPEND);
    }
}

TEST_F(PowerRelay, TheWindowTracesEachEventAndIgnoresAResumeWithoutSuspend) {
    Journal journal;
    Register(journal);
    // The capture starts after the registration, since the comparison below takes in every line
    // written.
    plat::DebugCapture capture;
    PowerEvent(PBT_APMRESUMESUSPEND);
    PowerEvent(PBT_APMSUSPEND);
    PowerEvent(PBT_APMRESUMESUSPEND);
    // Each event gives a line with its number and one with its name: 7 is the resume, 4 the
    // suspend. The first resume adds a third line because no suspend came before it, which makes
    // seven lines for three events.
    EXPECT_EQ(
        std::vector<std::string>(
            {"CPnpWnd::OnPowerBroadcast(7)\n", "CPnpWnd::OnPowerBroadcast(PBT_APMRESUMESUSPEND)\n",
             "CPnpWnd::OnResumeSuspend() : We did not receive PBT_APMSUSPEND, "
             "PBT_APMRESUMESUSPEND is ignored\n",
             "CPnpWnd::OnPowerBroadcast(4)\n", "CPnpWnd::OnPowerBroadcast(PBT_APMSUSPEND)\n",
             "CPnpWnd::OnPowerBroadcast(7)\n",
             "CPnpWnd::OnPowerBroadcast(PBT_APMRESUMESUSPEND)\n"}),
        capture.Lines());
    EXPECT_EQ(std::vector<std::string>({"suspend", "resume 0"}), journal.calls);
}

// The removal takes effect from inside the callback: the later query, suspend and resume leave no
// new line in the journal.
TEST_F(PowerRelay, ARegistrationRemovedWhileItsCallbackRunsIsNotUsedAgain) {
    Journal journal;
    TROVIX_POW_HANDLE handle = Register(journal);
    // Another thread unregisters while the resume callback runs on the window's
    // thread; the export does not wait for the window.
    TROVIX_STATUS removed = 12;
    journal.onResume = [&] {
        std::thread other([&] { removed = api.PowUnregister(handle); });
        // The join holds the window's thread inside the callback until the removal is done. If
        // PowUnregister waited for that thread, neither could go on.
        other.join();
    };
    PowerEvent(PBT_APMSUSPEND);
    PowerEvent(PBT_APMRESUMESUSPEND);
    EXPECT_EQ(0u, removed);
    PowerEvent(PBT_APMQUERYSUSPEND);
    PowerEvent(PBT_APMSUSPEND);
    PowerEvent(PBT_APMRESUMESUSPEND);
    EXPECT_EQ(std::vector<std::string>({"suspend", "resume 0"}), journal.calls);

    // The callback may also unregister on the window's own thread.
    Journal own;
    handle = Register(own);
    // The same removal, now nested in the window's own call to the callback: the window must come
    // back from it without using the registration again.
    own.onResume = [&] { removed = api.PowUnregister(handle); };
    PowerEvent(PBT_APMSUSPEND);
    PowerEvent(PBT_APMRESUMESUSPEND);
    EXPECT_EQ(0u, removed);
    PowerEvent(PBT_APMSUSPEND);
    EXPECT_EQ(std::vector<std::string>({"suspend", "resume 0"}), own.calls);
    // Ends the suspend sent just before, so the window is not left in the suspended state.
    PowerEvent(PBT_APMRESUMESUSPEND);
}

// The window belongs to the thread that loaded the library, here the test's own. A message sent
// from another thread is handled when that thread looks for messages, so the broadcasts would
// stand still without the loop below.
TEST_F(PowerRelay, EventsBroadcastFromAnotherThreadArriveWhileTheLoadingThreadPumps) {
    Journal journal;
    Register(journal);
    // Manual reset, so the event stays set until the loop sees it, however many messages come
    // first.
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, done);
    std::vector<LRESULT> answers;
    std::thread system([&] {
        // The answers go into a vector without a lock: the test reads it after the join.
        for (UINT event : {PBT_APMQUERYSUSPEND, PBT_APMSUSPEND, PBT_APMRESUMESUSPEND})
            for (const plat::BroadcastAnswer& a : plat::Broadcast(WM_POWERBROADCAST, event, 0))
                if (GetDlgItem(a.hwnd, kEditId)) answers.push_back(a.answered ? a.result : -1);
        SetEvent(done);
    });
    bool finished = false;
    while (!finished) {
        // Returns WAIT_OBJECT_0 once the broadcasts are done and WAIT_OBJECT_0 + 1 when messages
        // are waiting. The 20 seconds apply to each wait, not to the whole loop.
        const DWORD wait = MsgWaitForMultipleObjects(1, &done, FALSE, 20000, QS_ALLINPUT);
        ASSERT_NE(static_cast<DWORD>(WAIT_TIMEOUT), wait);
        finished = wait == WAIT_OBJECT_0;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    // The event is set just before the thread ends, so the join is still needed before answers is
    // read and the event closed.
    system.join();
    CloseHandle(done);
    EXPECT_EQ(std::vector<LRESULT>({TRUE, TRUE, TRUE}), answers);
    EXPECT_EQ(std::vector<std::string>({"query", "suspend", "resume 0"}), journal.calls);
}

TEST(NettroveWindow, TheHiddenWindowIsOwnedByTheTopOfTheLoadingThreadsWindows) {
    struct Case {
        const char* what;
        int windows;          // 0 none, 1 a top-level window, 2 and a child of it
        bool ownerGoesFirst;  // the caller destroys its windows before unloading
    };
    const Case cases[] = {{"no window", 0, false},
                          {"top-level window", 1, false},
                          {"child window", 2, false},
                          {"owner destroyed before unload", 1, true}};
    // Counted before any window is made, so that a window left by the library or by the test shows
    // at the end of its case.
    const size_t before = plat::WindowCount();
    for (const Case& c : cases) {
        HWND top = nullptr;
        HWND child = nullptr;
        if (c.windows >= 1)
            top = CreateWindowExA(0, "STATIC", "Caller", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                  nullptr, nullptr, nullptr, nullptr);
        if (c.windows >= 2)
            child = CreateWindowExA(0, "STATIC", "Inner", WS_CHILD, 0, 0, 10, 10, top, nullptr,
                                    nullptr, nullptr);
        HMODULE module = LoadLibraryA("Nettrove.dll");
        ASSERT_NE(nullptr, module) << c.what;
        const HWND hidden = HiddenWindow();
        ASSERT_NE(nullptr, hidden) << c.what;
        // With no window of the caller, top is null and the hidden window must have no owner. With
        // a child window present the owner is still its top-level parent, not the child.
        EXPECT_EQ(top, GetWindow(hidden, GW_OWNER)) << c.what;
        EXPECT_FALSE(IsWindowVisible(hidden)) << c.what;
        const LONG style = GetWindowLongA(hidden, GWL_STYLE);
        // WS_CAPTION is made of two bits, so each style is compared with its full value; a test
        // for non-zero would accept half of it.
        for (LONG bit : {WS_POPUP, WS_CAPTION, WS_SYSMENU, DS_MODALFRAME})
            EXPECT_EQ(bit, style & bit) << c.what;
        const LONG edit = GetWindowLongA(GetDlgItem(hidden, kEditId), GWL_STYLE);
        EXPECT_EQ(ES_MULTILINE | ES_READONLY, edit & (ES_MULTILINE | ES_READONLY)) << c.what;
        if (c.ownerGoesFirst) {
            // The hidden window may go with its owner; unloading still ends cleanly.
            DestroyWindow(top);
            // Cleared so that the clean-up below does not destroy it a second time.
            top = nullptr;
        }
        EXPECT_TRUE(FreeLibrary(module)) << c.what;
        EXPECT_FALSE(IsWindow(hidden)) << c.what;
        // The child goes first, because destroying its parent would take it along and leave a dead
        // handle.
        if (child) DestroyWindow(child);
        if (top) DestroyWindow(top);
        EXPECT_EQ(before, plat::WindowCount()) << c.what;
    }
}

// Windows lets a window be destroyed just by the thread that made it, so unloading elsewhere
// depends on the loading thread. The cases cover a thread that has ended, taking its windows with
// it, and one that still handles messages.
TEST(NettroveWindow, UnloadingOnAnotherThreadLeavesNoWindowOfTheLibraryBehind) {
    struct Case {
        const char* what;
        bool loaderStays;  // the loading thread still runs (and answers) at unload
    };
    const Case cases[] = {{"loading thread ended", false}, {"loading thread answers", true}};
    const size_t before = plat::WindowCount();
    for (const Case& c : cases) {
        HMODULE module = nullptr;
        HANDLE loaded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HANDLE unloaded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::thread loader([&] {
            module = LoadLibraryA("Nettrove.dll");
            // Set after module is written, so the test's thread reads the finished value once its
            // wait returns.
            SetEvent(loaded);
            // Messages sent to this thread's windows are handled while it waits.
            while (c.loaderStays && MsgWaitForMultipleObjects(1, &unloaded, FALSE, 20000,
                                                              QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
                // The loop goes on while messages are the reason for waking; the unloaded event or
                // 20 quiet seconds end it.
                MSG msg;
                while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            }
        });
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(loaded, 20000)) << c.what;
        // Joined before the unload, so that the thread has really ended by then and not just
        // finished loading.
        if (!c.loaderStays) loader.join();
        ASSERT_NE(nullptr, module) << c.what;
        EXPECT_TRUE(FreeLibrary(module)) << c.what;
        // Nothing left reaches the unloaded library.
        plat::Broadcast(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0);
        EXPECT_EQ(before, plat::WindowCount()) << c.what;
        // Signalled after the count, so the loading thread was there to answer during the whole
        // unload.
        SetEvent(unloaded);
        // In the first case the thread was joined above, and joining it again would throw.
        if (loader.joinable()) loader.join();
        CloseHandle(loaded);
        CloseHandle(unloaded);
    }
}
