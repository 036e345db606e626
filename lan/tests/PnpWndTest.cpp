// The hidden window with the library's connections in it: each power event and
// device change reaches every connection's hook, the hooks' answers decide the
// window's, and their codes reach the caller's callbacks as statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "NettroveApp.h"
#include "PowerSystemConnection.h"
#include "TestConnection.h"
#include "machine/DebugSink.h"
#include "machine/Root.h"
#include "machine/Windows.h"

namespace {

using Journal = std::vector<std::string>;

// The data pointer is the fixture's journal, set as m_pUserData, so caller lines and hook lines
// stand in one list and their order can be compared.
void Failed(LPVOID data, TROVIX_STATUS status) {
    static_cast<Journal*>(data)->push_back("caller query failed " + std::to_string(status));
}

void Resumed(LPVOID data, TROVIX_STATUS status) {
    static_cast<Journal*>(data)->push_back("caller resume " + std::to_string(status));
}

// The window's answer to the message; -1 when it did not answer.
LRESULT Send(CNettroveApp& app, UINT message, WPARAM event) {
    // A broadcast collects answers from every top-level window, so the app's own window is picked
    // out by its handle.
    for (const plat::BroadcastAnswer& answer : plat::Broadcast(message, event, 0))
        if (answer.hwnd == app.PnpWnd()->GetSafeHwnd()) return answer.answered ? answer.result : -1;
    return -1;
}

class PnpWnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.InitInstance());
        ASSERT_NE(nullptr, app.PnpWnd());
        // Just the two callbacks that get a status are set. A query or a suspend therefore leaves
        // no caller line in the journal.
        CPowerCallbacks callbacks;
        callbacks.m_pOnQuerySuspendFailed = Failed;
        callbacks.m_pOnResumeSuspend = Resumed;
        callbacks.m_pUserData = &journal;
        app.Connections().Add(new CPowerSystemConnection(&app.Connections(), callbacks));
        hooks = new CTestDeviceConnection(journal, "device", "10.0.0.9");
        // The fixture deletes neither connection; it keeps the plain pointer to the second one to
        // change its answers between messages, which is valid until ExitInstance.
        app.Connections().Add(hooks);
    }
    void TearDown() override {
        // The app object is shared by the tests of this program, so its window and connections
        // must be gone before the next SetUp starts it again.
        app.ExitInstance();
        EXPECT_EQ(nullptr, app.PnpWnd());
    }

    CNettroveApp& app = NettroveApp();
    Journal journal;
    CTestDeviceConnection* hooks = nullptr;
};

}  // namespace

TEST_F(PnpWnd, ConnectionHooksDecideTheAnswersAndTheirCodesReachTheCaller) {
    struct Case {
        const char* what;
        BOOL agree;
        DWORD code;
        UINT event;
        LRESULT answer;
        Journal journal;
        std::string trace;  // a line the window writes
    };
    // The cases share one window and must stay in this order: "suspend" opens the state that
    // "resume with busy" closes, and that is why "resume again" is ignored. The caller sees
    // statuses in place of system codes: 1460 becomes 7, 170 becomes 6 and 0 stays 0. The device's
    // line comes before the caller's, whose status is made from the code the device's hook gave.
    const Case cases[] = {
        {"hooks agree", TRUE, 0, PBT_APMQUERYSUSPEND, TRUE, {"device query"}, ""},
        {"a hook refuses",
         FALSE,
         0,
         PBT_APMQUERYSUSPEND,
         BROADCAST_QUERY_DENY,
         {"device query"},
         "CPnpWnd::OnPowerBroadcast(PBT_APMQUERYSUSPEND) : lAndApplyAll(OnQuerySuspend) returns "
         "FALSE\n"},
        {"query failed",
         TRUE,
         0,
         PBT_APMQUERYSUSPENDFAILED,
         TRUE,
         {"device query failed", "caller query failed 0"},
         ""},
        {"query failed with a time-out",
         TRUE,
         1460,
         PBT_APMQUERYSUSPENDFAILED,
         TRUE,
         {"device query failed", "caller query failed 7"},
         "CPnpWnd::OnQuerySuspendFailed() : m_pConnectionsList->dwApplyAll() failed. "
         "GetLastError() = 1460\n"},
        {"suspend", TRUE, 0, PBT_APMSUSPEND, TRUE, {"device suspend"}, ""},
        {"resume with busy",
         TRUE,
         170,
         PBT_APMRESUMESUSPEND,
         TRUE,
         {"device resume", "caller resume 6"},
         "CPnpWnd::OnResumeSuspend() : m_pConnectionsList->dwApplyAll() failed. GetLastError() "
         "= 170\n"},
        {"resume again",
         TRUE,
         0,
         PBT_APMRESUMESUSPEND,
         TRUE,
         {},
         "CPnpWnd::OnResumeSuspend() : We did not receive PBT_APMSUSPEND, PBT_APMRESUMESUSPEND is "
         "ignored\n"},
    };
    for (const Case& c : cases) {
        hooks->m_Agree = c.agree;
        hooks->m_Code = c.code;
        journal.clear();
        plat::DebugCapture capture;
        EXPECT_EQ(c.answer, Send(app, WM_POWERBROADCAST, c.event)) << c.what;
        EXPECT_EQ(c.journal, journal) << c.what;
        if (!c.trace.empty()) {
            // The window writes other lines for the same message, so the expected one is searched
            // for among them as a whole line, its line end included.
            const std::vector<std::string> lines = capture.Lines();
            EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), c.trace)) << c.what;
        }
    }
    // The resume ended the suspended state even though a hook reported an error.
    EXPECT_FALSE(app.PnpWnd()->IsSuspended());
}

TEST_F(PnpWnd, DeviceChangesReachEveryConnectionAndAreTraced) {
    plat::DebugCapture capture;
    EXPECT_NE(-1, Send(app, WM_DEVICECHANGE, 0x8000));
    // The power connection is in the list as well but writes nothing for a device change, so one
    // line is expected.
    EXPECT_EQ(Journal({"device device change"}), journal);
    EXPECT_EQ("CPnpWnd::OnDeviceChange(nEventType = 0x00008000)\n", capture.Text());
}

TEST_F(PnpWnd, ItsModalStateDisablesItMeanwhile) {
    CPnpWnd* window = app.PnpWnd();
    EXPECT_TRUE(window->IsWindowEnabled());
    window->BeginModalState();
    EXPECT_FALSE(window->IsWindowEnabled());
    window->EndModalState();
    EXPECT_TRUE(window->IsWindowEnabled());
}

TEST(NettroveApp, TheDummySocketIsMadeOnceExceptOnWindows98AndMe) {
    struct Case {
        const char* version;
        BOOL made;
    };
    // The system version is set before each InitInstance, and each round ends with ExitInstance,
    // so no round inherits the window or the socket of the one before.
    const Case cases[] = {
        {"98", FALSE}, {"me", FALSE}, {"2000", TRUE}, {"xpsp2", TRUE}, {"vista", TRUE}};
    CNettroveApp& app = NettroveApp();
    for (const Case& c : cases) {
        ASSERT_TRUE(plat::SetSetting("version", c.version)) << c.version;
        ASSERT_TRUE(app.InitInstance()) << c.version;
        // Starting the app does not make the socket; it takes the explicit call.
        EXPECT_FALSE(app.IsDummySocketCreated()) << c.version;
        app.CreateDummySocket();
        app.CreateDummySocket();  // kept: the second call makes nothing
        EXPECT_EQ(c.made, app.IsDummySocketCreated()) << c.version;
        app.ExitInstance();
        EXPECT_FALSE(app.IsDummySocketCreated()) << c.version;
    }
    // The setting outlasts this test, so later tests in the same program would otherwise run as
    // "vista", the last case.
    plat::SetSetting("version", "xpsp2");
}
