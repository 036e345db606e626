// Flashwick's start-up: the single instance, the command line's usage box, the
// configured language, and the connection-error box the main dialog shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "AppMessages.h"
#include "FlashwickAppProbe.h"
#include "ChildProcess.h"
#include "Environment.h"
#include "FlashwickShown.h"
#include "KernelHandle.h"
#include "MachineSettings.h"
#include "Utility.h"
#include "machine/Prompts.h"
#include "machine/Root.h"
#include "machine/Unicode.h"

CFlashwickAppProbe theApp;
CFlashwickHost* FlashwickHost() { return &theApp; }

namespace {

using flashwick_test::Text;

std::u16string Wide(const CString& text) { return std::u16string(text.GetString()); }

class FlashwickAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(flashwick_test::InstallStringTable());
        theApp.Configure(_T("English"));
        plat::ResetPrompts();
    }
    void TearDown() override {
        theApp.ExitInstance();
        plat::ResetPrompts();
    }
};

TEST_F(FlashwickAppTest, ASecondInstanceShowsTheBoxAndEnds) {
    // The first instance holds the program's mutex.
    CKernelHandle first(::CreateMutex(
        nullptr, FALSE, CUtility::AddPrefixToStr(_T("Mutex_Exclusivite_Flashwick_"))));
    ASSERT_TRUE(first.IsValid());
    EXPECT_FALSE(theApp.Start(_T("-s -e")));
    const auto boxes = plat::PromptRecords();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(nullptr, boxes[0].owner);
    EXPECT_EQ(Wide(Text(_T("TitleError"))), boxes[0].caption);
    CString expected = Text(_T("MultipleInstancesError"));
    expected.Replace(_T("%s"), Text(_T("AppTitle")));
    EXPECT_EQ(Wide(expected), boxes[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), boxes[0].style & MB_ICONMASK);
    EXPECT_EQ(nullptr, theApp.GetDeviceProxy()) << "it stopped before making the proxy";

    // Once the first instance is gone, the mutex no longer stands in the way.
    first.Close();
    plat::ResetPrompts();
    EXPECT_FALSE(theApp.Start(_T("-h")));
    ASSERT_EQ(1u, plat::PromptRecords().size());
    EXPECT_EQ(u"Usage of Flashwick.exe", plat::PromptRecords()[0].caption);
}

TEST_F(FlashwickAppTest, CommandLinesThatAskForTheUsageBox) {
    const LPCTSTR lines[] = {_T("-h"),  _T("-s -o"),     _T("-x C:\\a.fwf"),
                             _T("-su"), _T("C:\\a.fwf"), _T("-e -S")};
    for (LPCTSTR line : lines) {
        SCOPED_TRACE(plat::Utf16ToUtf8(line));
        plat::ResetPrompts();
        EXPECT_FALSE(theApp.Start(line));
        const auto boxes = plat::PromptRecords();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(nullptr, boxes[0].owner);
        EXPECT_EQ(u"Usage of Flashwick.exe", boxes[0].caption);
        EXPECT_EQ(Wide(UsageText()), boxes[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), boxes[0].style & MB_ICONMASK);
    }
}

TEST_F(FlashwickAppTest, TheSwitchesReachTheProxyAndTheFlow) {
    // No file: the immediate update stops quietly or with its box; without a
    // device too, with the connection's box before the error box.
    struct Case {
        LPCTSTR line;
        bool skipCheck;
        size_t boxes;
    };
    const Case cases[] = {
        {_T("-s -u"), false, 2}, {_T("-s -e"), false, 0}, {_T("-s -e -9"), true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.line));
        plat::ResetPrompts();
        EXPECT_FALSE(theApp.Start(c.line));
        ASSERT_NE(nullptr, theApp.GetDeviceProxy());
        ASSERT_NE(nullptr, theApp.GetFWFileLoader());
        EXPECT_EQ(c.skipCheck, theApp.SkipCheck());
        EXPECT_EQ(c.boxes, plat::PromptRecords().size());
    }
}

TEST_F(FlashwickAppTest, TheLanguageComesFromTheConfiguration) {
    struct Case {
        LPCTSTR configured;  // null: the file names none
        TLocalizeLanguage language;
        LPCTSTR quit;  // the text of "BtnQuit"
    };
    const Case cases[] = {
        {_T("French"), llFrench, _T("Quitter")},
        {_T("english"), llEnglish, _T("Quit")},
        // A language the table has no text in falls back to English.
        {_T("German"), llGerman, _T("Quit")},
        {_T("Klingon"), llDefault, _T("Quit")},
        {nullptr, llEnglish, _T("Quit")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured ? plat::Utf16ToUtf8(c.configured) : "none");
        theApp.Configure(c.configured);
        EXPECT_EQ(c.language, theApp.GetLanguage());
        EXPECT_EQ(CString(c.quit), Text(_T("BtnQuit")));
    }
}

TEST_F(FlashwickAppTest, ConnectionErrorsAsATable) {
    struct Case {
        DeviceError error;
        LPCTSTR key;
    };
    const Case cases[] = {{DE_SEVERAL_DEVICES, _T("CONNECT_ERR_SEVERAL_DEVICE_FOUND")},
                          {DE_NO_DEVICE, _T("CONNECT_ERR_NODEVICE_FOUND")},
                          {DE_NOT_REACHABLE, _T("CONNECT_ERR_DEVICE_NOT_REACHABLE")},
                          {DE_OK, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.error));
        plat::ResetPrompts();
        theApp.ShowConnectError(c.error);
        const auto boxes = plat::PromptRecords();
        ASSERT_EQ(1u, boxes.size());
        CString expected = c.key ? Text(c.key) : CString();
        expected.Replace(_T("%s"), Text(_T("AppTitle")));
        EXPECT_EQ(Wide(expected), boxes[0].text);
        EXPECT_EQ(Wide(Text(_T("AppTitle"))), boxes[0].caption);
        EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), boxes[0].style & MB_ICONMASK);
    }
}

// The program itself, as a process of this machine: a second start while an
// instance holds the mutex ends with the box; alone, it updates the emulated device.
TEST_F(FlashwickAppTest, TheProgramAsAProcess) {
    // No image kept from an update before; the debug log's setting goes back after.
    std::filesystem::remove(plat::RootPath() + "/c/image.txt");
    const plat::testing::SavedSettings saved{"debuglog"};
    ASSERT_TRUE(flashwick_test::InstallStringTable(_T("Flashwick")));
    ASSERT_TRUE(plat::SetSetting("debuglog", "1"));
    ASSERT_TRUE(flashwick_test::WriteMachineFile(
        _T("C:\\update.fwf"), flashwick_test::SignedFirmware({0x80506}, 0xB0000, 3000)));
    const std::string program = plat::testing::BuiltProgram("Flashwick");
    // The emulated device's flash pauses pass quickly in the program too.
    struct FastClock {
        FastClock() { ::setenv("PLATFORM_CLOCK_SPEED", "20", 1); }
        ~FastClock() { ::unsetenv("PLATFORM_CLOCK_SPEED"); }
    } fastClock;
    auto debugLog = [] {
        std::ifstream log(plat::RootPath() + "/debug.log");
        return std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    };
    CString busy = Text(_T("MultipleInstancesError"));
    busy.Replace(_T("%s"), Text(_T("AppTitle")));
    const std::string busyLine =
        "MessageBox " + plat::Utf16ToUtf8((Text(_T("TitleError")) + _T(": ") + busy).GetString());
    {
        CKernelHandle first(::CreateMutex(
            nullptr, FALSE, CUtility::AddPrefixToStr(_T("Mutex_Exclusivite_Flashwick_"))));
        std::string output;
        EXPECT_EQ(0,
                  plat::testing::RunProgram({program, "-s", "-e", "-o", "C:\\update.fwf"}, &output))
            << output;
        EXPECT_NE(std::string::npos, debugLog().find(busyLine)) << debugLog();
        EXPECT_FALSE(std::ifstream(plat::RootPath() + "/c/image.txt")) << "nothing uploaded";
    }
    std::string output;
    EXPECT_EQ(0, plat::testing::RunProgram({program, "-s", "-e", "-o", "C:\\update.fwf"}, &output))
        << output;
    const std::string success =
        "MessageBox " +
        plat::Utf16ToUtf8(
            (Text(_T("AppTitle")) + _T(": ") + Text(_T("UploadSuccess"))).GetString());
    EXPECT_NE(std::string::npos, debugLog().find(success)) << debugLog();
    std::ifstream kept(plat::RootPath() + "/c/image.txt", std::ios::binary);
    EXPECT_EQ(3000u, std::string(std::istreambuf_iterator<char>(kept), {}).size());
}

// Started from a terminal, the program shows each of its boxes there, and only
// them: with no one to answer, an older image is refused and the device keeps its
// firmware; a newer one is installed and its success shown. The exit code is 0
// either way.
TEST_F(FlashwickAppTest, OnATerminalTheUserSeesEachBox) {
    ASSERT_TRUE(flashwick_test::InstallStringTable(_T("Flashwick")));
    // The in-process emulated device runs firmware 0xA1403.
    ASSERT_TRUE(flashwick_test::WriteMachineFile(
        _T("C:\\older.fwf"), flashwick_test::SignedFirmware({0x80506}, 0xA1402, 3000)));
    ASSERT_TRUE(flashwick_test::WriteMachineFile(
        _T("C:\\newer.fwf"), flashwick_test::SignedFirmware({0x80506}, 0xB0000, 3000)));
    const std::string image = plat::RootPath() + "/c/image.txt";
    std::remove(image.c_str());
    const std::string program = plat::testing::BuiltProgram("Flashwick");
    plat::testing::ScopedEnvironment fastClock("PLATFORM_CLOCK_SPEED", "20");
    plat::testing::ScopedEnvironment noDebugOutput("PLATFORM_DEBUG_STDERR", nullptr);
    plat::testing::ScopedEnvironment shown("PLATFORM_PROMPTS_STDERR", nullptr);
    const auto box = [](LPCTSTR caption, LPCTSTR key, const char* answer) {
        std::string text = flashwick_test::Utf8(Text(key));
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            text.insert(at + 1, "    ");
        return "Message box \"" + flashwick_test::Utf8(Text(caption)) + "\":\n    " + text +
               "\n  answered " + answer + " (no one to answer)\n";
    };

    std::string output;
    EXPECT_EQ(0, plat::testing::RunProgramOnTerminal({program, "-s", "-e", "-o", "C:\\older.fwf"},
                                                     &output));
    EXPECT_EQ(box(_T("TitleError"), _T("FWF_FILE_OLDER_THAN_FIRMWARE"), "No"), output);
    EXPECT_FALSE(std::ifstream(image)) << "nothing uploaded";

    output.clear();
    EXPECT_EQ(0, plat::testing::RunProgramOnTerminal({program, "-s", "-e", "-o", "C:\\newer.fwf"},
                                                     &output));
    EXPECT_EQ(box(_T("AppTitle"), _T("UploadSuccess"), "OK"), output);
    std::ifstream kept(image, std::ios::binary);
    EXPECT_EQ(3000u, std::string(std::istreambuf_iterator<char>(kept), {}).size());
    kept.close();
    std::remove(image.c_str());

    // Asked not to, it shows nothing on the terminal.
    plat::testing::ScopedEnvironment hidden("PLATFORM_PROMPTS_STDERR", "0");
    output.clear();
    EXPECT_EQ(0, plat::testing::RunProgramOnTerminal({program, "-s", "-e", "-o", "C:\\older.fwf"},
                                                     &output));
    EXPECT_EQ("", output);
}

}  // namespace
