// The worker-thread base on the layer's clock, and the console's named events as
// the default device uses them for cancel and resume.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "Console.h"
#include "DefDevice.h"
#include "OSVersionInfo.h"
#include "Thread.h"
#include "machine/Clock.h"
#include "machine/Root.h"

namespace {

// Counts its calls and signals `done` once it has worked `works` times.
class CountingThread : public CThread {
public:
    // The argument begin is what OnBegin answers, and failAt is the number of the DoWork call that
    // answers FALSE. Calls are counted from 1, so the default of -1 never matches.
    CountingThread(DWORD period, int works, BOOL begin = TRUE, int failAt = -1)
        : CThread(period), m_works(works), m_begin(begin), m_failAt(failAt) {
        // A manual-reset event stays set, so a test that starts to wait late does not miss it.
        m_done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    // Stops and joins here and not just in the base class, because the running thread calls the
    // overrides below and uses these members, which are gone once this destructor is done. The
    // handle is closed after Join, since OnEnd still signals it.
    ~CountingThread() override {
        RequestStop();
        Join();
        CloseHandle(m_done);
    }
    BOOL OnBegin() override {
        m_began = GetTickCount();
        // A refused start does not reach OnEnd, so the event is set here for a test that waits on
        // it.
        if (!m_begin) SetEvent(m_done);
        return m_begin;
    }
    BOOL DoWork() override {
        m_ticks.push_back(GetTickCount());
        int n = static_cast<int>(m_ticks.size());
        if (n == m_works) SetEvent(m_done);
        // FALSE ends the loop: with failAt 2 the second call is the last one.
        return n != m_failAt;
    }
    void OnEnd() override {
        m_ended = true;
        SetEvent(m_done);
    }

    HANDLE m_done;
    int m_works;
    BOOL m_begin;
    int m_failAt;
    DWORD m_began = 0;
    // Filled by the worker without a lock, so the tests read it after Join.
    std::vector<DWORD> m_ticks;
    std::atomic<bool> m_ended{false};
};

class AgentThread : public testing::Test {
protected:
    // The clock runs 50 times as fast, so a period of 250 ms takes about 5 ms. It is shared by the
    // whole process and has to be set back afterwards.
    void SetUp() override { plat::SetClockSpeed(50.0); }
    void TearDown() override { plat::SetClockSpeed(1.0); }
};

TEST_F(AgentThread, WorksEveryPeriodFromResumeUntilStopped) {
    CountingThread thread(250, 4);
    ASSERT_TRUE(thread.Resume());
    ASSERT_EQ(WaitForSingleObject(thread.m_done, INFINITE), WAIT_OBJECT_0);
    thread.RequestStop();
    thread.Join();
    EXPECT_TRUE(thread.m_ended);
    // At least four and not exactly four: the thread may work again between the signal and the
    // stop request.
    ASSERT_GE(thread.m_ticks.size(), 4u);
    // The wait starts after each DoWork: at least one period between calls.
    DWORD previous = thread.m_began;
    // Starting from the time of OnBegin also checks that a full period passes before the first
    // call. The unsigned difference stays right when the tick count wraps: 0x10 - 0xFFFFFFF0 is
    // 0x20.
    for (DWORD tick : thread.m_ticks) {
        EXPECT_GE(tick - previous, 250u);
        previous = tick;
    }
}

TEST_F(AgentThread, EndsWhenBeginOrWorkSaysSo) {
    {
        CountingThread refuses(250, 1, FALSE);
        ASSERT_TRUE(refuses.Resume());
        refuses.Join();  // ends without being asked
        EXPECT_TRUE(refuses.m_ticks.empty());
        // OnEnd pairs with a successful OnBegin, so a refused start must not call it.
        EXPECT_FALSE(refuses.m_ended);
    }
    {
        // Asks for 100 calls but fails at the second, so the thread has to end by itself. OnEnd
        // still runs, because OnBegin had succeeded.
        CountingThread fails(10, 100, TRUE, 2);
        ASSERT_TRUE(fails.Resume());
        fails.Join();
        EXPECT_EQ(fails.m_ticks.size(), 2u);
        EXPECT_TRUE(fails.m_ended);
    }
}

TEST_F(AgentThread, NeverResumedThreadEndsWithItsObject) {
    // Without Resume, OnBegin never runs, yet the destructor still requests a stop and joins, and
    // both must return.
    auto* thread = new CountingThread(250, 1);
    delete thread;  // must not wait for ever
    SUCCEED();
}

class AgentConsole : public testing::Test {
protected:
    // The setting is shared by the process and the version read from it is kept, so the reset must
    // follow each change. Otherwise the next test would still get names for the old version.
    void TearDown() override {
        plat::SetSetting("version", "");
        ResetOSVersionInfo();
    }
    void UseVersion(const char* version) {
        plat::SetSetting("version", version);
        ResetOSVersionInfo();
    }
};

TEST_F(AgentConsole, NamesFollowTheSystemFamily) {
    struct Case {
        const char* version;
        const char* cancel;
        const char* mutex;
        const char* mapping;
    } cases[] = {
        {"", "Global\\KOVEL.Vqlm.Console.USB001.Cancel", "Global\\KOVEL.Vqlm.Status.USB001.Mutex",
         "Global\\VESK_DEVICE_STATUS.USB001"},
        {"98", "KOVEL.Vqlm.Console.USB001.Cancel", "KOVEL.Vqlm.Status.USB001.Mutex",
         "VESK_DEVICE_STATUS.USB001"},
    };
    for (const Case& c : cases) {
        UseVersion(c.version);
        char name[MAX_PATH];
        ASSERT_TRUE(CConsole::FormatEventName("USB001", TRUE, name, sizeof name));
        EXPECT_STREQ(name, c.cancel);
        ASSERT_TRUE(FormatStatusMutexName("USB001", name, sizeof name));
        EXPECT_STREQ(name, c.mutex);
        ASSERT_TRUE(FormatStatusMappingName("USB001", name, sizeof name));
        EXPECT_STREQ(name, c.mapping);
    }
    char small[16];
    // A buffer that is too small makes the call fail. A shortened name would be a different
    // object, which the other side would never open.
    EXPECT_FALSE(CConsole::FormatEventName("USB001", FALSE, small, sizeof small));
}

TEST_F(AgentConsole, CreatesTheEventsOrOpensTheMonitorsOnes) {
    // Runs once with the console as the creator of the events and once with the cancel event
    // already there, as when the monitor started first.
    for (bool monitorFirst : {false, true}) {
        HANDLE monitorCancel = nullptr;
        if (monitorFirst)
            monitorCancel =
                CreateEventA(nullptr, FALSE, FALSE, "Global\\KOVEL.Vqlm.Console.USB002.Cancel");
        CConsole console("USB002");
        ASSERT_NE(console.GetCancelEvent(), nullptr);
        ASSERT_NE(console.GetResumeEvent(), nullptr);
        // In the first round the test opens the event by name, which proves that the console
        // created it under the name the monitor uses.
        HANDLE cancel = monitorCancel ? monitorCancel
                                      : OpenEventA(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE,
                                                   "Global\\KOVEL.Vqlm.Console.USB002.Cancel");
        HANDLE resume = OpenEventA(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE,
                                   "Global\\KOVEL.Vqlm.Console.USB002.Resume");
        ASSERT_NE(cancel, nullptr);
        ASSERT_NE(resume, nullptr);
        ASSERT_TRUE(console.ReplyClose());
        EXPECT_EQ(WaitForSingleObject(cancel, 0), WAIT_OBJECT_0) << monitorFirst;
        EXPECT_EQ(WaitForSingleObject(cancel, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // auto-reset
        // The two replies must not mix: closing leaves the resume event unset.
        EXPECT_EQ(WaitForSingleObject(resume, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        ASSERT_TRUE(console.ReplyResume());
        EXPECT_EQ(WaitForSingleObject(resume, 0), WAIT_OBJECT_0);
        // Both rounds use the same names. An event lives until its last handle is closed, so these
        // must go, along with the console at the end of the scope, for the next round to start
        // afresh.
        CloseHandle(cancel);
        CloseHandle(resume);
    }
}

TEST_F(AgentConsole, ConsoleFailsWhenTheNameIsTakenByAnotherKind) {
    // Named events and mutexes share one namespace, so an event cannot be made under a name a
    // mutex holds. The resume name is the one taken, so the failure comes although the cancel
    // event is free.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "Global\\KOVEL.Vqlm.Console.USB003.Resume");
    ASSERT_NE(mutex, nullptr);
    EXPECT_THROW(CConsole("USB003"), CConsole::CExcept);
    // The device needs its console, so the same clash makes its constructor fail too, with the
    // device's own exception type.
    EXPECT_THROW(CDefDevice(nullptr, "P", "USB003", "USB003"), CDevice::CExcept);
    CloseHandle(mutex);
}

// A port without a printer to ask: reading the status succeeds even with no buffer, while
// information and logs are not supported.
TEST_F(AgentConsole, DefaultDeviceSignalsOnlyWhileAJobRuns) {
    CDefDevice device(nullptr, "Printer", "FILE:", "FILE:");
    EXPECT_TRUE(device.IsConnected());
    EXPECT_FALSE(CStatusRecord().IsValid());
    EXPECT_EQ(device.ReadStatus(nullptr), static_cast<DWORD>(ERROR_SUCCESS));
    BYTE info[78];
    WORD count = 0;
    EXPECT_EQ(device.ReadInfo(info), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(device.GetNumberOfLogs(&count), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(device.GetLogs(0, info), static_cast<DWORD>(ERROR_NOT_SUPPORTED));

    // Creating an event under an existing name opens that event, so these handles reach the
    // device's events whichever side came first.
    HANDLE cancel = CreateEventA(nullptr, FALSE, FALSE, "Global\\KOVEL.Vqlm.Console.FILE:.Cancel");
    HANDLE resume = CreateEventA(nullptr, FALSE, FALSE, "Global\\KOVEL.Vqlm.Console.FILE:.Resume");
    // No job on the port: nothing may wait in the events for the next job.
    EXPECT_EQ(device.OnCancel(), static_cast<DWORD>(ERROR_NOT_READY));
    EXPECT_EQ(device.OnResume(), static_cast<DWORD>(ERROR_NOT_READY));
    EXPECT_EQ(WaitForSingleObject(cancel, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(resume, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // The mutex is created without being owned. That it exists under the port's status name is
    // enough for the device to see a job and pass the signals on.
    HANDLE job = CreateMutexA(nullptr, FALSE, "Global\\KOVEL.Vqlm.Status.FILE:.Mutex");
    EXPECT_EQ(device.OnCancel(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(cancel, 0), WAIT_OBJECT_0);
    EXPECT_EQ(device.OnResume(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(resume, 0), WAIT_OBJECT_0);
    for (HANDLE h : {cancel, resume, job}) CloseHandle(h);
}

}  // namespace
