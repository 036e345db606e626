// The printer installation steps on a machine of each system family: monitors,
// ports (their records byte for byte), registry settings, drivers and printers as
// the spooler then holds them, a second run over the first, the naming of copies,
// the steps a family does not have, and the error records of failing steps.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DevicesTestSupport.h"
#include "OSVersionInfo.h"
#include "PrinterDescList.h"
#include "Setup9x.h"
#include "SetupNT.h"
#include "SystemScope.h"
#include "machine/PrintRunner.h"
#include "machine/Prompts.h"
#include "machine/Spooler.h"
#include "win32/xcvdata.h"

namespace {

// Both key paths end in a backslash, so a monitor or driver name is appended directly. A monitor's
// ports then lie under its own key, as in Monitors\<monitor>\Ports\<port>.
const CString kMonitorsKey = _T("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\");
const CString kDrivers9xKey =
    _T("SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows 4.0\\Drivers\\")
    _T("Version-0\\");
const CString kInf = _T("C:\\Drivers\\Tessaro.INF");
const LPCTSTR kMakerMonitor = _T("Corvane TCP/IP Monitor");

using Bytes = std::vector<BYTE>;
using Factory = std::function<std::unique_ptr<CSetup>(CPrinterDesc*)>;

// Wraps one concrete set-up class in a function, so that a table of cases can name the class while
// the loop handles it through CSetup. The description is passed on as a plain pointer and must
// outlive the object made.
template <class T>
Factory Make() {
    return [](CPrinterDesc* desc) { return std::make_unique<T>(desc); };
}

// The running system for one scope, with the printer interface's setting
// cleared after it.
class SetupScope : public SystemScope {
public:
    using SystemScope::SystemScope;
    // This also runs when a failed ASSERT leaves the scope early, so a command result set for one
    // case cannot reach the next.
    ~SetupScope() { plat::SetSetting("printui", ""); }
};

CString RegText(const CString& path, LPCTSTR name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return _T("<no key>");
    TCHAR text[512] = {};
    DWORD size = sizeof text - sizeof(TCHAR), type = 0;
    LONG rc = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return _T("<none>");
    // A multi-string shows its names joined by '|'.
    CString shown;
    // The size returned is in bytes. A zero is shown as '|' only when another name follows it, so
    // the closing zeros vanish: a, 0, b, 0, 0 becomes "a|b", and a plain string comes out
    // unchanged.
    for (DWORD i = 0; i < size / sizeof(TCHAR); ++i)
        if (text[i] || (i + 1 < size / sizeof(TCHAR) && text[i + 1]))
            shown += text[i] ? text[i] : '|';
    return shown;
}

// Returns 0xFFFFFFFF when the key or the value cannot be read. A stored number of that same value
// would look identical, so expect other numbers from it.
DWORD RegNumber(const CString& path, LPCTSTR name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0xFFFFFFFF;
    DWORD value = 0, size = sizeof value;
    LONG rc = RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? value : 0xFFFFFFFF;
}

// A printer's settings as GetPrinter gives them, "<none>" for an unknown printer.
struct PrinterSeen {
    CString port, driver, processor, datatype;
    DWORD attributes = 0;
};
PrinterSeen SeePrinter(const CString& name) {
    PrinterSeen seen{_T("<none>"), _T(""), _T(""), _T(""), 0};
    HANDLE printer = nullptr;
    // OpenPrinter takes a writable string, hence the copy of the const name.
    CString copy = name;
    if (!OpenPrinter(copy.GetBuffer(), &printer, nullptr)) return seen;
    DWORD needed = 0;
    // The first call passes no buffer and only learns the size needed. The second call fills a
    // buffer of that size.
    GetPrinter(printer, 2, nullptr, 0, &needed);
    Bytes buffer(needed);
    if (GetPrinter(printer, 2, buffer.data(), needed, &needed)) {
        auto* info = reinterpret_cast<PRINTER_INFO_2*>(buffer.data());
        // The strings of PRINTER_INFO_2 point into the buffer, so they are copied into CString
        // members before the buffer goes out of scope.
        seen = {info->pPortName, info->pDriverName, info->pPrintProcessor, info->pDatatype,
                info->Attributes};
    }
    ClosePrinter(printer);
    return seen;
}

// The port's monitor, empty when no port has the name.
CString MonitorOfPort(const CString& port) {
    DWORD needed = 0, returned = 0;
    EnumPorts(nullptr, 2, nullptr, 0, &needed, &returned);
    Bytes buffer(needed);
    if (!EnumPorts(nullptr, 2, buffer.data(), needed, &needed, &returned)) return {};
    auto* ports = reinterpret_cast<PORT_INFO_2*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i)
        if (port == ports[i].pPortName) return ports[i].pMonitorName;
    return {};
}

CString MonitorLibrary(const CString& monitor) {
    return RegText(kMonitorsKey + monitor, _T("Driver"));
}

// Adds a printer of a driver of the spooler's own environment on a USB port.
void SeedPrinter(const CString& name) {
    if (MonitorOfPort(_T("USB009")).IsEmpty()) {
        ASSERT_EQ(plat::spool::AddUsbPort(u"USB009"), static_cast<DWORD>(ERROR_SUCCESS));
        // The driver structure holds bare pointers into these strings, so they have to live until
        // AddPrinterDriver returns. One file name serves as driver, data and configuration file.
        CString driver = _T("Seed Driver"), file = _T("seed.dll");
        DRIVER_INFO_3 info{};
        info.cVersion = 3;
        info.pName = driver.GetBuffer();
        info.pDriverPath = info.pDataFile = info.pConfigFile = file.GetBuffer();
        ASSERT_TRUE(AddPrinterDriver(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
    }
    CString printer = name, port = _T("USB009"), driver = _T("Seed Driver"),
            processor = _T("WinPrint");
    PRINTER_INFO_2 info{};
    info.pPrinterName = printer.GetBuffer();
    info.pPortName = port.GetBuffer();
    info.pDriverName = driver.GetBuffer();
    info.pPrintProcessor = processor.GetBuffer();
    HANDLE added = AddPrinter(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(added, nullptr) << GetLastError();
    ClosePrinter(added);
}

class WIDTH_SUITE(Setup) : public testing::Test {
protected:
    // The files are copied once for the whole suite. Each SetUp() and Desc() reads the description
    // file again, and kInf is the path that Desc() puts into the description.
    static void SetUpTestSuite() {
        CopyDevicesFixture("Lanvor.xml", _T("C:\\Cfg\\Lanvor.xml"));
        CopyDevicesFixture("Tessaro.INF", kInf);
    }
    // Each test installs on a spooler that holds only the machine's own monitors,
    // as an installed system has them.
    void SetUp() override {
        // The reset comes before the registration, which would otherwise be wiped again. Printers
        // and ports of an earlier test are gone after it, so names such as "Tessaro Gamma" are
        // free at the start of each test.
        plat::spool::ResetSpooler();
        ASSERT_EQ(plat::spool::RegisterBuiltinMonitors(), static_cast<DWORD>(ERROR_SUCCESS));
        CPrinterDescList list;
        ASSERT_TRUE(list.LoadFromXMLFile(_T("C:\\Cfg\\Lanvor.xml")));
        // Desc() takes the description at index 2, which exists only if the file holds three of
        // them.
        ASSERT_EQ(list.GetPrinterDescCount(), 3);
        // Clears the recorded dialogs, so that a test expecting none sees only its own.
        plat::ResetPrompts();
    }

    // The file's description that takes every default, read afresh for one printer
    // (the descriptions read before are gone).
    CPrinterDesc* Desc(LPCTSTR address, LPCTSTR second, LPCTSTR port, LPCTSTR printer) {
        list_ = std::make_unique<CPrinterDescList>();
        // A fatal ASSERT needs a function returning void, and this one returns a pointer, so
        // EXPECT is used here.
        EXPECT_TRUE(list_->LoadFromXMLFile(_T("C:\\Cfg\\Lanvor.xml")));
        CPrinterDesc* desc = list_->GetPrinterDesc(2);
        desc->SetAddress(address);
        desc->SetExtraText2(second);
        desc->SetPortName(port);
        desc->SetPrinterName(printer);
        desc->SetInfPath(kInf);
        return desc;
    }

    std::unique_ptr<CPrinterDescList> list_;
};

// Both cases run on one spooler without a reset between them, and their order matters: "98" takes
// the free name "Tessaro Gamma", which makes "me" end up with "Tessaro Gamma (1)".
TEST_F(WIDTH_SUITE(Setup), NinetyEightAndMeInstallThroughTheSpooler) {
    struct Case {
        const char* version;
        Factory make;
        LPCTSTR second, port, expectedName, address;
    };
    const Case cases[] = {
        {"98", Make<CSetup98>(), _T(""), _T("Tessaro_98"), _T("Tessaro Gamma"), _T("10.0.9.8")},
        // The second family member finds the monitors in place and names its copy.
        {"me", Make<CSetupMe>(), _T("TESSARO-ME"), _T("Tessaro_Me"), _T("Tessaro Gamma (1)"),
         _T("TESSARO-ME")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SetupScope system(c.version);
        CPrinterDesc* desc = Desc(_T("10.0.9.8"), c.second, c.port, _T(""));
        std::unique_ptr<CSetup> setup = c.make(desc);
        CSetupError error;
        CString name;
        // Finding a name does not store it. The result has to be put into the description before
        // Run(), which creates the printer under the description's name.
        ASSERT_EQ(setup->LsFindANameForThePrinter(error, name, desc->GetPrinterDefaultName()), 0u);
        EXPECT_TEXT(name, c.expectedName);
        desc->SetPrinterName(name);
        ASSERT_EQ(setup->Run(error), 0u) << Shown(error.GetMessageText());
        EXPECT_TEXT(error.GetContext(), _T(""));

        EXPECT_TEXT(MonitorLibrary(kMakerMonitor), _T("Portquill9x.DLL"));
        EXPECT_TEXT(MonitorLibrary(_T("Monvale9x")), _T("Monvale9x.dll"));
        // The value holds the name of the port being added and sits on the monitor's key, not the
        // port's. The second case therefore finds its own port name here and no longer Tessaro_98.
        EXPECT_TEXT(RegText(kMonitorsKey + kMakerMonitor, _T("SilentInstall")), c.port);
        const CString portKey = kMonitorsKey + kMakerMonitor + _T("\\Ports\\") + c.port;
        EXPECT_EQ(RegNumber(portKey, _T("PortNumber")), 9100u);
        EXPECT_TEXT(RegText(portKey, _T("IPAddress")), c.address);
        EXPECT_TEXT(MonitorOfPort(c.port), kMakerMonitor);

        const CString driverKey = kDrivers9xKey + _T("Tessaro Gamma");
        EXPECT_TEXT(RegText(driverKey, _T("Driver")), _T("glimo.drv"));
        EXPECT_TEXT(RegText(driverKey, _T("Help File")), _T("unidrv.hlp"));
        // The value is a multi-string, which RegText() shows joined by '|'. The order of the files
        // is checked along with their names.
        EXPECT_TEXT(RegText(driverKey, _T("Dependent Files")),
                    _T("glimo.drv|glimo.cat|unidrv.hlp|unidrv.dll|iconlib.dll|dmcolor.dll"));
        EXPECT_TEXT(RegText(driverKey, _T("Monitor")), _T("Monvale9x"));
        EXPECT_TEXT(RegText(driverKey, _T("Datatype")), _T("RAW"));

        PrinterSeen printer = SeePrinter(name);
        EXPECT_TEXT(printer.port, c.port);
        EXPECT_TEXT(printer.driver, _T("Tessaro Gamma"));
        EXPECT_TEXT(printer.processor, _T("WinPrint"));
        EXPECT_TEXT(printer.datatype, _T("RAW"));
        // The same attributes appear as 0x00000a40 in the AddPrinter text expected by
        // FailingStepsFillTheRecord.
        EXPECT_EQ(printer.attributes, 0xA40u);
        EXPECT_TRUE(CSetup::LsPrinterExists(name));
        // No dialog asked anything: the port went in silently.
        EXPECT_TRUE(plat::PromptRecords().empty());
    }
    // A second run of the same printer set-up under another name: the monitors (3006)
    // and the port (3006) are accepted.
    SetupScope system("98");
    // Address and port are those of the first case, and only the printer name is new. It is set by
    // hand, since "Tessaro Gamma" and "Tessaro Gamma (1)" are already in use.
    CPrinterDesc* desc = Desc(_T("10.0.9.8"), _T(""), _T("Tessaro_98"), _T("Tessaro Gamma (2)"));
    CSetup98 again(desc);
    CSetupError error;
    EXPECT_EQ(again.Run(error), 0u) << Shown(error.GetMessageText());
    EXPECT_TEXT(SeePrinter(_T("Tessaro Gamma (2)")).port, _T("Tessaro_98"));
}

// Each case installs twice on the same spooler, so the names run on across the cases: "2000" makes
// "Tessaro NT" and "Tessaro NT (Copy 1)", "xpsp2" makes "(Copy 2)" and "(Copy 3)".
TEST_F(WIDTH_SUITE(Setup), TwoThousandAndXpInstallThroughTheCommand) {
    struct Case {
        const char* version;
        Factory make;
        // The first case gives the monitor name in lower case and expects the spooler's own
        // spelling back, so the monitor must be found without regard to case. The two monitors
        // also keep the address under different value names, HostName and IPAddress.
        LPCTSTR monitor, storedMonitor, port, second, addressValue, address;
    };
    const Case cases[] = {
        {"2000", Make<CSetup2K>(), _T("standard tcp/ip port"), _T("Standard TCP/IP Port"),
         _T("IP_10.0.2.1"), _T(""), _T("HostName"), _T("10.0.2.1")},
        {"xpsp2", Make<CSetupXP>(), kMakerMonitor, kMakerMonitor, _T("Tessaro LAN 1"),
         _T("TESSARO-XP"), _T("IPAddress"), _T("TESSARO-XP")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SetupScope system(c.version);
        CPrinterDesc* desc = Desc(_T("10.0.2.1"), c.second, c.port, _T(""));
        desc->SetMonitorName(c.monitor);
        std::unique_ptr<CSetup> setup = c.make(desc);
        CSetupError error;
        CString name;
        // The base name differs from the model "Tessaro Gamma", so a mix-up of printer name and
        // driver name would show in the checks below.
        ASSERT_EQ(setup->LsFindANameForThePrinter(error, name, _T("Tessaro NT")), 0u);
        desc->SetPrinterName(name);
        ASSERT_EQ(setup->Run(error), 0u) << Shown(error.GetMessageText());
        EXPECT_TEXT(error.GetContext(), _T(""));
        EXPECT_TEXT(MonitorOfPort(c.port), c.storedMonitor);
        const CString portKey = kMonitorsKey + c.storedMonitor + _T("\\Ports\\") + c.port;
        EXPECT_TEXT(RegText(portKey, c.addressValue), c.address);
        EXPECT_EQ(RegNumber(portKey, _T("PortNumber")), 9100u);
        PrinterSeen printer = SeePrinter(name);
        EXPECT_TEXT(printer.port, c.port);
        EXPECT_TEXT(printer.driver, _T("Tessaro Gamma"));
        std::vector<CString> names;
        ASSERT_EQ(CSetup::LsEnumPrinters(error, names, _T("Tessaro Gamma")), 0u);
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
        // The NT family keeps no 9x settings and starts no dialog.
        EXPECT_TEXT(RegText(kMonitorsKey + c.storedMonitor, _T("SilentInstall")), _T("<none>"));
        EXPECT_TRUE(plat::PromptRecords().empty());

        // Again under the next free name: the monitor (3006) and the port (status 183)
        // are accepted.
        ASSERT_EQ(setup->LsFindANameForThePrinter(error, name, _T("Tessaro NT")), 0u);
        desc->SetPrinterName(name);
        EXPECT_EQ(setup->Run(error), 0u) << Shown(error.GetMessageText());
        EXPECT_TEXT(SeePrinter(name).port, c.port);
    }
    EXPECT_TRUE(CSetup::LsPrinterExists(_T("Tessaro NT (Copy 3)")));
    // The same name in lower case is not found, because printer names are compared with their
    // case.
    EXPECT_FALSE(CSetup::LsPrinterExists(_T("tessaro nt (copy 3)")));
}

// Compares whole records with hand-built ones, so a shifted field, a wrong byte order or a stray
// byte in the padding fails the test.
TEST_F(WIDTH_SUITE(Setup), PortRecordsByteForByte) {
    // Writes each character as two bytes, low byte first, whatever the width of TCHAR. No closing
    // zero is written, so the record has to be zero-filled beforehand.
    auto putWide = [](Bytes& bytes, size_t at, const char16_t* text) {
        for (size_t i = 0; text[i]; ++i) {
            bytes[at + 2 * i] = static_cast<BYTE>(text[i] & 0xFF);
            bytes[at + 2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
        }
    };
    // Writes four bytes, lowest first: 9100 is 0x238C and becomes 8C 23 00 00.
    auto putU32 = [](Bytes& bytes, size_t at, DWORD value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<BYTE>(value >> (8 * i));
    };
    // The port name has the first 128 bytes, which is 64 characters with the closing zero. The
    // address text starts at byte 144 and the port number at 952, and whatever is not set here
    // must be zero in the record.
    Bytes standard(964, 0);
    putWide(standard, 0, u"IP_10.0.0.7");
    putU32(standard, 128, 1);
    putU32(standard, 132, 1);
    putWide(standard, 144, u"10.0.0.7");
    putU32(standard, 952, 9100);
    // The maker's monitor has a layout of its own: 512 bytes of port name (256 characters), 32
    // bytes of address (16 characters) and 4 bytes of port number, 548 in all.
    Bytes makerSecond(548, 0);
    putWide(makerSecond, 0, u"Tessaro_Port");
    putWide(makerSecond, 512, u"TESSARO-LAN");
    putU32(makerSecond, 544, 9100);
    Bytes makerAddress(548, 0);
    putWide(makerAddress, 0, u"Tessaro_Port");
    putWide(makerAddress, 512, u"10.0.0.7");
    putU32(makerAddress, 544, 9100);
    struct Case {
        LPCTSTR monitor, port, second;
        const Bytes& golden;
    };
    // The monitor's name chooses the layout, and the upper-case spelling must still choose the
    // standard one. The last two cases differ only in the second text, which replaces the address
    // when it is not empty.
    const Case cases[] = {
        {_T("STANDARD TCP/IP PORT"), _T("IP_10.0.0.7"), _T(""), standard},
        {kMakerMonitor, _T("Tessaro_Port"), _T("TESSARO-LAN"), makerSecond},
        {kMakerMonitor, _T("Tessaro_Port"), _T(""), makerAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.monitor));
        CPrinterDesc* desc = Desc(_T("10.0.0.7"), c.second, c.port, _T("P"));
        desc->SetMonitorName(c.monitor);
        CSetupXP setup(desc);
        CSetupError error;
        Bytes record;
        ASSERT_TRUE(setup.BuildPortRecord(error, record));
        EXPECT_EQ(record, c.golden);
    }
}

TEST_F(WIDTH_SUITE(Setup), FixedFieldsAreNeverOverrun) {
    const CString longest255(_T('P'), 255), over255(_T('P'), 256);
    struct Case {
        LPCTSTR monitor;
        CString port, address;
        bool fits;
    };
    const Case cases[] = {
        {kMakerMonitor, longest255, _T("192.168.100.200"), true},
        {kMakerMonitor, over255, _T("10.0.0.1"), false},
        {kMakerMonitor, _T("Port"), _T("192.168.100.2001"), false},
        {_T("Standard TCP/IP Port"), CString(_T('S'), 63), CString(_T('h'), 48), true},
        {_T("Standard TCP/IP Port"), CString(_T('S'), 64), _T("10.0.0.1"), false},
        {_T("Standard TCP/IP Port"), _T("Port"), CString(_T('h'), 49), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port.GetLength());
        CPrinterDesc* desc = Desc(c.address, _T(""), c.port, _T("P"));
        desc->SetMonitorName(c.monitor);
        CSetupXP setup(desc);
        CSetupError error;
        Bytes record;
        EXPECT_EQ(setup.BuildPortRecord(error, record), c.fits);
        if (!c.fits) {
            // A text that is too long is refused and not cut: the error record is filled and the
            // byte record stays empty.
            EXPECT_TEXT(error.GetContext(), _T("AddPortT()"));
            EXPECT_EQ(error.GetCode(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
            EXPECT_TRUE(record.empty());
            // LsAddPort() has to hand on the same refusal instead of sending the spooler a record
            // that could not be built.
            EXPECT_EQ(setup.LsAddPort(error), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        }
    }
}

TEST_F(WIDTH_SUITE(Setup), CommandLineKeepsEachNameOneArgument) {
    struct Case {
        LPCTSTR model, printer, port, inf, command;
    };
    const Case cases[] = {
        {_T("Tessaro Gamma"), _T("Office, 2nd floor"), _T("IP_10.0.0.1"), _T("Tessaro.INF"),
         _T("rundll32 printui.dll,PrintUIEntry /if /m \"Tessaro Gamma\" /b \"Office, 2nd ")
         _T("floor\" /r IP_10.0.0.1 /f \"Tessaro.INF\"")},
        // A blank in the port name and a folder's closing backslash stay inside.
        {_T("M"), _T("P"), _T("Tessaro LAN"), _T("C:\\Drivers\\"),
         _T("rundll32 printui.dll,PrintUIEntry /if /m \"M\" /b \"P\" /r \"Tessaro LAN\" /f ")
         _T("\"C:\\Drivers\\\\\"")},
    };
    for (const Case& c : cases) {
        CPrinterDesc* desc = Desc(_T("10.0.0.1"), _T(""), c.port, c.printer);
        desc->SetPrinterModelName(c.model);
        desc->SetInfPath(c.inf);
        CSetupXP setup(desc);
        CSetupError error;
        CString command;
        ASSERT_TRUE(setup.BuildInstallCommand(error, command));
        EXPECT_TEXT(command, c.command);
    }
    // A double quote in any name is refused before anything starts.
    SetupScope system("xpsp2");
    const int kFields = 4;
    // Each pass puts the quoted text into one of the four names and leaves the others valid, so
    // the refusal can only come from that name.
    for (int field = 0; field < kFields; ++field) {
        SCOPED_TRACE(field);
        CPrinterDesc* desc = Desc(_T("10.0.0.1"), _T(""), _T("IP_10.0.0.1"), _T("Quoted"));
        // Placed between the quotes of /m this would read /m "x" /b "Injected", which ends the
        // argument early and adds a second /b with another printer name.
        const CString quoted = _T("x\" /b \"Injected");
        if (field == 0) desc->SetPrinterModelName(quoted);
        if (field == 1) desc->SetPrinterName(quoted);
        if (field == 2) desc->SetPortName(quoted);
        if (field == 3) desc->SetInfPath(quoted);
        CSetupXP setup(desc);
        CSetupError error;
        EXPECT_EQ(setup.LsLaunchInf(error), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_TEXT(error.GetContext(), _T("LsLaunchInf()"));
        EXPECT_EQ(error.GetCode(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        // Neither the name inside the quoted text nor the description's own name may have become a
        // printer, which shows that the command did not run.
        EXPECT_FALSE(CSetup::LsPrinterExists(_T("Injected")));
        EXPECT_FALSE(CSetup::LsPrinterExists(_T("Quoted")));
    }
}

TEST_F(WIDTH_SUITE(Setup), FailingStepsFillTheRecord) {
    struct Case {
        const char* what;
        const char* version;
        // Decides how the printer interface command ends: a number comes back as its exit code,
        // "noprinter" lets it add no printer, and an empty text leaves it to work normally.
        const char* printui;
        // Changes the description after Desc() has filled it. An empty function leaves it as it
        // is.
        std::function<void(CPrinterDesc*)> change;
        DWORD code;
        LPCTSTR context, message;
        // Calls LsAddPort() by itself instead of Run(), so that code and context come from the
        // port step and not from another step of the run.
        bool portStepOnly = false;
    };
    // An exit code of 259 is also the value of STILL_ACTIVE, yet here it must count as a failure
    // of an ended command. The port name of 200 characters gives a port key path of 48 + 22 + 7 +
    // 200 = 277 characters. A null message means that the text is not compared.
    const Case cases[] = {
        {"command fails", "xpsp2", "5", nullptr, 5, _T("LsLaunchInf()"),
         _T("GetExitCodeProcess() returns an error.")},
        {"command ends with 259", "xpsp2", "259", nullptr, 259, _T("LsLaunchInf()"),
         _T("GetExitCodeProcess() returns an error.")},
        {"command adds no printer", "2000", "noprinter", nullptr, 1067, _T("Run()"),
         _T("Printer installation failed")},
        {"INF without the model", "xpsp2", "",
         [](CPrinterDesc* d) { d->SetPrinterModelName(_T("Tessaro Omega")); },
         ERROR_UNKNOWN_PRINTER_DRIVER, _T("LsLaunchInf()"),
         _T("GetExitCodeProcess() returns an error.")},
        {"monitor without a channel", "xpsp2", "",
         [](CPrinterDesc* d) { d->SetMonitorName(_T("USB Monitor")); }, ERROR_NOT_SUPPORTED,
         _T("AddPortT()"), _T("XcvData(AddPort) failed")},
        {"9x monitor name with a backslash", "98", "",
         [](CPrinterDesc* d) { d->SetMonitorName(_T("Corvane\\Other")); }, ERROR_INVALID_PARAMETER,
         _T("LsAddPort()"), nullptr, true},
        {"9x port name with a backslash", "98", "",
         [](CPrinterDesc* d) { d->SetPortName(_T("..\\Evil")); }, ERROR_INVALID_PARAMETER,
         _T("LsAddPort()"), nullptr},
        {"9x monitor that asks", "98", "",
         [](CPrinterDesc* d) { d->SetMonitorName(_T("Standard TCP/IP Port")); }, ERROR_CANCELLED,
         _T("LsAddPort()"), _T("AddPort(NULL, 0x00000000, Standard TCP/IP Port)")},
        {"9x key path too long", "me", "",
         [](CPrinterDesc* d) { d->SetPortName(CString(_T('p'), 200)); }, ERROR_INVALID_PARAMETER,
         _T("LsAddPort()"), nullptr},
        {"9x language monitor file name too long", "98", "",
         [](CPrinterDesc* d) { d->SetLanguageMonitorName9x(CString(_T('L'), 256)); },
         ERROR_INVALID_PARAMETER, _T("LsAddMonitor()"), nullptr},
        {"9x dependent files too long", "98", "",
         [](CPrinterDesc* d) {
             // Two names of 1000 and 1046 characters: 2049 with their zeros and the
             // closing one.
             CXMLNodeAbstract* root = nullptr;
             std::unique_ptr<CXMLDocumentAbstract> doc(CXMLDocumentAbstract::CreateDoc(&root));
             // The node holds just this one element, and the monitor and port settings must stay
             // usable after it is loaded, since the run is expected to get as far as
             // LsAddPrinterDriver().
             doc->LoadFromString(_T("<Param><PrinterDriverDependentFiles9x>") +
                                 CString(_T('f'), 1000) + _T(",") + CString(_T('g'), 1046) +
                                 _T("</PrinterDriverDependentFiles9x></Param>"));
             CXMLNodeAbstract* param = doc->Root();
             d->LoadFromXML(param);
             // The reference to the root node is given back before the document is destroyed at
             // the end of the function.
             param->Release();
         },
         ERROR_INVALID_PARAMETER, _T("LsAddPrinterDriver()"), nullptr},
        {"9x printer of that name exists", "98", "",
         [](CPrinterDesc* d) {
             // The printer is seeded while the case's system is already running. The name is then
             // set directly, without LsFindANameForThePrinter(), so that the run itself meets the
             // printer in use.
             SeedPrinter(_T("Tessaro Gamma"));
             d->SetPrinterName(_T("Tessaro Gamma"));
             d->SetPortName(_T("Tessaro_Exists"));
         },
         ERROR_PRINTER_ALREADY_EXISTS, _T("LsAddPrinter()"),
         _T("AddPrinter((null), Tessaro Gamma, (null), Tessaro_Exists, Tessaro Gamma, (null), ")
         _T("(null), 0x00000000, (null), WinPrint, RAW, 0x00000000, 0x00000000, 0x00000a40, ")
         _T("0, 0, 0, 0, 0, 0, 0)")},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetupScope system(c.version);
        plat::SetSetting("printui", c.printui);
        CString port;
        // The spooler is not reset between the cases, so each gets its own port name, Fail_1,
        // Fail_2 and so on. A port left by an earlier case cannot change the result.
        port.Format(_T("Fail_%d"), ++index);
        CPrinterDesc* desc = Desc(_T("10.0.5.5"), _T(""), port, _T("Tessaro Fail"));
        if (c.change) c.change(desc);
        // The family follows from the system in scope, so this must come after SetupScope. The
        // "2000" case runs CSetupXP and the "me" case CSetup98.
        std::unique_ptr<CSetup> setup = IsWin2000OrLater()
                                            ? std::unique_ptr<CSetup>(new CSetupXP(desc))
                                            : std::unique_ptr<CSetup>(new CSetup98(desc));
        CSetupError error;
        // The code is checked twice, as the step's return value and in the error record, because
        // callers may read either.
        EXPECT_EQ(c.portStepOnly ? setup->LsAddPort(error) : setup->Run(error), c.code);
        EXPECT_TEXT(error.GetContext(), c.context);
        EXPECT_EQ(error.GetCode(), c.code);
        if (c.message) {
            EXPECT_TEXT(error.GetMessageText(), c.message);
        }
    }
    // Nothing was written under a key that a backslash would have named.
    EXPECT_TEXT(RegText(kMonitorsKey + _T("Corvane"), _T("SilentInstall")), _T("<no key>"));
    // To the registry ".." is an ordinary key name. The first check covers a key created literally
    // under Ports, the next one a path resolved upwards, which would have ended beside Ports.
    EXPECT_TEXT(RegText(kMonitorsKey + kMakerMonitor + _T("\\Ports\\..\\Evil"), _T("IPAddress")),
                _T("<no key>"));
    EXPECT_TEXT(RegText(kMonitorsKey + kMakerMonitor + _T("\\Evil"), _T("IPAddress")),
                _T("<no key>"));
}

TEST_F(WIDTH_SUITE(Setup), NamesACopyAfterTheNamesInUseCaseSensitively) {
    // The seeded names hold copies in both styles, and "Other (1)" is added before "Other", so the
    // search must not depend on the order of adding.
    SeedPrinter(_T("Base Name"));
    SeedPrinter(_T("Base Name (Copy 1)"));
    SeedPrinter(_T("Other (1)"));
    SeedPrinter(_T("Other"));
    SeedPrinter(_T("lower case"));
    struct Case {
        Factory make;
        LPCTSTR base, expected;
    };
    // Each family counts only its own style. "Other (1)" is no obstacle to "Other (Copy 1)", but
    // it moves the 98 class on to "Other (2)". "Lower Case" differs from the seeded "lower case"
    // and is free as it stands. No case adds a printer, so their order does not matter.
    const Case cases[] = {
        {Make<CSetupXP>(), _T("Base Name"), _T("Base Name (Copy 2)")},
        {Make<CSetup2K>(), _T("Other"), _T("Other (Copy 1)")},
        {Make<CSetup98>(), _T("Other"), _T("Other (2)")},
        {Make<CSetupMe>(), _T("Base Name"), _T("Base Name (1)")},
        {Make<CSetupXP>(), _T("Lower Case"), _T("Lower Case")},
        {Make<CSetup98>(), _T("Lower Case"), _T("Lower Case")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.base));
        CPrinterDesc* desc = Desc(_T("10.0.0.1"), _T(""), _T("P"), _T("P"));
        std::unique_ptr<CSetup> setup = c.make(desc);
        CSetupError error;
        // The starting text shows that the name is written even when the base name is free and
        // comes back unchanged.
        CString name = _T("untouched");
        EXPECT_EQ(setup->LsFindANameForThePrinter(error, name, c.base), 0u);
        EXPECT_TEXT(name, c.expected);
    }
    // Listing by driver is exact.
    CSetupError error;
    std::vector<CString> names;
    ASSERT_EQ(CSetup::LsEnumPrinters(error, names, _T("seed driver")), 0u);
    EXPECT_TRUE(names.empty());
    ASSERT_EQ(CSetup::LsEnumPrinters(error, names, _T("Seed Driver")), 0u);
    // All five seeded printers share the one driver.
    EXPECT_EQ(names.size(), 5u);
}

// No system is put in scope here: what a step refuses depends on the class of the set-up object.
// The four objects share one description, which stays valid because Desc() is not called again.
TEST_F(WIDTH_SUITE(Setup), StepsOfTheOtherFamilyDoNothing) {
    CPrinterDesc* desc = Desc(_T("10.0.0.1"), _T(""), _T("Never_Port"), _T("Never Printer"));
    CSetupXP xp(desc);
    CSetup2K w2k(desc);
    CSetup98 w98(desc);
    CSetupMe me(desc);
    struct Case {
        const char* what;
        std::function<DWORD(CSetupError&)> step;
    };
    const Case cases[] = {
        {"XP driver", [&](CSetupError& e) { return xp.LsAddPrinterDriver(e); }},
        {"XP printer", [&](CSetupError& e) { return xp.LsAddPrinter(e); }},
        {"2000 driver", [&](CSetupError& e) { return w2k.LsAddPrinterDriver(e); }},
        {"2000 printer", [&](CSetupError& e) { return w2k.LsAddPrinter(e); }},
        {"98 command", [&](CSetupError& e) { return w98.LsLaunchInf(e); }},
        {"Me command", [&](CSetupError& e) { return me.LsLaunchInf(e); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSetupError error;
        EXPECT_EQ(c.step(error), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
        // A step that its family lacks reports this through the return value alone. The error
        // record stays as it was, with no context and code 0, unlike the failing steps tested
        // above.
        EXPECT_TEXT(error.GetContext(), _T(""));
        EXPECT_EQ(error.GetCode(), 0u);
    }
    // The refused steps must leave no trace in the spooler, neither a printer nor a port.
    EXPECT_FALSE(CSetup::LsPrinterExists(_T("Never Printer")));
    EXPECT_TEXT(MonitorOfPort(_T("Never_Port")), _T(""));
    EXPECT_TEXT(xp.GetEnvironment(), _T("Windows NT x86"));
    EXPECT_TEXT(me.GetEnvironment(), _T("Windows 4.0"));
    // The two families load different monitor libraries. The 9x name is the one that the 98 and Me
    // installation finds in the registry.
    EXPECT_TEXT(xp.GetMonitorDllName(), _T("Portquill.DLL"));
    EXPECT_TEXT(me.GetMonitorDllName(), _T("Portquill9x.DLL"));
}

}  // namespace
