// The agent's application: its command line, settings in the registry, texts in
// the user's language, its named events, and real agent processes that meet the
// one-agent-per-session rule and the machine-wide stop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AgentColor.h"
#include "ChildProcess.h"
#include "InfoResources.h"
#include "LoadString.h"
#include "Registry.h"
#include "VqAgentApp.h"
#include "VqAgentCommandLineInfo.h"
#include "machine/Root.h"
#include "machine/Tray.h"

extern CVqAgentApp theApp;

namespace {

const char* const kKey = "Software\\Corvane\\Corvane Photo\\VqAgent";

void SetMachineDword(LPCSTR value, DWORD data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(key);
}

bool UserValueExists(LPCSTR value) {
    DWORD data = 0;
    return CRegistry::GetDWORDKey(HKEY_CURRENT_USER, kKey, value, &data) == ERROR_SUCCESS;
}

class AgentSettings : public testing::Test {
protected:
    void TearDown() override {
        RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
    }
};

TEST(AgentCommandLine, OnlyTheDestroyAllSwitchCounts) {
    struct {
        const char* param;
        BOOL flag;
        BOOL destroyAll;
        BOOL unknownSwitch;
    } cases[] = {
        {"DestroyAll", TRUE, TRUE, FALSE}, {"DESTROYALL", TRUE, TRUE, FALSE},
        {"destroyall", TRUE, TRUE, FALSE}, {"DestroyAll", FALSE, FALSE, FALSE},
        {"Destroy", TRUE, FALSE, TRUE},    {"DestroyAllX", TRUE, FALSE, TRUE},
        {"-help", TRUE, FALSE, TRUE},      {"?", TRUE, FALSE, TRUE},
        {"help", FALSE, FALSE, FALSE},
    };
    for (const auto& c : cases) {
        CVqAgentCommandLineInfo info;
        info.ParseParam(c.param, c.flag, TRUE);
        EXPECT_EQ(info.m_bDestroyAll, c.destroyAll) << c.param << " flag " << c.flag;
        EXPECT_EQ(info.m_bUnknownSwitch, c.unknownSwitch) << c.param << " flag " << c.flag;
    }
}

TEST(AgentColor, TopByteSaysWhetherTheColourApplies) {
    EXPECT_EQ(CAgentColor(TRUE, RGB(1, 2, 3)).GetValue(), 0x00030201u);
    EXPECT_TRUE(CAgentColor(TRUE, RGB(1, 2, 3)).IsDefault());
    EXPECT_EQ(CAgentColor(FALSE, RGB(1, 2, 3)).GetValue(), 0x01030201u);
    EXPECT_FALSE(CAgentColor(FALSE, RGB(1, 2, 3)).IsDefault());
    EXPECT_EQ(CAgentColor(0x05AABBCCu).GetColor(), 0x00AABBCCu);
    EXPECT_FALSE(CAgentColor(0x05AABBCCu).IsDefault());
}

TEST_F(AgentSettings, FlagsHaveTheirDefaultsAndReadAnyNonZeroAsSet) {
    BOOL onError = 7, whenPrinting = 7, useMonitor = 7;
    EXPECT_EQ(CRegistry::GetOpenOnError(&onError), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(CRegistry::GetOpenWhenPrinting(&whenPrinting),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    CRegistry::GetUseVqStatusMonitor(&useMonitor);
    EXPECT_EQ(onError, 1);
    EXPECT_EQ(whenPrinting, 1);
    EXPECT_EQ(useMonitor, 0);

    CRegistry::SetDWORDKey(kKey, "OpenOnError", 5);
    CRegistry::SetDWORDKey(kKey, "UseVqStatusMonitor", 2);
    EXPECT_EQ(CRegistry::GetOpenOnError(&onError), 0u);
    CRegistry::GetUseVqStatusMonitor(&useMonitor);
    EXPECT_EQ(onError, 1);
    EXPECT_EQ(useMonitor, 1);
    EXPECT_EQ(CRegistry::SetOpenWhenPrinting(FALSE), 0u);
    EXPECT_EQ(CRegistry::GetOpenWhenPrinting(&whenPrinting), 0u);
    EXPECT_EQ(whenPrinting, 0);

    DWORD reboots = 9;
    CRegistry::GetHowManyReboots(&reboots);
    EXPECT_EQ(reboots, 0u);
    CRegistry::SetHowManyReboots(2);
    CRegistry::GetHowManyReboots(&reboots);
    EXPECT_EQ(reboots, 2u);
}

TEST_F(AgentSettings, ColoursFallBackToTheMachineAndPositionsToTheDefault) {
    CAgentColor color(TRUE, RGB(9, 9, 9));
    EXPECT_NE(CRegistry::GetBkColor(&color), 0u);
    EXPECT_EQ(color.GetValue(), CAgentColor(TRUE, RGB(9, 9, 9)).GetValue());  // the caller's

    SetMachineDword("BkColor", 0x01102030);
    EXPECT_EQ(CRegistry::GetBkColor(&color), 0u);
    EXPECT_EQ(color.GetValue(), 0x01102030u);
    CRegistry::SetBkColor(CAgentColor(FALSE, RGB(1, 1, 1)));
    CRegistry::GetBkColor(&color);
    EXPECT_EQ(color.GetValue(), 0x01010101u);  // the user's wins
    CRegistry::SetTextColor(CAgentColor(TRUE, 0));
    CRegistry::GetTextColor(&color);
    EXPECT_TRUE(color.IsDefault());

    const POINT def = {800, 600};
    POINT pos = {0, 0};
    CRegistry::GetWindowPos(&pos, &def);
    EXPECT_EQ(pos.x, 800);
    CRegistry::SetDWORDKey(kKey, "X", 10);  // "Y" missing: both take the default
    CRegistry::GetWindowPos(&pos, &def);
    EXPECT_EQ(pos.x, 800);
    EXPECT_EQ(pos.y, 600);
    EXPECT_EQ(CRegistry::SetWindowPos(POINT{12, 34}), 0u);
    EXPECT_EQ(CRegistry::GetWindowPos(&pos, &def), 0u);
    EXPECT_EQ(pos.x, 12);
    EXPECT_EQ(pos.y, 34);

    DWORD tcpPort = 0;
    CRegistry::GetTcpPortFromPortSettings("Corvane TCP/IP Monitor", "IP_1", &tcpPort, 9100);
    EXPECT_EQ(tcpPort, 9100u);
}

TEST(AgentTexts, UserLanguageFallsBackToItsPrimaryThenEnglish) {
    // The information dialogs add a few English (US) texts of their own; the
    // agent's table still answers the texts they lack.
    RegisterInformationResources();
    struct {
        const char* language;
        UINT id;
        const char* text;  // UTF-8
    } cases[] = {
        {"0x0409", 104, "Open on error"},
        {"0x0809", 107, "Exit"},
        {"0x0416", 104, "Abrir em caso de erro"},  // Brazil: the neutral Portuguese table
        {"0x0407", 106,
         "\xC3\x96"
         "ffnen"},
        {"0x040c", 159, "Reprendre"},
        {"0x0804", 107, "\xE9\x80\x80\xE5\x87\xBA"},  // Chinese (PRC)
        {"0x0404", 107, "Exit"},                      // Chinese (Taiwan): no table
        {"0x0411", 109, "Ready"},                     // Japanese: no table
        {"0x0407", 125, "Out of paper"},              // not translated: English wording
        {"0x0409", 134, ""},                          // no such text
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(plat::SetSetting("langid", c.language));
        CString text = LoadString(c.id);
        int wide = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
        std::u16string utf16(static_cast<size_t>(wide), u'\0');
        MultiByteToWideChar(CP_ACP, 0, text, -1, utf16.data(), wide);
        int narrow =
            WideCharToMultiByte(CP_UTF8, 0, utf16.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<size_t>(narrow), '\0');
        WideCharToMultiByte(CP_UTF8, 0, utf16.c_str(), -1, utf8.data(), narrow, nullptr, nullptr);
        utf8.resize(std::strlen(utf8.c_str()));
        // Texts outside the system code page come back as its replacement marks.
        if (std::string(c.language) == "0x0804")
            EXPECT_TRUE(!utf8.empty() && utf8 != "Exit") << utf8;
        else
            EXPECT_EQ(utf8, c.text) << c.language << " " << c.id;
    }
    plat::SetSetting("langid", "0x0409");
    EXPECT_EQ(LoadString(101, "VqAgent"), "About VqAgent");
    EXPECT_EQ(LoadString(147, "VqAgent", 2, 1), "VqAgent version 2.1");
}

TEST(AgentVersion, ProductNameAndVersionComeFromTheVersionBlock) {
    CString description;
    EXPECT_TRUE(CVqAgentApp::GetVersionInformation("FileDescription", description));
    EXPECT_EQ(description, "VqAgent");
    EXPECT_FALSE(CVqAgentApp::GetVersionInformation("NoSuchValue", description));
    EXPECT_EQ(theApp.GetProductName(), "Tessaro Status Monitor");
    WORD a = 0, b = 0, c = 0, d = 0;
    ASSERT_TRUE(CVqAgentApp::GetProductVersion(&a, &b, &c, &d));
    EXPECT_EQ((std::vector<WORD>{a, b, c, d}), (std::vector<WORD>{2, 1, 0, 3}));
}

TEST(AgentEvents, SessionRuleAndStopSignalInOneProcess) {
    EXPECT_EQ(CVqAgentApp::SessionEventName(), "Local\\GlimoraVqAgent01");
    EXPECT_EQ(CVqAgentApp::StopEventName(), "Global\\GlimoraVqAgent02");
    EXPECT_FALSE(theApp.IsDestructionEventSignaled());  // no handle yet
    EXPECT_FALSE(theApp.IsAlreadyRunningInCurrentCession());
    HANDLE other = CreateEventA(nullptr, FALSE, FALSE, "Local\\GlimoraVqAgent01");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(other);

    ASSERT_TRUE(theApp.CreateGlobalDestructionEvent(FALSE));
    EXPECT_FALSE(theApp.IsDestructionEventSignaled());
    HANDLE stop = OpenEventA(EVENT_MODIFY_STATE, FALSE, "Global\\GlimoraVqAgent02");
    ASSERT_NE(stop, nullptr);
    SetEvent(stop);
    CloseHandle(stop);
    EXPECT_TRUE(theApp.IsDestructionEventSignaled());
    theApp.CloseEvents();
    EXPECT_FALSE(theApp.IsDestructionEventSignaled());
}

// ---- agent processes ---------------------------------------------------------------

std::string Agent() { return plat::testing::BuiltProgram("VqAgent"); }

// Starts an agent in a logon session of its own choosing; the process handle.
HANDLE StartAgent(int session) {
    std::string block;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "PLATFORM_SESSION=", 17) != 0) block.append(*e).push_back('\0');
    block.append("PLATFORM_SESSION=").append(std::to_string(session)).push_back('\0');
    block.push_back('\0');
    std::string command = '"' + Agent() + '"';
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, block.data(), nullptr,
                        &startup, &info))
        return nullptr;
    CloseHandle(info.hThread);
    return info.hProcess;
}

TEST_F(AgentSettings, DestroyAllWithoutAgentsSignalsAndLeavesTheSettings) {
    CRegistry::SetDWORDKey(kKey, "OpenOnError", 0);
    std::string output;
    EXPECT_EQ(plat::testing::RunProgram({Agent(), "-DestroyAll"}, &output), 0) << output;
    // Its last handle closed with it: the next agent makes the event afresh.
    HANDLE stop = OpenEventA(SYNCHRONIZE, FALSE, "Global\\GlimoraVqAgent02");
    EXPECT_EQ(stop, nullptr);
    if (stop) CloseHandle(stop);
    DWORD value = 9;
    CRegistry::GetDWORDKey(HKEY_CURRENT_USER, kKey, "OpenOnError", &value);
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(UserValueExists("OpenWhenPrinting"));
}

TEST_F(AgentSettings, SecondAgentOfTheSessionExitsAtOnce) {
    // The session already has an agent: this process holds its event.
    HANDLE first = CreateEventA(nullptr, FALSE, FALSE, "Local\\GlimoraVqAgent01");
    ASSERT_NE(first, nullptr);
    std::string output;
    EXPECT_EQ(plat::testing::RunProgram({Agent()}, &output), 0) << output;
    EXPECT_TRUE(plat::MachineTrayIcons().empty());
    EXPECT_FALSE(UserValueExists("OpenOnError"));  // it never read them, so wrote nothing
    CloseHandle(first);
}

// Any switch but -DestroyAll shows the usage and ends with 2, neither starting an
// agent nor stopping one; a word without a switch character is let be.
TEST_F(AgentSettings, AnUnknownSwitchShowsTheUsageAndDoesNothing) {
    // An agent that started anyway would end at once: the session has one. The stop
    // event is held here, so that a stop signal would outlive the run that gave it.
    HANDLE first = CreateEventA(nullptr, FALSE, FALSE, "Local\\GlimoraVqAgent01");
    ASSERT_NE(first, nullptr);
    HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, "Global\\GlimoraVqAgent02");
    ASSERT_NE(stop, nullptr);
    const struct {
        std::vector<std::string> args;
        int exitCode;
        bool usage;
    } cases[] = {
        {{"--help"}, 2, true},
        {{"/?"}, 2, true},
        {{"-h"}, 2, true},
        {{"-DestroyAl"}, 2, true},
        {{"-DestroyAll", "--help"}, 2, true},
        {{"help"}, 0, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{Agent()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string output;
        EXPECT_EQ(plat::testing::RunProgram(args, &output), c.exitCode) << c.args[0] << output;
        EXPECT_EQ(output.rfind("usage: VqAgent [-DestroyAll]\n", 0) == 0, c.usage)
            << c.args[0] << output;
        EXPECT_TRUE(plat::MachineTrayIcons().empty());
        EXPECT_FALSE(UserValueExists("OpenOnError"));
    }
    EXPECT_EQ(WaitForSingleObject(stop, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(stop);
    CloseHandle(first);
}

TEST_F(AgentSettings, DestroyAllEndsTheAgentsOfEverySession) {
    // Kept open here so that the signal outlives the run that gives it, whichever
    // of the processes comes first.
    HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, "Global\\GlimoraVqAgent02");
    ASSERT_NE(stop, nullptr);
    HANDLE agents[2] = {StartAgent(1), StartAgent(2)};
    ASSERT_NE(agents[0], nullptr);
    ASSERT_NE(agents[1], nullptr);
    std::string output;
    EXPECT_EQ(plat::testing::RunProgram({Agent(), "/DESTROYALL"}, &output), 0) << output;
    EXPECT_EQ(WaitForMultipleObjects(2, agents, TRUE, 60000), WAIT_OBJECT_0);
    for (HANDLE agent : agents) {
        DWORD code = 99;
        GetExitCodeProcess(agent, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(agent);
    }
    // Each agent read the settings and wrote them back as it ended.
    EXPECT_TRUE(UserValueExists("OpenOnError"));
    EXPECT_TRUE(UserValueExists("OpenWhenPrinting"));
    EXPECT_TRUE(plat::MachineTrayIcons().empty());
    CloseHandle(stop);
}

}  // namespace
