// The set-up wizard's 8-bit installation steps: the current description and the
// address texts taken from the wizard's list, the 276-byte port record, and the
// log lines of whole installations on XP and 98 and of failing steps.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DevicesTestSupport.h"
#include "OSVersionInfo.h"
#include "PrinterDescList.h"
#include "Setup9x.h"
#include "SetupNT.h"
#include "machine/PrintRunner.h"
#include "machine/Spooler.h"

// The port record is checked byte by byte with one byte per character: 255 characters and a
// terminator fill its first 256 bytes.
static_assert(sizeof(TCHAR) == 1, "the wizard's installation steps are 8-bit text");

namespace {

using Lines = std::vector<std::string>;

const CString kWizmora = _T("C:\\Cfg\\Wizmora.xml");
const CString kInf = _T("C:\\Drivers\\Tessaro.INF");

// The log hook is a plain function pointer with no room for context, so the lines are gathered in
// a global. Every test that compares them starts from a cleared list.
Lines g_lines;
void Collect(LPCSTR line) { g_lines.push_back(line); }

// Sets the Windows version and collects the log for one scope. It has to exist before a setup
// object is made, because the setup constructors already log the system they run on.
class WizardSystem {
public:
    explicit WizardSystem(const char* version) {
        plat::SetSetting("version", version);
        // The version information is read again after the setting changes; without this the
        // previous system would still be reported.
        ResetOSVersionInfo();
        g_lines.clear();
        CSetup::SetLogFunction(Collect);
    }
    // Runs even when a failed assertion leaves the test early, so no version, printui setting or
    // log hook carries over to the next case.
    ~WizardSystem() {
        CSetup::SetLogFunction(nullptr);
        plat::SetSetting("version", "");
        plat::SetSetting("printui", "");
        ResetOSVersionInfo();
    }
    WizardSystem(const WizardSystem&) = delete;
    WizardSystem& operator=(const WizardSystem&) = delete;
};

// Each installation goes onto a spooler that holds only the machine's own
// monitors, as an installed system has them.
class WizardSetup : public testing::Test {
protected:
    void SetUp() override {
        CopyDevicesFixture("Wizmora.xml", kWizmora);
        CopyDevicesFixture("Tessaro.INF", kInf);
        plat::spool::ResetSpooler();
        // Resetting empties the spooler, so the built-in monitors are registered after it and not
        // before.
        ASSERT_EQ(plat::spool::RegisterBuiltinMonitors(), static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_TRUE(list_.LoadFromXMLFile(kWizmora));
        list_.SetCurrentIndex(0);
        list_.SetAddress(_T("10.0.7.7"));
        CPrinterDesc* desc = list_.GetCurrent();
        ASSERT_NE(desc, nullptr);
        // The list's own INF path is replaced by the full path of the copied file, which is the
        // path that appears in the logged printui command.
        desc->SetInfPath(kInf);
    }

    CPrinterDesc* Current() { return list_.GetCurrent(); }

    CPrinterDescList list_;
};

TEST_F(WizardSetup, SendsTheEightBitRecordWithTheListsAddress) {
    Current()->SetPortName(_T("Wizard_Port"));
    struct Case {
        LPCTSTR host;
        const char* address;
    };
    // The second extra text wins over the list's address, and the address is used only when that
    // text is empty.
    for (const Case& c : {Case{_T(""), "10.0.7.7"}, Case{_T("TESSARO-WZ"), "TESSARO-WZ"}}) {
        SCOPED_TRACE(c.address);
        list_.SetExtraText2(c.host);
        // The expected record is all zeros except for three fields: the port name from 0, the
        // address from 256 and the port number from 272. The number is 0x238C, low byte first, and
        // the rest of each text field has to stay zero.
        std::vector<BYTE> golden(276, 0);
        std::memcpy(golden.data(), "Wizard_Port", 11);
        std::memcpy(golden.data() + 256, c.address, std::strlen(c.address));
        golden[272] = 0x8C;  // 9100, little-endian
        golden[273] = 0x23;
        // The wizard has no branch for the standard monitor.
        for (LPCTSTR monitor : {_T("Corvane TCP/IP Monitor"), _T("Standard TCP/IP Port")}) {
            Current()->SetMonitorName(monitor);
            CSetupXP setup(&list_);
            CSetupError error;
            std::vector<BYTE> record;
            ASSERT_TRUE(setup.BuildPortRecord(error, record));
            EXPECT_EQ(record, golden);
        }
    }
    // The fields hold 255 and 15 characters; longer texts fail, never cut.
    struct Fit {
        CString port, address;
        bool fits;
    };
    const Fit fits[] = {
        {CString('p', 255), _T("192.168.100.200"), true},
        {CString('p', 256), _T("10.0.0.1"), false},
        {_T("Port"), _T("192.168.100.2001"), false},
    };
    for (const Fit& f : fits) {
        Current()->SetPortName(f.port);
        list_.SetExtraText2(f.address);
        CSetupXP setup(&list_);
        CSetupError error;
        std::vector<BYTE> record;
        EXPECT_EQ(setup.BuildPortRecord(error, record), f.fits);
        EXPECT_EQ(record.size(), f.fits ? 276u : 0u);
    }
}

TEST_F(WizardSetup, LogsAnInstallationOnXpAndItsRepetition) {
    WizardSystem system("xpsp2");
    Current()->SetPortName(_T("Wizard_XP"));
    Current()->SetPrinterName(_T("Wizard XP"));
    CSetupXP setup(&list_);
    CSetupError error;
    ASSERT_EQ(setup.Run(error), 0u) << Shown(error.GetMessageText());
    // "succeed" here means only that the command was started. The same line therefore appears in
    // the second run too, although that run ends with an error taken from the command's exit code,
    // 1802.
    const std::string started =
        "CSetupNT::LsLaunchInf() : CreateProcess(rundll32 printui.dll,PrintUIEntry /if /m "
        "\"Tessaro Gamma WiFi\" /b \"Wizard XP\" /r Wizard_XP /f \"C:\\Drivers\\Tessaro.INF\") "
        "succeed\n";
    EXPECT_EQ(g_lines, (Lines{"CSetupXP::CSetupXP() : Windows XP\n",
                              "CSetup::Run() : LsAddMonitor() SUCCEED\n",
                              "CSetupNT::LsAddPort() : XcvData() SUCCESS\n",
                              "CSetup::Run() : LsAddPort() SUCCEED\n", started,
                              "CSetup::LsEnumPrinters() : Wizard XP (Tessaro Gamma WiFi)\n"}));
    // The same printer again: monitor and port are in place, the printer is not
    // added twice.
    g_lines.clear();
    // The same setup object runs again, so the constructor's line is missing from the second log.
    // An existing monitor and port are passed over, but an existing printer ends the run with an
    // error.
    EXPECT_EQ(setup.Run(error), static_cast<DWORD>(ERROR_PRINTER_ALREADY_EXISTS));
    EXPECT_EQ(g_lines,
              (Lines{"CSetup::LsAddMonitor() : AddMonitor() returns 3006. This is only a Warning\n",
                     "CSetup::Run() : LsAddMonitor() SUCCEED\n",
                     "CSetupNT::LsAddPort() : XcvData(AddPort) returns ERROR_ALREADY_EXISTS -> "
                     "continue\n",
                     "CSetup::Run() : LsAddPort() SUCCEED\n", started,
                     "CSetupNT::LsLaunchInf() : GetExitCodeProcess() returns an error.. "
                     "GetLastError() = 1802\n"}));
}

TEST_F(WizardSetup, LogsAnInstallationOn98) {
    WizardSystem system("98");
    Current()->SetPortName(_T("Wizard_98"));
    Current()->SetPrinterName(_T("Wizard 98"));
    CSetup98 setup(&list_);
    CSetupError error;
    ASSERT_EQ(setup.Run(error), 0u) << Shown(error.GetMessageText());
    // On 98 the driver and the printer are added by separate steps, and no printui command is
    // logged.
    EXPECT_EQ(g_lines, (Lines{"CSetup98::CSetup98() : Windows 98\n",
                              "CSetup::Run() : LsAddMonitor() SUCCEED\n",
                              "CSetup::Run() : LsAddPort() SUCCEED\n",
                              "CSetup::Run() : LsAddPrinterDriver() SUCCEED\n",
                              "CSetup::Run() : LsAddPrinter() SUCCEED\n"}));
    // The log alone does not show what reached the monitor, so the address is read back from the
    // port's registry key.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE,
                           _T("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane ")
                           _T("TCP/IP Monitor\\Ports\\Wizard_98"),
                           0, KEY_READ, &key),
              ERROR_SUCCESS);
    char address[32] = {};
    // The buffer is zeroed and one byte is held back, so the text is terminated even if the stored
    // value is not.
    DWORD size = sizeof address - 1;
    EXPECT_EQ(RegQueryValueEx(key, _T("IPAddress"), nullptr, nullptr,
                              reinterpret_cast<LPBYTE>(address), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(address, "10.0.7.7");
    RegCloseKey(key);
    EXPECT_TRUE(CSetup::LsPrinterExists(_T("Wizard 98")));

    // Again under the next name: both monitors and the port are in place.
    CString next;
    // The name is already taken, so the next free one gets a number in brackets.
    ASSERT_EQ(setup.LsFindANameForThePrinter(error, next, _T("Wizard 98")), 0u);
    EXPECT_TEXT(next, _T("Wizard 98 (1)"));
    // The setup object was made before this change and still installs under the new name: each run
    // reads the list's current description afresh.
    Current()->SetPrinterName(next);
    g_lines.clear();
    ASSERT_EQ(setup.Run(error), 0u) << Shown(error.GetMessageText());
    const std::string warning =
        "CSetup9x::LsAddMonitor() : AddMonitor() returns 3006. This is only a Warning\n";
    // The warning comes twice because the 9x step adds two monitors and both are already present.
    // The existing port is also only a warning, so the driver and printer steps still run.
    EXPECT_EQ(g_lines, (Lines{warning, warning, "CSetup::Run() : LsAddMonitor() SUCCEED\n",
                              "CSetup::LsAddPort() : AddPort() returns "
                              "ERROR_PRINT_MONITOR_ALREADY_INSTALLED. This is only a Warning\n",
                              "CSetup::Run() : LsAddPort() SUCCEED\n",
                              "CSetup::Run() : LsAddPrinterDriver() SUCCEED\n",
                              "CSetup::Run() : LsAddPrinter() SUCCEED\n"}));
    EXPECT_TRUE(CSetup::LsPrinterExists(_T("Wizard 98 (1)")));
}

TEST_F(WizardSetup, LogsFailingSteps) {
    struct Case {
        const char* what;
        const char* version;
        const char* printui;
        LPCTSTR port;
        // Only the end of the log is compared. The spooler is not reset between cases, so the
        // earlier lines can differ, for instance by a warning about a monitor left from the case
        // before.
        Lines tail;
    };
    // The exit code 5 is passed on as the error. With "noprinter" the command ends without an
    // error, and the failure shows only when the printer is missing afterwards. A quote is refused
    // before the command is started, after the port has been added. On 9x a port is a registry key
    // of that name, where a backslash would separate keys.
    const Case cases[] = {
        {"command fails",
         "2000",
         "5",
         _T("Wizard_Fail"),
         {"CSetupNT::LsLaunchInf() : GetExitCodeProcess() returns an error.. GetLastError() = "
          "5\n"}},
        {"command adds no printer",
         "xpsp2",
         "noprinter",
         _T("Wizard_None"),
         {"CSetup::Run() : Printer installation failed. GetLastError() = 1067\n"}},
        {"port name with a quote",
         "xpsp2",
         "",
         _T("Wizard\"Quote"),
         {"CSetup::Run() : LsAddPort() SUCCEED\n",
          "CSetupNT::LsLaunchInf() : A name holds a double quote: Wizard\"Quote. GetLastError() "
          "= 87\n"}},
        {"9x port name with a backslash",
         "me",
         "",
         _T("Wizard\\Slash"),
         {"CSetup::LsAddPort() : A backslash in the monitor or port name: Corvane TCP/IP "
          "Monitor, Wizard\\Slash. GetLastError() = 87\n",
          "CSetup::Run() : LsAddPort() failed. GetLastError() = 87\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WizardSystem system(c.version);
        plat::SetSetting("printui", c.printui);
        Current()->SetPortName(c.port);
        Current()->SetPrinterName(_T("Wizard Fail"));
        // The choice follows the version set by WizardSystem just above, so "2000" and "xpsp2" use
        // CSetup2K and "me" uses CSetupMe.
        std::unique_ptr<CSetup> setup = IsWin2000OrLater()
                                            ? std::unique_ptr<CSetup>(new CSetup2K(&list_))
                                            : std::unique_ptr<CSetup>(new CSetupMe(&list_));
        CSetupError error;
        EXPECT_NE(setup->Run(error), 0u);
        // Stepping back from the end by more lines than were logged would leave the vector, so the
        // size is checked first.
        ASSERT_GE(g_lines.size(), c.tail.size());
        EXPECT_EQ(Lines(g_lines.end() - static_cast<long>(c.tail.size()), g_lines.end()), c.tail);
    }
}

TEST_F(WizardSetup, AnIndexOutsideTheListInstallsNothingOfTheList) {
    // The setter accepts the index and there is then no current description; the setup has to cope
    // with that when it runs.
    list_.SetCurrentIndex(7);
    WizardSystem system("xpsp2");
    CSetupXP setup(&list_);
    CSetupError error;
    // An empty description names no monitor: the spooler refuses it.
    EXPECT_EQ(setup.Run(error), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The context names the step that failed. It is the first one, so no port or printer step
    // follows.
    EXPECT_TEXT(error.GetContext(), _T("LsAddMonitor()"));
    EXPECT_FALSE(CSetup::LsPrinterExists(_T("")));
}

}  // namespace
