// Flashwick as a user runs it by hand: the program, the emulated photo printer and
// the machine's tool each a process of the test's machine root, the boxes read
// where a user reads them (on the terminal).
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Environment.h"
#include "FlashwickAppProbe.h"
#include "FlashwickShown.h"
#include "FwfSigning.h"
#include "GetReadyRecorder.h"
#include "machine/Devices.h"

namespace {

using flashwick_test::Text;
using flashwick_test::Utf8;

constexpr unsigned kTessaroType = 0x80556;
constexpr LPCTSTR kTessaroFile = _T("C:\\Tessaro-1.0.1.fwf");
constexpr char kTessaroArgument[] = "C:\\Tessaro-1.0.1.fwf";

// A box as the program shows it on a terminal, with no one to answer.
std::string TerminalBox(LPCTSTR caption, const CString& text, const char* answer = "OK") {
    std::string lines = Utf8(text);
    for (size_t at = lines.find('\n'); at != std::string::npos; at = lines.find('\n', at + 1))
        lines.insert(at + 1, "    ");
    return "Message box \"" + Utf8(Text(caption)) + "\":\n    " + lines + "\n  answered " + answer +
           " (no one to answer)\n";
}

class FlashwickPrinterProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's table, and the same for the texts the test expects.
        ASSERT_TRUE(flashwick_test::InstallStringTable(_T("Flashwick")));
        ASSERT_TRUE(flashwick_test::InstallStringTable());
        theApp.Configure(_T("English"));
        plat::ClearDeviceTree();
        ASSERT_TRUE(flashwick_test::WriteMachineFile(
            kTessaroFile, flashwick_test::SignedFirmware({kTessaroType}, 0x10001, 3000)));
    }
    void TearDown() override { plat::ClearDeviceTree(); }

    // Runs Flashwick as from a terminal; what it showed there.
    std::string RunFlashwick(const std::vector<std::string>& args) {
        std::vector<std::string> line{plat::testing::BuiltProgram("Flashwick")};
        line.insert(line.end(), args.begin(), args.end());
        std::string output;
        EXPECT_EQ(0, plat::testing::RunProgramOnTerminal(line, &output)) << output;
        return output;
    }

    // The emulated flash pauses pass quickly in every process.
    plat::testing::ScopedEnvironment fastClock_{"PLATFORM_CLOCK_SPEED", "20"};
    plat::testing::ScopedEnvironment noDebugOutput_{"PLATFORM_DEBUG_STDERR", nullptr};
    plat::testing::ScopedEnvironment shown_{"PLATFORM_PROMPTS_STDERR", nullptr};
};

// A printer killed while its boot loader runs takes its update device along: the
// machine no longer lists it, and the next printer on the port is updated at the
// first attempt and comes back able to print.
TEST_F(FlashwickPrinterProcessTest, APrinterKilledInItsBootLoaderLeavesNothingBehind) {
    const std::vector<std::string> printerArgs = {"--usb",  "USB058",          "--product", "0x56",
                                                  "--plug", "--next-firmware", "0x10001"};
    {
        plat::testing::PipedProgram printer;
        ASSERT_TRUE(printer.Start("photo-printer-emulator", printerArgs));
        ASSERT_EQ(0u, printer.ReadLine().rfind("READY", 0));
        // Asked to get ready, the printer restarts into its boot loader.
        ASSERT_TRUE(GetUsbDeviceReadyForUpdate());
        EXPECT_EQ("MODE update", printer.ReadLine());
        ASSERT_EQ(0, kill(printer.Pid(), SIGKILL));
        printer.WaitExit();
    }

    std::string devices;
    ASSERT_EQ(0, plat::testing::RunProgram(
                     {plat::testing::BuiltProgram("machine-root"), "list-devices"}, &devices));
    EXPECT_EQ(std::string::npos, devices.find("FWUPDATE\\VID_1A5C&PID_0056\\VQ0000000001\tpresent"))
        << devices;
    EXPECT_NE(std::string::npos, devices.find("FWUPDATE\\VID_1A5C&PID_0056\\VQ0000000001\tabsent"))
        << devices;

    plat::testing::PipedProgram next;
    ASSERT_TRUE(next.Start("photo-printer-emulator", printerArgs));
    ASSERT_EQ(0u, next.ReadLine().rfind("READY", 0));
    EXPECT_EQ(TerminalBox(_T("AppTitle"), Text(_T("UploadSuccess"))),
              RunFlashwick({"-s", "-u", "-o", kTessaroArgument}));
    EXPECT_EQ("MODE update", next.ReadLine());
    EXPECT_EQ("MODE normal firmware=1.0.1", next.ReadLine());
    next.CloseInput();
    EXPECT_EQ(0, next.WaitExit());
}

// With no printer connected the user learns what keeps the update from running:
// the file's own fault when it has one, else that no device was found.
TEST_F(FlashwickPrinterProcessTest, WithoutAPrinterTheUserLearnsWhy) {
    std::vector<unsigned char> damaged =
        flashwick_test::SignedFirmware({kTessaroType}, 0x10001, 3000);
    fwf::DamageByte(damaged, 300);
    ASSERT_TRUE(flashwick_test::WriteMachineFile(_T("C:\\damaged.fwf"), damaged));
    CString missing = Text(_T("FileNotReadable"));
    missing.Replace(_T("%s"), _T("C:\\missing.fwf"));
    const std::string noDevice =
        TerminalBox(_T("AppTitle"), Text(_T("CONNECT_ERR_NODEVICE_FOUND"))) +
        TerminalBox(_T("TitleError"), Text(_T("UploadError")));
    struct Case {
        const char* file;
        std::string shown;
    };
    const Case cases[] = {
        {"C:\\missing.fwf", TerminalBox(_T("TitleError"), missing)},
        {"C:\\damaged.fwf", TerminalBox(_T("TitleError"), Text(_T("FWF_NOT_VALID")))},
        {kTessaroArgument, noDevice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(c.shown, RunFlashwick({"-s", "-u", "-o", c.file}));
    }
}

}  // namespace
