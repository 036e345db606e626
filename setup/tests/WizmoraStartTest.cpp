// The wizard's start and end as the program runs them: the status agents stopped
// through the Run value's command line and started again, the wireless service
// kept stopped while the modal sheet is up, one wizard at a time (the first one,
// in another process, called to the front), and the way out without a network
// interface. Program starts are answered through the process hook; the modal sheet
// is driven once it is up.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WizardPageFixture.h"
#include "WizmoraApp.h"
#include "WizmoraTestSupport.h"
#include "machine/Adapters.h"
#include "machine/Dialogs.h"
#include "machine/Prompts.h"
#include "machine/Services.h"
#include "machine/Unicode.h"
#include "machine/Windows.h"
#include "plat/ProcessHook.h"

namespace {

using wizmora_test::LogMessages;
using wizmora_test::ReadLog;

constexpr LPCSTR kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kAgent[] = "\"C:\\Program Files\\Corvane\\VqAgent.exe\"";
constexpr char kCaption[] = "Tessaro Gamma Wi-Fi Set-up";
// A bound on waits for the other process: never reached when things work.
constexpr DWORD kPatience = 60000;

// What the Run key holds for the agent.
struct RunValue {
    bool key = true;  // false: no Run key at all
    std::optional<std::string> text;
    DWORD type = REG_SZ;
};

RunValue NoRunKey() { return RunValue{false, std::nullopt, REG_SZ}; }
RunValue NoAgentValue() { return RunValue{true, std::nullopt, REG_SZ}; }
RunValue AgentValue(const std::string& text, DWORD type = REG_SZ) {
    return RunValue{true, text, type};
}

bool SetRunValue(const RunValue& run) {
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRunKey);
    if (!run.key) return true;
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        return false;
    LONG error = ERROR_SUCCESS;
    if (run.text && run.type == REG_SZ) {
        error = ::RegSetValueExA(key, "VqAgent", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(run.text->c_str()),
                                 static_cast<DWORD>(run.text->size() + 1));
    } else if (run.text) {
        DWORD number = 7;
        error = ::RegSetValueExA(key, "VqAgent", 0, run.type,
                                 reinterpret_cast<const BYTE*>(&number), sizeof number);
    }
    ::RegCloseKey(key);
    return error == ERROR_SUCCESS;
}

// The helper program of the cross-process window tests, serving one top-level
// window titled `title` until it is closed.
struct WindowProcess {
    PROCESS_INFORMATION pi{};
    HANDLE ready = nullptr;
    HWND window = nullptr;

    explicit WindowProcess(const std::string& title) {
        std::string event = "WizmoraStart-" + std::to_string(::GetCurrentProcessId());
        ready = ::CreateEventA(nullptr, FALSE, FALSE, event.c_str());
        std::string line =
            std::string("\"") + WINDOW_CHILD_PATH + "\" serve \"" + title + "\" \"" + event + "\"";
        STARTUPINFOA si{};
        si.cb = sizeof si;
        if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &si, &pi)) {
            ADD_FAILURE() << "CreateProcess: " << ::GetLastError();
            return;
        }
        EXPECT_EQ(::WaitForSingleObject(ready, kPatience), WAIT_OBJECT_0);
        // Its window is the newest of that title among the other processes'.
        window = ::FindWindowA(nullptr, title.c_str());
    }
    ~WindowProcess() {
        if (pi.hProcess) {
            if (window) ::SendMessageA(window, WM_CLOSE, 0, 0);
            if (::WaitForSingleObject(pi.hProcess, kPatience) != WAIT_OBJECT_0)
                ::TerminateProcess(pi.hProcess, 1);
            ::CloseHandle(pi.hProcess);
            ::CloseHandle(pi.hThread);
        }
        ::CloseHandle(ready);
    }
};

class WizmoraStartTest : public testing::Test {
protected:
    void SetUp() override {
        plat::ResetPrompts();
        ASSERT_TRUE(wizmora_test::InstallAllStringTables());
        ASSERT_TRUE(wizmora_test::WriteSetupParams(llEnglish));
        SetNetwork(true);
        ASSERT_TRUE(plat::svc::SetServiceState(plat::svc::kWzcService, SERVICE_RUNNING));
        // The agent's starts are answered here, as started and ended at once.
        plat::SetCreateProcessHook(
            [this](std::u16string_view, std::u16string_view line) -> std::optional<DWORD> {
                std::string text = plat::Utf16ToUtf8(line);
                if (text.find("VqAgent") == std::string::npos || !answerLaunches_)
                    return std::nullopt;
                launches_.push_back(text);
                return 0;
            });
    }
    void TearDown() override {
        plat::OnDialogShown({});
        plat::SetCreateProcessHook({});
        app_.reset();
        SetRunValue(NoRunKey());
        plat::net::SetAdapters({});
        plat::ResetPrompts();
        CWnd::DeleteTempMap();
    }

    // One Wi-Fi adapter, or none.
    void SetNetwork(bool adapter) {
        std::vector<plat::net::Adapter> adapters;
        if (adapter) {
            plat::net::Adapter wifi;
            wifi.name = "{0C0FFEE0-0000-4000-8000-000000000001}";
            wifi.description = "Wireless LAN Card";
            wifi.wifi = true;
            wifi.dhcp = true;
            wifi.addresses = {{"192.168.1.21", "255.255.255.0"}};
            adapters.push_back(wifi);
        }
        ASSERT_TRUE(plat::net::SetAdapters(adapters));
    }

    // The application object as the program makes it: constructed, started, ended.
    CWizmoraApp& MakeApp() {
        app_ = std::make_unique<CWizmoraApp>();
        return *app_;
    }

    bool WzcRunning() { return plat::svc::ServiceRunning(plat::svc::kWzcService); }
    size_t LogMark() { return ReadLog().size(); }
    // The application's own lines logged since the mark.
    std::vector<std::string> AppLinesSince(size_t mark) {
        std::vector<std::string> lines;
        for (const std::string& line : LogMessages(ReadLog().substr(mark)))
            if (line.rfind("CWizmoraApp::", 0) == 0) lines.push_back(line);
        return lines;
    }
    bool LoggedSince(size_t mark, const std::string& line) {
        std::vector<std::string> lines = LogMessages(ReadLog().substr(mark));
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::vector<std::string> launches_;
    bool answerLaunches_ = true;
    std::unique_ptr<CWizmoraApp> app_;
};

std::string Agent(const char* switches = "") { return std::string(kAgent) + switches; }

// The start stops the agents with the Run value's command line and "-DestroyAll"
// when it can read it, the printer model stops the wireless service while the
// wizard is up, Cancel on the first page ends the modal sheet, and the end starts
// the agent with its command line alone and brings the service back. What cannot
// be read or started is logged and the wizard goes on.
TEST_F(WizmoraStartTest, AgentsAndWirelessServiceStoppedForTheWizard) {
    const std::string tooLong = "C:\\" + std::string(300, 'a') + ".exe";
    struct Case {
        const char* what;
        RunValue run;
        bool answered;  // the hook plays the agent's program
        std::vector<std::string> launches;
        std::vector<std::string> lines;  // the application's own, the sheet's check aside
    } cases[] = {
        {"agent", AgentValue(kAgent), true, {Agent(" -DestroyAll"), Agent()}, {}},
        {"no Run key",
         NoRunKey(),
         true,
         {},
         {"CWizmoraApp::RetrieveVqAgentPath() : RegOpenKeyEx() failed. GetLastError() = 2\n",
          "CWizmoraApp::ExitInstance() : CreateProcess() failed. GetLastError() = 87\n"}},
        {"no value",
         NoAgentValue(),
         true,
         {},
         {"CWizmoraApp::RetrieveVqAgentPath() : RegQueryValueEx() failed. GetLastError() = 2\n",
          "CWizmoraApp::ExitInstance() : CreateProcess() failed. GetLastError() = 87\n"}},
        {"longer than a path",
         AgentValue(tooLong),
         true,
         {},
         {"CWizmoraApp::RetrieveVqAgentPath() : RegQueryValueEx() failed. GetLastError() = 234\n",
          "CWizmoraApp::ExitInstance() : CreateProcess() failed. GetLastError() = 87\n"}},
        {"not a text",
         AgentValue("", REG_DWORD),
         true,
         {},
         {"CWizmoraApp::RetrieveVqAgentPath() : RegQueryValueEx() failed. GetLastError() = 13\n",
          "CWizmoraApp::ExitInstance() : CreateProcess() failed. GetLastError() = 87\n"}},
        {"agent missing",
         AgentValue(kAgent),
         false,
         {},
         {"CWizmoraApp::StopVqAgent() : CreateProcess() failed. GetLastError() = 2\n",
          "CWizmoraApp::ExitInstance() : CreateProcess() failed. GetLastError() = 2\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SetRunValue(c.run));
        ASSERT_TRUE(plat::svc::SetServiceState(plat::svc::kWzcService, SERVICE_RUNNING));
        answerLaunches_ = c.answered;
        launches_.clear();
        CWizmoraApp& app = MakeApp();
        size_t mark = LogMark();
        int shown = 0;
        plat::OnDialogShown([&](HWND sheet) {
            ++shown;
            // Up: the agents asked to end, the service stopped, the sheet the main
            // window under the caption a second start looks for.
            EXPECT_FALSE(WzcRunning());
            EXPECT_EQ(launches_.size(), c.launches.empty() ? 0u : 1u);
            ASSERT_NE(app.m_pMainWnd, nullptr);
            EXPECT_EQ(app.m_pMainWnd->m_hWnd, sheet);
            EXPECT_EQ(::FindWindowA(nullptr, kCaption), sheet);
            // The sixteen pages as a wizard, on the first one.
            const std::string shownSheet = plat::RenderWindow(sheet);
            EXPECT_EQ(shownSheet.rfind(std::string("#32770 \"") + kCaption, 0), 0u) << shownSheet;
            EXPECT_NE(shownSheet.find("wizard page 1/16"), std::string::npos) << shownSheet;
            PropSheet_PressButton(sheet, PSBTN_CANCEL);
        });
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        EXPECT_TRUE(LoggedSince(mark, "CSetupPropPage::OnReset() : Clic sur Bouton \"Annuler\"\n"));
        // The sheet's end leaves nothing that would end a host's message loop.
        MSG quit;
        EXPECT_FALSE(::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));

        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_EQ(launches_, c.launches);
        EXPECT_TRUE(WzcRunning());
        EXPECT_EQ(app.GetPrinterParameter(), nullptr);
        // The sheet's administrator check logs between the start and the end.
        std::vector<std::string> lines = AppLinesSince(mark);
        const std::vector<std::string> admin = {
            "CWizmoraApp::IsAdmin() : Current user is a member of the BUILTIN\\Administrators "
            "group\n",
            "CWizmoraApp::IsAdmin() : The group SID is enabled.\n"};
        std::vector<std::string> expected = c.lines;
        expected.insert(expected.end() - (c.lines.empty() ? 0 : 1), admin.begin(), admin.end());
        EXPECT_EQ(lines, expected);
        plat::OnDialogShown({});
        app_.reset();
    }
}

// A wizard already up in another process of the machine (a window titled with the
// caption): the second start calls it to the front and ends without a sheet,
// without stopping the agents or the wireless service; its end still tries the
// agent's start, with the empty command line it has.
TEST_F(WizmoraStartTest, SecondStartCallsTheFirstToTheFront) {
    ASSERT_TRUE(SetRunValue(AgentValue(kAgent)));
    WindowProcess first(kCaption);
    ASSERT_NE(first.window, nullptr);
    CWizmoraApp& app = MakeApp();
    size_t mark = LogMark();
    int shown = 0;
    plat::OnDialogShown([&](HWND) { ++shown; });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(plat::ForegroundRequests(first.window), 1u);
    EXPECT_TRUE(launches_.empty());
    EXPECT_TRUE(WzcRunning());
    EXPECT_EQ(app.GetPrinterParameter(), nullptr);
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_TRUE(launches_.empty());
    EXPECT_EQ(AppLinesSince(mark),
              std::vector<std::string>{
                  "CWizmoraApp::ExitInstance() : CreateProcess() failed. GetLastError() = 87\n"});
}

// The program itself, started while this process shows a window titled as the
// wizard: it calls that window to the front and ends at once with 0.
TEST_F(WizmoraStartTest, ProgramStartedTwiceEndsAtOnce) {
    HWND mine = ::CreateWindowExA(0, "Static", kCaption, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(mine, nullptr);
    std::string line = std::string("\"") + WIZMORA_PATH + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &si, &pi))
        << ::GetLastError();
    const DWORD waited = ::WaitForSingleObject(pi.hProcess, kPatience);
    if (waited != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 1);
    DWORD code = 1;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    EXPECT_EQ(waited, static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(plat::ForegroundRequests(mine), 1u);
    ::DestroyWindow(mine);
}

// Without a network interface the user is told so and the wizard leaves through
// its normal end: no sheet, the agent started again, the service restored.
TEST_F(WizmoraStartTest, NoNetworkInterfaceEndsThroughTheNormalEnd) {
    ASSERT_TRUE(SetRunValue(AgentValue(kAgent)));
    SetNetwork(false);
    CWizmoraApp& app = MakeApp();
    int shown = 0;
    plat::OnDialogShown([&](HWND) { ++shown; });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(shown, 0);
    std::vector<plat::PromptRecord> prompts = plat::PromptRecords();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text.substr(0, 34), u"No network interface was found on ");
    EXPECT_EQ(launches_, std::vector<std::string>{Agent(" -DestroyAll")});
    EXPECT_FALSE(WzcRunning());
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(launches_, (std::vector<std::string>{Agent(" -DestroyAll"), Agent()}));
    EXPECT_TRUE(WzcRunning());
}

}  // namespace
