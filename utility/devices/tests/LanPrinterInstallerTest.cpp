// The LAN printer set-up against emulated printers on loopback and the spooler
// stand-in: the description each probe outcome installs (with the host
// application's answer to the language question, or none), the printer's name on
// each system family, refused and failed installations, removal by port, driver
// and name, and the set-up log.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DevicesTestSupport.h"
#include "LanHardwareId.h"
#include "LanPrinterInstaller.h"
#include "OSVersionInfo.h"
#include "PhotoPrinter.h"
#include "PrinterScript.h"
#include "ScriptedPrinter.h"
#include "SystemScope.h"
#include "TextPatterns.h"
#include "Utility.h"
#include "machine/Clock.h"
#include "machine/DebugSink.h"
#include "machine/PrintRunner.h"
#include "machine/Spooler.h"
#include "machine/Unicode.h"

namespace {

// Used both as the place SetUp() copies the fixture to and as the path written into the
// descriptions, so the two cannot drift apart.
const CString kInf = _T("C:\\Drivers\\Tessaro.INF");
// Ends in a backslash, so adding a port name gives the registry key of that port.
const CString kPortsKey =
    _T("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\")
    _T("Corvane TCP/IP Monitor\\Ports\\");

// The three names point to string literals, while the identifiers are put together at run time and
// therefore need a string of their own. They form one comma-separated list, which may be empty.
struct Desc {
    const char* defaultName;
    const char* language;
    const char* protocol;
    std::string ids;
};

// The product's "Lanvor.xml": every description installs the model the INF names.
void WriteDescriptions(const std::vector<Desc>& descs) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Params>\n";
    // The values go into the XML unescaped, so a description must not contain characters such as &
    // or <. An empty list leaves a valid document without any entry, which the refusal test uses.
    for (const Desc& d : descs) {
        xml += std::string("  <Param>\n    <PrinterModelName>Tessaro Gamma</PrinterModelName>\n") +
               "    <PrinterDefaultName>" + d.defaultName + "</PrinterDefaultName>\n" +
               "    <InfPath>" + Shown(kInf) + "</InfPath>\n" + "    <PrinterLanguage>" +
               d.language + "</PrinterLanguage>\n    <PrinterProtocol>" + d.protocol +
               "</PrinterProtocol>\n    <HardwareID>" + d.ids + "</HardwareID>\n  </Param>\n";
    }
    xml += "</Params>\n";
    HostBytes bytes(xml.begin(), xml.end());
    // The file has to be written before an installer is constructed: a new installer already has
    // its first description chosen.
    WriteHostFile(CUtility::GetCfgProductPath(_T("Lanvor.xml")), bytes);
}

// Lists the same model under two manufacturers, so a printer that reports either one matches. The
// first identifier is a literal also checked in the checksum test; the second is computed.
std::string Ids() {
    const std::string oki(CStringA(LanHardwareId(_T("OKI Data"), _T("Tessaro Gamma"))));
    return "LPTENUM\\CorvaneTessaro_GammaAFE5,LPTENUM\\" + oki;
}

// The list's first description is another model's.
std::vector<Desc> ProductLine() {
    // The order matters: a printer that never answers gets the first entry. The three entries that
    // share identifiers differ in language, so the language decides between them, and the last has
    // no identifiers and stands for the line-printer protocol.
    return {
        {"Tessaro Delta", "PCL", "PJL", "LPTENUM\\CorvaneTessaro_Delta0000"},
        {"Tessaro Gamma Raster", "GDI_RL", "PJL", Ids()},
        {"Tessaro Gamma PCL", "PCL", "PJL", Ids()},
        {"Tessaro Gamma XL", "PCLXL", "PJL", Ids()},
        {"Tessaro Gamma LPR", "GDI_RL", "LPR", ""},
    };
}

// How the host application meets the language question.
enum class Host { Pcl, Raster, Silent, NoWindow };

// Runs Install on a worker thread, as the devices configuration does, while the
// host application's main window on this thread answers the language question by
// setting the named event of its choice. A silent host never answers; its clock is
// then sped up so the installer's time-out comes at once.
struct HostRun {
    // Install() answers 1 or 0 in these tests, so a remaining -1 shows that the worker never
    // stored a result.
    int result = -1;
    int questions = 0;
};
HostRun InstallWithHost(CLanPrinterInstaller& installer, const std::string& address,
                        LPCTSTR network, LPCTSTR netbios, Host host) {
    constexpr UINT kDone = WM_APP + 1;
    CWnd window;
    if (host != Host::NoWindow) {
        // The window is created on this thread, so messages posted to it by the worker arrive in
        // the loop below.
        window.Attach(::CreateWindowEx(0, _T("Static"), _T("main"), WS_OVERLAPPED, 0, 0, 10, 10,
                                       nullptr, nullptr, nullptr, nullptr));
    }
    // Set before the worker starts, so the installer meets the final choice of main window, or
    // none at all.
    AfxGetApp()->m_pMainWnd = host == Host::NoWindow ? nullptr : &window;
    const HWND hwnd = window.GetSafeHwnd();
    const double speed = plat::ClockSpeed();
    HostRun run;
    const CString text(address.c_str());
    // The finishing message is posted after the result is stored and ends the loop. Capturing by
    // reference is sound because the thread is joined before the locals go away.
    std::thread worker([&] {
        run.result = installer.Install(text, network, netbios);
        if (hwnd) ::PostMessage(hwnd, kDone, 0, 0);
    });
    MSG msg;
    // Without a window the loop is skipped and the join does the waiting. GetMessage() answers 0
    // for a quit message and -1 for an error, and either one also ends the loop.
    while (hwnd && ::GetMessage(&msg, hwnd, 0, 0) > 0 && msg.message != kDone) {
        if (msg.message != CLanPrinterInstaller::kLanguageQuestion) {
            ::DispatchMessage(&msg);
            continue;
        }
        ++run.questions;
        EXPECT_EQ(msg.wParam, 0u);
        EXPECT_EQ(msg.lParam, 0);
        // No event is set here. The installer's wait runs out by itself, and the faster clock only
        // shortens it; the loop goes on until the worker reports that it has finished.
        if (host == Host::Silent) {
            plat::SetClockSpeed(1e6);
            continue;
        }
        // OpenEvent() finds only an event that already exists, so the installer must have created
        // both of them by the time the question arrives. The access right asked for is the one
        // SetEvent() needs.
        HANDLE event = OpenEvent(EVENT_MODIFY_STATE, FALSE,
                                 host == Host::Pcl ? CLanPrinterInstaller::kPclEventName
                                                   : CLanPrinterInstaller::kRasterEventName);
        EXPECT_NE(event, nullptr);
        SetEvent(event);
        CloseHandle(event);
    }
    // The worker may still use the window and the clock until it ends, so both are put back only
    // after the join. The join also makes it proper to read the result it wrote.
    worker.join();
    plat::SetClockSpeed(speed);
    AfxGetApp()->m_pMainWnd = nullptr;
    // Detaching hands the window back from the wrapper, so the wrapper's destructor does not try
    // to destroy it again.
    if (hwnd) ::DestroyWindow(window.Detach());
    return run;
}

// A printer's port and driver, "<none>" for an unknown printer.
std::string PrinterSeen(const CString& name) {
    HANDLE printer = nullptr;
    // OpenPrinter() takes a writable text, so it gets a copy of the constant name.
    CString copy = name;
    if (!OpenPrinter(copy.GetBuffer(), &printer, nullptr)) return "<none>";
    DWORD needed = 0;
    // The first call passes no buffer and is expected to fail; it is made for the size it reports.
    // The second call fills a buffer of that size.
    GetPrinter(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    std::string seen = "<unreadable>";
    if (GetPrinter(printer, 2, buffer.data(), needed, &needed)) {
        // The texts of the record lie inside the buffer, so they are copied out before it is
        // released.
        auto* info = reinterpret_cast<PRINTER_INFO_2*>(buffer.data());
        seen = Shown(info->pPortName) + " / " + Shown(info->pDriverName);
    }
    ClosePrinter(printer);
    return seen;
}

std::string RegText(const CString& path, LPCTSTR name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    TCHAR text[256] = {};
    // The size is in bytes and holds back one character. With the zero-filled array, a value
    // stored without its terminating zero still ends properly.
    DWORD size = sizeof text - sizeof(TCHAR);
    LONG rc = RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? Shown(text) : "<none>";
}

class WIDTH_SUITE(LanPrinterInstaller) : public testing::Test {
protected:
    void SetUp() override {
        CopyDevicesFixture("Tessaro.INF", kInf);
        // Runs before any port or printer is made, as a port needs a monitor to belong to.
        ASSERT_EQ(plat::spool::RegisterBuiltinMonitors(), static_cast<DWORD>(ERROR_SUCCESS));
        WriteDescriptions(ProductLine());
    }
    // Clears the setting the refusal test changes. GoogleTest also calls this after a failed
    // assertion has left the test, so the setting cannot leak into the next one.
    void TearDown() override { plat::SetSetting("printui", ""); }
};

TEST_F(WIDTH_SUITE(LanPrinterInstaller), InstallsTheDescriptionTheProbeAndTheHostChose) {
    const std::vector<std::string> gamma = {"pjl-manufacturer Corvane", "pjl-model Tessaro Gamma"};
    const std::vector<std::string> oki = {"pjl-manufacturer OKI Data", "pjl-model Tessaro Gamma"};
    // Takes the lines by value, so the two shared scripts stay as they are and each case gets its
    // own copy with one line more.
    auto with = [](std::vector<std::string> lines, const char* more) {
        lines.push_back(more);
        return lines;
    };
    // With one language reported no question is asked. With two, no answer or no main window leads
    // to the raster description. The answer PCL gives an OKI printer the XL description on XP but
    // the plain one on 2000. Host number 101 gets the name "Tessaro Gamma PCL(PRN-101)".
    struct Case {
        const char* what;
        const char* version;
        int host;
        bool raw, lpr;
        std::vector<std::string> script;
        Host answer;
        const char* printer;  // the default name it gets, followed by "(PRN-<host>)"
        bool probeTexts;      // the port addresses the second name the probe carried
        int questions;
    } cases[] = {
        {"one language: the probe's description", "xpsp2", 101, true, false,
         with(gamma, "pjl-languages PCL"), Host::Pcl, "Tessaro Gamma PCL", true, 0},
        {"two languages, PCL answered", "xpsp2", 102, true, false,
         with(gamma, "pjl-languages PCL,GDI_RL"), Host::Pcl, "Tessaro Gamma PCL", true, 1},
        {"two languages, the raster language answered", "xpsp2", 103, true, false,
         with(gamma, "pjl-languages PCL,GDI_RL"), Host::Raster, "Tessaro Gamma Raster", true, 1},
        {"two languages, a host that never answers", "xpsp2", 104, true, false,
         with(gamma, "pjl-languages PCL,GDI_RL"), Host::Silent, "Tessaro Gamma Raster", true, 1},
        {"two languages, a host without a main window", "xpsp2", 105, true, false,
         with(gamma, "pjl-languages PCL,GDI_RL"), Host::NoWindow, "Tessaro Gamma Raster", true, 0},
        {"OKI printer on XP, PCL answered", "xpsp2", 106, true, false,
         with(oki, "pjl-languages PCL,GDI_RL"), Host::Pcl, "Tessaro Gamma XL", true, 1},
        {"OKI printer on 2000, PCL answered", "2000", 107, true, false,
         with(oki, "pjl-languages PCL,GDI_RL"), Host::Pcl, "Tessaro Gamma PCL", true, 1},
        {"only the line-printer port answers", "xpsp2", 108, false, true, gamma, Host::Pcl,
         "Tessaro Gamma LPR", true, 0},
        {"a printer that never answers: the list's first", "xpsp2", 109, true, false,
         with(gamma, "silent 1"), Host::Pcl, "Tessaro Delta", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SystemScope system(c.version);
        ScriptedPrinter printer(c.host, c.raw, c.lpr, c.script);
        // The probe's own 5-second waits pass quickly for the printer that never
        // answers.
        const double speed = plat::ClockSpeed();
        // The condition picks out the last case. At 200 times the speed a wait of 5 seconds takes
        // about 25 milliseconds. InstallWithHost() puts back the speed it found, which is this
        // one, so the original is restored afterwards.
        if (!c.lpr && c.script.back() == "silent 1") plat::SetClockSpeed(200);
        CLanPrinterInstaller installer;
        const CString port = CLanPrinterInstaller::NewPortName();
        installer.SetPortName(port);
        // Each printer gets its own network name: on this system family an existing
        // printer's name is not avoided.
        const CString network = CString(_T("PRN-")) + CString(std::to_string(c.host).c_str());
        HostRun run =
            InstallWithHost(installer, Address(c.host), network, _T("TESSARO-NB"), c.answer);
        plat::SetClockSpeed(speed);
        EXPECT_EQ(run.result, 1) << Shown(installer.GetSetupError().GetMessageText());
        EXPECT_EQ(run.questions, c.questions);
        // The driver is the same in all cases because the descriptions share one model name; only
        // the default name in front of the bracket shows which description was used.
        EXPECT_EQ(PrinterSeen(CString(c.printer) + _T("(") + network + _T(")")),
                  Shown(port) + " / Tessaro Gamma");
        // With an answered probe the port points to the second network name rather than to the
        // number; a silent printer leaves the numeric address there. The chosen description keeps
        // the numeric address either way, as checked below.
        EXPECT_EQ(RegText(kPortsKey + port, _T("IPAddress")),
                  c.probeTexts ? "TESSARO-NB" : Address(c.host));
        ASSERT_NE(installer.GetChosen(), nullptr);
        EXPECT_TEXT(installer.GetChosen()->GetAddress(), CString(Address(c.host).c_str()));
    }
}

// On the 9x family each printer takes the next free number after the default name.
TEST_F(WIDTH_SUITE(LanPrinterInstaller), NumbersThePrintersOnNinetyEight) {
    SystemScope system("98");
    ScriptedPrinter printer(
        110, true, false,
        {"pjl-manufacturer Corvane", "pjl-model Tessaro Gamma", "pjl-languages PCL"});
    // The printers are added one after another on the same system, so each installation meets the
    // earlier ones. The numbering therefore depends on the order of this list.
    for (const char* expected :
         {"Tessaro Gamma PCL(1)", "Tessaro Gamma PCL(2)", "Tessaro Gamma PCL(3)"}) {
        CLanPrinterInstaller installer;
        // Takes the digit out of the bracket: the last two characters of "Tessaro Gamma PCL(2)"
        // are "2)", and the first of those gives the port name "Lan_2".
        const CString port = CString(_T("Lan_")) + CString(expected).Right(2).Left(1);
        installer.SetPortName(port);
        EXPECT_EQ(installer.Install(CString(Address(110).c_str()), _T("PRN-1"), _T("")), 1)
            << Shown(installer.GetSetupError().GetMessageText());
        EXPECT_EQ(PrinterSeen(CString(expected)), Shown(port) + " / Tessaro Gamma") << expected;
        // The second network name passed to Install() is empty here, so the port holds the numeric
        // address although the probe was answered.
        EXPECT_EQ(RegText(kPortsKey + port, _T("IPAddress")), Address(110));
    }
}

TEST_F(WIDTH_SUITE(LanPrinterInstaller), RefusedAndFailedInstallationsAnswerZero) {
    SystemScope system("xpsp2");
    ScriptedPrinter printer(
        111, true, false,
        {"pjl-manufacturer Corvane", "pjl-model Tessaro Gamma", "pjl-languages PCL"});
    // The context tells how far an installation got. It is empty when nothing was started, "Run()"
    // when the command ran but left no printer, and "LsLaunchInf()" when the command itself
    // failed.
    struct Case {
        const char* what;
        bool printersAddress;  // else the address below
        LPCTSTR address;
        const char* printui;
        bool descriptions;
        LPCTSTR context;
    } cases[] = {
        {"no address", false, nullptr, "", true, _T("")},
        {"an empty address", false, _T(""), "", true, _T("")},
        {"no description", true, nullptr, "", false, _T("")},
        {"the command adds no printer", true, nullptr, "noprinter", true, _T("Run()")},
        {"the command fails", true, nullptr, "5", true, _T("LsLaunchInf()")},
    };
    const CString address(Address(111).c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::SetSetting("printui", c.printui);
        // The empty list must be in place before the installer is constructed; the normal one is
        // written again at the end of this pass for the cases that follow.
        if (!c.descriptions) WriteDescriptions({});
        CLanPrinterInstaller installer;
        installer.SetPortName(_T("Lan_Refused"));
        // A null address and an empty one are separate cases, so the text is passed on as a plain
        // pointer, which can be null.
        EXPECT_EQ(installer.Install(c.printersAddress ? address.GetString() : c.address,
                                    _T("PRN-1"), _T("")),
                  0);
        EXPECT_TEXT(installer.GetSetupError().GetContext(), c.context);
        EXPECT_EQ(PrinterSeen(_T("Tessaro Gamma PCL(PRN-1)")), "<none>");
        if (!c.descriptions) {
            EXPECT_EQ(installer.GetChosen(), nullptr);
            WriteDescriptions(ProductLine());
        }
    }
    // Only the two installations that ran probed the printer.
    EXPECT_EQ(printer->Counters().connectionsAccepted, 2u);
}

// Adds a printer on a USB port with a driver of the spooler's own environment.
void SeedPrinter(const CString& name, const CString& port, const CString& driver) {
    // Port and driver are made before the printer, since AddPrinter() refuses a printer whose port
    // or driver is unknown.
    plat::spool::AddUsbPort(plat::Utf8ToUtf16(Shown(port)));
    // The Windows structures hold writable pointers, so local copies provide the buffers. They
    // must live until the calls below have returned.
    CString file = _T("seed.dll"), driverName = driver;
    DRIVER_INFO_3 info{};
    info.cVersion = 3;
    info.pName = driverName.GetBuffer();
    info.pDriverPath = info.pDataFile = info.pConfigFile = file.GetBuffer();
    AddPrinterDriver(nullptr, 3, reinterpret_cast<LPBYTE>(&info));
    CString printer = name, portName = port, processor = _T("WinPrint");
    PRINTER_INFO_2 added{};
    added.pPrinterName = printer.GetBuffer();
    added.pPortName = portName.GetBuffer();
    added.pDriverName = driverName.GetBuffer();
    added.pPrintProcessor = processor.GetBuffer();
    HANDLE handle = AddPrinter(nullptr, 2, reinterpret_cast<LPBYTE>(&added));
    ASSERT_NE(handle, nullptr) << GetLastError();
    // Closes the handle only; the printer itself stays in the spooler.
    ClosePrinter(handle);
}

// Asks for the size first and then for the names, as in PrinterSeen(). The comparison is exact in
// letter case, and a failed listing counts as not known.
bool DriverKnown(const CString& driver) {
    DWORD needed = 0, count = 0;
    EnumPrinterDrivers(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (!EnumPrinterDrivers(nullptr, nullptr, 1, buffer.data(), needed, &needed, &count))
        return false;
    auto* drivers = reinterpret_cast<DRIVER_INFO_1*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (driver == drivers[i].pName) return true;
    return false;
}

TEST_F(WIDTH_SUITE(LanPrinterInstaller), RemovesByPortDriverOrNameButNeverPendingJobs) {
    // Three printers share one driver and the fourth has its own, so removing by that driver can
    // affect only "Solo".
    SeedPrinter(_T("Front"), _T("USB011"), _T("Seed Driver"));
    SeedPrinter(_T("Back"), _T("USB012"), _T("Seed Driver"));
    SeedPrinter(_T("Busy"), _T("USB013"), _T("Seed Driver"));
    SeedPrinter(_T("Solo"), _T("USB014"), _T("Solo Driver"));
    DWORD job = 0;
    // The waiting job protects "Busy": it must survive the attempt by port and the one by name.
    ASSERT_EQ(plat::spool::AddJob(u"Busy", u"pending", u"RAW", "x", 1, &job),
              static_cast<DWORD>(ERROR_SUCCESS));
    CString unused = _T("Unused Driver"), file = _T("unused.dll");
    DRIVER_INFO_3 info{};
    info.cVersion = 3;
    info.pName = unused.GetBuffer();
    info.pDriverPath = info.pDataFile = info.pConfigFile = file.GetBuffer();
    ASSERT_TRUE(AddPrinterDriver(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));

    CLanPrinterInstaller installer;
    // With both flags false the text is a printer name. A name or driver that does not exist
    // answers true, as nothing is left to remove, but a port without a printer answers false. The
    // cases run in this order on the same printers, so a printer removed by one is gone for the
    // next.
    struct Case {
        const char* what;
        LPCTSTR text;
        bool byDriver, byPort;
        bool result;
        LPCTSTR gone;  // the printer it deleted, if any
    } cases[] = {
        {"a port no printer uses", _T("USB099"), false, true, false, nullptr},
        {"a port, in other letter case", _T("usb011"), false, true, true, _T("Front")},
        {"a port of a printer with a pending job", _T("USB013"), false, true, false, nullptr},
        {"a printer with a pending job", _T("Busy"), false, false, false, nullptr},
        {"a printer that does not exist", _T("Nowhere"), false, false, true, nullptr},
        {"by name", _T("Back"), false, false, true, _T("Back")},
        {"a driver nobody knows", _T("No Such Driver"), true, false, true, nullptr},
        {"a driver no printer uses", _T("Unused Driver"), true, false, true, nullptr},
        {"the driver of a printer, in other letter case", _T("solo driver"), true, false, true,
         _T("Solo")},
    };
    // Holds the printers that should still exist. After each case all four are looked up, so
    // removing the wrong printer is noticed as well as removing none.
    std::set<std::string> present = {"Front", "Back", "Busy", "Solo"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(installer.RemovePrinter(c.text, c.byDriver, c.byPort), c.result);
        if (c.gone) present.erase(Shown(c.gone));
        for (const char* name : {"Front", "Back", "Busy", "Solo"}) {
            EXPECT_EQ(PrinterSeen(CString(name)) != "<none>", present.count(name) == 1) << name;
        }
    }
    // The driver without a printer was removed by its own case above, so that call did more than
    // answer true.
    EXPECT_FALSE(DriverKnown(_T("Unused Driver")));
    EXPECT_TRUE(CLanPrinterInstaller::MyDeletePrinterDriver(_T("No Such Driver")));
}

TEST_F(WIDTH_SUITE(LanPrinterInstaller), PortNamesLanguagesAndTheFirstDescription) {
    CLanPrinterInstaller installer;
    // The port name an installer starts with, before SetPortName() is called.
    EXPECT_TEXT(installer.GetPortName(), _T("0000-0000-0000-0000"));
    // A new installer already has a description, the first of the list, even though no printer has
    // been contacted.
    ASSERT_NE(installer.GetChosen(), nullptr);
    EXPECT_TEXT(installer.GetChosen()->GetPrinterDefaultName(), _T("Tessaro Delta"));
    std::set<std::string> names;
    // Makes 64 names in quick succession. A set drops repeats, so its final size of 64 shows that
    // no two were equal.
    for (int i = 0; i < 64; ++i) {
        const std::string name = Shown(CLanPrinterInstaller::NewPortName());
        EXPECT_TRUE(plat::testing::RegexMatch(name, "[0-9]+-[0-9]+-[0-9]+-[0-9]+")) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 64u);
    // Letter case is ignored but the whole text must match: "PCL " with its trailing blank is not
    // found, and an empty text matches nothing.
    struct Case {
        LPCTSTR language;
        bool has;
    } cases[] = {{_T("PCL"), true},         {_T("pclxl"), true}, {_T("Gdi_Rl"), true},
                 {_T("POSTSCRIPT"), false}, {_T("PCL "), false}, {_T(""), false}};
    for (const Case& c : cases) {
        EXPECT_EQ(installer.HasLanguage(c.language), c.has) << Shown(c.language);
    }
}

// Reads the file as raw bytes, so the pattern can check the carriage returns and line feeds
// exactly.
std::string LogText(const CString& path) {
    HostBytes bytes = ReadHostFile(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(WIDTH_SUITE(LanPrinterInstaller), EachInstallerAddsADatedBannerToTheLog) {
    // The date and time change from run to run, so the banner is a pattern: weekday, month,
    // two-digit day, year and a 12-hour time, then a line of 78 equal signs.
    const std::string banner =
        "\r\nLanvor\\.exe : (Sun|Mon|Tues|Wednes|Thurs|Fri|Satur)day, [A-Z][a-z]+ [0-3][0-9], "
        "20[0-9]{2} \\((0[1-9]|1[0-2]):[0-5][0-9]:[0-5][0-9] (AM|PM)\\)\r\n={78}\r\n";
    const CString path = _T("C:\\WINDOWS\\CorvaneLanvor.log");
    // Text already in the file shows whether the log is extended or overwritten.
    WriteHostFile(path, {'k', 'e', 'p', 't'});
    {
        CLanPrinterInstaller first;
        EXPECT_TRUE(first.GetLog().IsOpen());
        // The second installer opens the log while the first still has it open, and its banner
        // must come after the first one's. The block ends before the file is read, so both have
        // closed it by then.
        CLanPrinterInstaller second;
    }
    EXPECT_TRUE(plat::testing::RegexMatch(LogText(path), "kept" + banner + banner))
        << LogText(path);

    // Without the variable the folder part is empty and the path starts at the root of the current
    // drive, where the log still opens. With a folder that does not exist the path is formed as
    // usual, but opening fails and the message carries an error number other than zero.
    struct Case {
        const char* what;
        LPCTSTR windir;  // null: not set
        CString path;
        std::string debug;  // a pattern
        bool open;
    } cases[] = {
        {"no Windows folder variable", nullptr, _T("\\CorvaneLanvor.log"),
         "CLogPrinter::CLogPrinter\\(\\) : Unable to get 'windir' environment variable\n", true},
        {"a folder that does not exist", _T("C:\\Missing"), _T("C:\\Missing\\CorvaneLanvor.log"),
         "CLogPrinter::CLogPrinter\\(\\) : Open\\(C:\\\\Missing\\\\CorvaneLanvor\\.log\\) "
         "failed\\. GetLastError\\(\\) = [1-9][0-9]*\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null value removes the variable from the environment instead of making it empty.
        ASSERT_TRUE(SetEnvironmentVariable(_T("windir"), c.windir));
        // Capturing has to begin before the log object exists, because the messages come from its
        // constructor.
        plat::DebugCapture debug;
        CLogPrinter log(_T("CorvaneLanvor.log"));
        EXPECT_TEXT(log.GetPath(), c.path);
        EXPECT_EQ(log.IsOpen(), c.open);
        EXPECT_TRUE(plat::testing::RegexMatch(debug.Text(), c.debug)) << debug.Text();
    }
    // Puts back the Windows folder for whatever runs later in this process.
    SetEnvironmentVariable(_T("windir"), _T("C:\\WINDOWS"));
    // The log opened without the variable is found in the root of drive C, and its banner was
    // written there.
    EXPECT_TRUE(plat::testing::RegexMatch(LogText(_T("C:\\CorvaneLanvor.log")), banner));
}

}  // namespace
