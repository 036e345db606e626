// The installer actions on the spooler through the outside set-up: the photo
// printers and their jobs, drivers, the language monitor with the spooler's
// restart, the spooler's folders and the multi-text values of a 9x driver.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OstridFixtures.h"
#include "installer/SetupSession.h"
#include "machine/Clock.h"
#include "machine/PrintRunner.h"
#include "machine/Root.h"
#include "machine/Services.h"
#include "machine/Spooler.h"
#include "machine/Unicode.h"

namespace {

using ostrid_test::LogLines;
using plat::installer::SetupSession;
using Lines = std::vector<std::string>;

// Checks the library's spooler actions by calling its exports and comparing three things: the
// result, the lines the run logged, and what the spooler, the services or the registry hold
// afterwards. OstridSpooler installs drivers and a port once for the suite, then gives each test
// XP, reset services and no printers. A test seeds what it needs, calls Start to open a run, and
// makes its calls through the session. Logged and LogFrom read the log file anew on each call, so
// they see the lines written so far. Tests that restart the spooler speed up the clock, and
// TearDown sets it back.
constexpr const char* kMonitorsKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";

// Compares whole lines after their stamp, so a text that is only the beginning of a logged line
// does not count. An expectation that something was not logged therefore needs the exact full line
// to mean anything.
bool Logged(const std::string& text) {
    const Lines lines = LogLines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// The log's lines from the first that starts with `from`, `count` of them.
Lines LogFrom(const std::string& from, size_t count) {
    const Lines lines = LogLines();
    // A search backwards from position 0 can match only at the start of the line, which makes this
    // a prefix test.
    auto it = std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind(from, 0) == 0; });
    Lines part;
    // Stops at the end of the log, so the result is shorter than `count` when lines are missing
    // and empty when no line matched. The comparison in the test then fails and prints what was
    // there.
    for (; it != lines.end() && part.size() < count; ++it) part.push_back(*it);
    return part;
}

// Looks below HKEY_LOCAL_MACHINE and closes the key again. Any failure to open counts as "not
// there", not just a missing key.
bool KeyExists(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Asks the spooler to open the printer by name, with default access, which is enough to tell
// whether it exists. DeletePrinter in SetUp needs more rights and opens its own handle.
bool PrinterExists(const std::string& name) {
    HANDLE h = nullptr;
    if (!OpenPrinterA(const_cast<LPSTR>(name.c_str()), &h, nullptr)) return false;
    ClosePrinter(h);
    return true;
}

// Registers a version 3 driver by a level 3 structure, whose fields are given by position:
// version, name, environment, driver, data file, configuration file, help, dependent files,
// monitor, data type. The null environment means that of the running system, which keeps these
// drivers apart from the "Windows 4.0" one a later test adds.
void AddNtDriver(const char* name) {
    DRIVER_INFO_3A info{3,
                        const_cast<LPSTR>(name),
                        nullptr,
                        const_cast<LPSTR>("UNIDRV.DLL"),
                        const_cast<LPSTR>("glimo.gpd"),
                        const_cast<LPSTR>("UNIDRVUI.DLL"),
                        nullptr,
                        nullptr,
                        nullptr,
                        const_cast<LPSTR>("RAW")};
    ASSERT_TRUE(AddPrinterDriverA(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
}

// The driver and the port have to be known to the spooler first; SetUpTestSuite adds "USB001" and
// the usual drivers. Closing the handle leaves the printer in place. A failed assertion here ends
// this helper only, and the calling test goes on.
void MakePrinter(const std::string& name, const char* driver, const char* port = "USB001") {
    PRINTER_INFO_2A info{};
    info.pPrinterName = const_cast<LPSTR>(name.c_str());
    info.pPortName = const_cast<LPSTR>(port);
    info.pDriverName = const_cast<LPSTR>(driver);
    info.pPrintProcessor = const_cast<LPSTR>("WinPrint");
    HANDLE h = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(h, nullptr) << name;
    ClosePrinter(h);
}

// Queues `count` raw jobs of four bytes each. The number comes back in the log, as in "Beta : 3
// jobs en cours".
void AddJobs(const std::string& printer, int count) {
    for (int i = 0; i < count; ++i) {
        DWORD id = 0;
        ASSERT_EQ(plat::spool::AddJob(plat::Utf8ToUtf16(printer), u"photo", u"RAW", "data", 4, &id),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }
}

// A machine with the four model drivers and another, on XP, with no printers.
class OstridSpooler : public ostrid_test::OstridTest {
protected:
    // Runs once, before the first test of the suite. Drivers and port outlive the single tests,
    // because SetUp removes printers only; a test that deletes a driver for good should add one of
    // its own, as "Tessaro Old" is.
    static void SetUpTestSuite() {
        for (const char* driver :
             {"Tessaro Alpha", "Tessaro Beta", "Tessaro Gamma", "Tessaro Gamma WiFi", "Other Make"})
            AddNtDriver(driver);
        plat::spool::AddUsbPort(u"USB001");
    }
    // The base goes first, so that a run left open is ended before the machine is changed under
    // it. The version set here is put back by the settings the base saved when the fixture was
    // constructed.
    void SetUp() override {
        OstridTest::SetUp();
        plat::svc::ResetServices();
        ASSERT_TRUE(plat::SetSetting("version", "xpsp2"));
        DWORD needed = 0, returned = 0;
        // The usual two calls: the first has no buffer and just reports the bytes needed, the
        // second fills a buffer of that size.
        EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 1, nullptr, 0, &needed, &returned);
        // With no printers `needed` is 0; the extra byte keeps the buffer from being empty, so the
        // second call still gets a real address.
        std::vector<BYTE> buffer(needed + 1);
        ASSERT_TRUE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 1, buffer.data(), needed, &needed,
                                  &returned));
        std::vector<std::string> names;
        for (DWORD i = 0; i < returned; ++i)
            names.push_back(reinterpret_cast<PRINTER_INFO_1A*>(buffer.data())[i].pName);
        for (const std::string& name : names) {
            HANDLE h = nullptr;
            // Deleting a printer takes a handle opened with full access; the null defaults used in
            // PrinterExists would not ask for it.
            PRINTER_DEFAULTSA all{nullptr, nullptr, PRINTER_ALL_ACCESS};
            ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>(name.c_str()), &h, &all));
            EXPECT_TRUE(DeletePrinter(h));
            // DeletePrinter does not close the handle it is given, so it is closed here as well.
            ClosePrinter(h);
        }
    }
    // Runs after a failed assertion too, so a clock speed of 20 or 50 does not reach the next
    // test. The base comes last, in the reverse order of SetUp, and ends the run that Start
    // opened.
    void TearDown() override {
        plat::SetClockSpeed(1.0);
        plat::svc::ResetServices();
        OstridTest::TearDown();
    }

    // A session whose run has started.
    static void Start(SetupSession& session) {
        // Both checks are fatal for this helper alone: when one fails, the test is marked failed
        // but continues after the call to Start.
        ASSERT_TRUE(session.Loaded());
        ASSERT_EQ(session.Call("Load").result, 1);
    }
};

// The printers are made in the order Studio B, Office, Studio A and come back sorted by name.
// Office has another driver and is listed but not kept; "tessaro gamma wifi" is kept, so the
// driver's name is matched without regard to case. The kept ones are numbered from 0: Studio A is
// 0 and Studio B is 1. Neither has jobs, hence the result 0.
TEST_F(OstridSpooler, ScanKeepsModelPrintersInTheSpoolersOrder) {
    MakePrinter("Studio B", "Tessaro Gamma WiFi");
    MakePrinter("Office", "Other Make");
    MakePrinter("Studio A", "tessaro gamma wifi");
    SetupSession session;
    Start(session);
    EXPECT_EQ(session.Call("GetGlimoraPrinterJobs", {"null"}).result, 0);
    EXPECT_EQ(
        LogFrom("Entering GetGlimoraPrinterJobs", 12),
        (Lines{"Entering GetGlimoraPrinterJobs() function", "ScanPrinters begin",
               "pas d'imprimante reseau", "3 imprimante(s) locale(s), 0",
               "Enumerated Printer - Office, Other Make on USB001",
               "Enumerated Printer - Studio A, tessaro gamma wifi on USB001", "adding to the list",
               "Enumerated Printer - Studio B, Tessaro Gamma WiFi on USB001", "adding to the list",
               "ScanPrinters end", "MyGetPrinter 0",
               "MyGetPrinter 0 Studio A, tessaro gamma wifi, USB001"}));
    EXPECT_TRUE(Logged("MyGetPrinter 1 Studio B, Tessaro Gamma WiFi, USB001"));
    // The walk over the kept printers ends at the first number without one: two are kept, so
    // number 2 logs the bare number and no details.
    EXPECT_TRUE(Logged("MyGetPrinter 2"));
    // Studio B is asked for its jobs only because Studio A, before it, had none.
    EXPECT_TRUE(Logged("MyGetPrinterJobs : Studio B."));
}

TEST_F(OstridSpooler, NoLocalPrinterAndNoKeptPrinter) {
    SetupSession session;
    Start(session);
    EXPECT_EQ(session.Call("GetGlimoraPrinterJobs", {"null"}).result, 0);
    // The literal is cut after \xe9 because a hexadecimal escape takes in every hex digit that
    // follows, and the next letter, "e", is one.
    EXPECT_TRUE(
        Logged("ScanPrinters: Aucune imprimante locale trouv\xe9"
               "e"));
    // Now there is a local printer, but of another make: its job is not reported, and the deletion
    // leaves it alone.
    MakePrinter("Office", "Other Make");
    AddJobs("Office", 1);
    EXPECT_EQ(session.Call("GetGlimoraPrinterJobs", {"null"}).result, 0);
    EXPECT_EQ(session.Call("DeleteGlimoraPrinter").result, 0);
    EXPECT_TRUE(PrinterExists("Office"));
}

// The walk goes Alpha, Beta, Gamma. Alpha has no jobs, Beta has three and ends the walk with
// result 1, so Gamma is not asked although it has a job too.
TEST_F(OstridSpooler, JobsAreReportedAtTheFirstKeptPrinterWithJobs) {
    MakePrinter("Alpha", "Tessaro Alpha");
    MakePrinter("Beta", "Tessaro Beta");
    MakePrinter("Gamma", "Tessaro Gamma");
    AddJobs("Beta", 3);
    AddJobs("Gamma", 1);
    SetupSession session;
    Start(session);
    EXPECT_EQ(session.Call("GetGlimoraPrinterJobs", {"null"}).result, 1);
    // The system's message text ends its line: the closing dot starts the next.
    EXPECT_EQ(LogFrom("MyGetPrinterJobs : Beta.", 5),
              (Lines{"MyGetPrinterJobs : Beta.", "MyGetPrinterJobs Beta : 3 jobs en cours",
                     "MyGetPrinterJobs : 0 The operation completed successfully.", ".",
                     "Job(s) founded in \"Beta\" printer."}));
    EXPECT_FALSE(Logged("MyGetPrinterJobs : Gamma."));
}

// A refusal does not stop the walk: Busy comes first and stays, and Idle after it is still
// deleted. The result is 0 here, as it is when there is nothing to delete, so the tests look at
// the spooler and the log to see what happened.
TEST_F(OstridSpooler, APrinterWithJobsIsNeverDeleted) {
    MakePrinter("Busy", "Tessaro Gamma WiFi");
    MakePrinter("Idle", "Tessaro Gamma WiFi");
    MakePrinter("Office", "Other Make");
    AddJobs("Busy", 2);
    SetupSession session;
    Start(session);
    EXPECT_EQ(session.Call("DeleteGlimoraPrinter").result, 0);
    // The closing line with error 0 appears for a refused printer as well as for a deleted one;
    // the "ko" line with the number of jobs is what sets them apart.
    EXPECT_EQ(LogFrom("MyDeletePrinter : Busy.", 3),
              (Lines{"MyDeletePrinter : Busy.", "MyDeletePrinter ko : 2 jobs en cours",
                     "MyDeletePrinter : 0 The operation completed successfully."}));
    EXPECT_EQ(LogFrom("MyDeletePrinter : Idle.", 2),
              (Lines{"MyDeletePrinter : Idle.",
                     "MyDeletePrinter : 0 The operation completed successfully."}));
    EXPECT_TRUE(PrinterExists("Busy"));
    EXPECT_FALSE(PrinterExists("Idle"));
    EXPECT_TRUE(PrinterExists("Office"));
}

// The table holds 50 printers of names within 79 characters; the others are left
// out, logged, and left alone.
TEST_F(OstridSpooler, PrintersBeyondTheTableAreLeftOutAndLogged) {
    for (int i = 1; i <= 51; ++i) {
        char name[16];
        // Two digits make the order by name the same as the order by number; without the leading
        // zero P2 would sort after P10.
        std::snprintf(name, sizeof name, "P%02d", i);
        MakePrinter(name, "Tessaro Beta");
    }
    // One character over the limit and one exactly at it, so that both sides of the boundary are
    // tested.
    const std::string longName(80, 'L');
    const std::string longestKept(79, 'K');
    MakePrinter(longName, "Tessaro Beta");
    MakePrinter(longestKept, "Tessaro Beta");
    SetupSession session;
    Start(session);
    EXPECT_EQ(session.Call("DeleteGlimoraPrinter").result, 0);
    // In the spooler's (name) order: K..., L..., P01 ... P51.
    EXPECT_FALSE(PrinterExists(longestKept));
    // The name that is too long takes no place in the table. K... has number 0, L... is skipped,
    // and P01 to P49 have numbers 1 to 49, which makes 50; P50 and P51 find the table full.
    EXPECT_TRUE(PrinterExists(longName));
    EXPECT_TRUE(Logged("not added to the list, a name is too long: " + longName));
    for (int i = 1; i <= 49; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%02d", i);
        EXPECT_FALSE(PrinterExists(name)) << name;
    }
    EXPECT_TRUE(PrinterExists("P50"));
    EXPECT_TRUE(PrinterExists("P51"));
    EXPECT_TRUE(Logged("not added to the list, the list is full: P50"));
    EXPECT_TRUE(Logged("not added to the list, the list is full: P51"));
    // Number 49 is the last place, held by P49 because K... took number 0. Asking for number 50
    // then logs only the number and ends the walk.
    EXPECT_TRUE(Logged("MyGetPrinter 49 P49, Tessaro Beta, USB001"));
    EXPECT_TRUE(Logged("MyGetPrinter 50"));
}

TEST_F(OstridSpooler, PrinterDriversAreDeletedAndA9xDriverAdded) {
    // Added by this test and not by the suite, since the test removes it.
    AddNtDriver("Tessaro Old");
    // Keeps "Tessaro Alpha" in use, so that deleting the driver is refused with error 3001. The
    // suite's driver thus stays for the tests that follow.
    MakePrinter("Busy Driver", "Tessaro Alpha");
    SetupSession session;
    Start(session);
    EXPECT_EQ(session.Call("DeleteGlimoraPrinterDriver", {"text:Tessaro Old"}).result, 1);
    // The second deletion of the same name meets a driver that is already gone: result 0 and error
    // 1797 in the log.
    EXPECT_EQ(session.Call("DeleteGlimoraPrinterDriver", {"text:Tessaro Old"}).result, 0);
    EXPECT_EQ(session.Call("DeleteGlimoraPrinterDriver", {"text:Tessaro Alpha"}).result, 0);
    EXPECT_EQ(LogFrom("MyDeletePrinterDriver( Tessaro Old )", 4),
              (Lines{"MyDeletePrinterDriver( Tessaro Old )", "MyDeletePrinterDriver OK",
                     "MyDeletePrinterDriver( Tessaro Old )",
                     "MyDeletePrinterDriver KO : 1797 The printer driver is unknown."}));
    EXPECT_TRUE(
        Logged("MyDeletePrinterDriver KO : 3001 The specified printer driver is "
               "currently in use."));

    // The 9x driver, added and deleted in its own environment. Its dependent files
    // are a multi-text, which the export takes as it is given.
    HMODULE ostrid = LoadLibraryA("Ostrid.dll");
    ASSERT_NE(ostrid, nullptr);
    using Add9x = int(WINAPI*)(LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR);
    // The detour through a plain function pointer keeps compilers from warning about a cast
    // between unlike function types.
    auto add = reinterpret_cast<Add9x>(
        reinterpret_cast<void (*)()>(GetProcAddress(ostrid, "MyAdd9xPrinterDriver")));
    ASSERT_NE(add, nullptr);
    // The zero that ends the literal follows the written one, which gives the double zero that
    // closes a multi-text.
    const char deps[] = "glimo.drv\0UNIDRV.DLL\0";
    EXPECT_EQ(add("Tessaro Alpha", "UNIDRV.DLL", "glimo.drv", "UNIDRV.DLL", "Glimora Monitor",
                  "RAW", deps, "UNIDRV.HLP"),
              1);
    // An empty driver name is refused; the log then carries the system's text for an invalid
    // parameter.
    EXPECT_EQ(add("", "UNIDRV.DLL", "glimo.drv", "UNIDRV.DLL", "", "RAW", deps, ""), 0);
    FreeLibrary(ostrid);
    // The dependent files appear as "glimo.drv" alone, because the log prints the multi-text as
    // ordinary text, up to its first zero.
    EXPECT_TRUE(
        Logged("Add9xPrinterDriver Tessaro Alpha, UNIDRV.DLL, glimo.drv, UNIDRV.DLL, "
               "Glimora Monitor, RAW, glimo.drv, UNIDRV.HLP"));
    // Cut after \xe9 for the same reason as above: "c" would be read as a further hex digit.
    EXPECT_TRUE(
        Logged("l'ajout du driver d'impression 9X  a \xe9"
               "chou\xe9 : The parameter is incorrect."));
    const std::string key9x =
        "System\\CurrentControlSet\\Control\\Print\\Environments\\Windows 4.0\\Drivers\\Version-"
        "0\\Tessaro Alpha";
    EXPECT_TRUE(KeyExists(key9x));

    // The printer "Busy Driver" uses the driver of the same name in the system's own environment.
    // That does not hold the 9x one, which is deleted by name and environment together.
    EXPECT_EQ(
        session.Call("MyDeletePrinterDriverPP", {"text:Tessaro Alpha", "text:Windows 4.0"}).result,
        1);
    EXPECT_FALSE(KeyExists(key9x));
    EXPECT_EQ(
        session.Call("MyDeletePrinterDriverPP", {"text:Tessaro Alpha", "text:Windows IA64"}).result,
        0);
    EXPECT_EQ(LogFrom("DeletePrinterDriver Tessaro Alpha Windows 4.0", 4),
              (Lines{"DeletePrinterDriver Tessaro Alpha Windows 4.0", "DeletePrinterDriver OK",
                     "DeletePrinterDriver Tessaro Alpha Windows IA64",
                     "DeletePrinterDriver KO : 1805 The environment specified is invalid."}));
}

// A named environment gives that environment's folder, WIN40 for "Windows 4.0"; null gives the
// running system's, W32X86.
TEST_F(OstridSpooler, SpoolerFolders) {
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    const std::string sys = system;
    SetupSession session;
    Start(session);
    EXPECT_EQ(
        session
            .Call("MyGetPrinterDriverDirectory", {"text:Windows 4.0", "out:folder:260", "int:260"})
            .result,
        1);
    EXPECT_EQ(session.Text("folder"), sys + "\\spool\\drivers\\WIN40");
    // Four bytes are too few for the path. The result is 1 all the same, so the log is where the
    // outcome shows: the driver folder's line has error 122, the insufficient buffer, and the
    // print processor's line shows what the buffer holds, here nothing.
    EXPECT_EQ(session.Call("MyGetPrinterDriverDirectory", {"null", "out:folder:4", "int:4"}).result,
              1);
    EXPECT_EQ(
        session.Call("MyGetPrintProcessorDirectory", {"null", "out:folder:260", "int:260"}).result,
        1);
    EXPECT_EQ(session.Text("folder"), sys + "\\spool\\prtprocs\\W32X86");
    EXPECT_EQ(
        session.Call("MyGetPrintProcessorDirectory", {"null", "out:folder:4", "int:4"}).result, 1);
    EXPECT_EQ(LogFrom("PrinterDriverDirectory", 4),
              (Lines{"PrinterDriverDirectory: " + sys + "\\spool\\drivers\\WIN40",
                     "PrinterDriverDirectory: FAILED. GetLastError() = 122",
                     "PrintProcessorDirectory: " + sys + "\\spool\\prtprocs\\W32X86",
                     "PrintProcessorDirectory: "}));

    // A buffer that the failed call left without a terminating zero is read within
    // its size.
    HMODULE ostrid = LoadLibraryA("Ostrid.dll");
    ASSERT_NE(ostrid, nullptr);
    using Folder = int(WINAPI*)(LPCSTR, LPSTR, DWORD);
    auto folder = reinterpret_cast<Folder>(
        reinterpret_cast<void (*)()>(GetProcAddress(ostrid, "MyGetPrintProcessorDirectory")));
    ASSERT_NE(folder, nullptr);
    // No zero anywhere in the eight bytes, and a stated size of 4: the log must show "ABCD" and
    // nothing from "E" on. The export is called directly because the test has to control every
    // byte of the buffer.
    char filled[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    EXPECT_EQ(folder(nullptr, filled, 4), 1);
    FreeLibrary(ostrid);
    EXPECT_EQ(LogLines().back(), "PrintProcessorDirectory: ABCD");
}

TEST_F(OstridSpooler, MultiTextValuesOfA9xDriver) {
    const std::string key = "SOFTWARE\\Glimora\\Drivers\\Tessaro Alpha";
    SetupSession session;
    Start(session);
    EXPECT_EQ(session
                  .Call("SetMultiStringFieldValueKeyDependentFiles",
                        {"text:Dependent Files", "text:" + key})
                  .result,
              1);
    EXPECT_EQ(session
                  .Call("SetMultiStringFieldValueKeyPreviousNames",
                        {"text:Previous Names", "text:" + key})
                  .result,
              1);
    // The logged index is the size of the data in bytes, zeros included: 10 + 11 + 11 + 12 + 12
    // for the five names with their zeros makes 56, and the closing zero makes 57.
    EXPECT_EQ(LogFrom("Entering SetMultiStringFieldValueKeyDependentFiles", 6),
              (Lines{"Entering SetMultiStringFieldValueKeyDependentFiles ", "index est egal a 57 ",
                     "SetMultiStringFieldValueKeyDependentFiles ok ",
                     "Entering SetMultiStringFieldValueKeyPreviousNames ", "index est egal a 0 ",
                     "SetMultiStringFieldValueKeyPreviousNames ok "}));
    HKEY k;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
    char data[128];
    DWORD type = 0, size = sizeof data;
    ASSERT_EQ(RegQueryValueExA(k, "Dependent Files", nullptr, &type, reinterpret_cast<LPBYTE>(data),
                               &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
    // Built with an explicit length on both sides, as the data contains zeros; a comparison as
    // plain text would stop after "glimo.drv".
    EXPECT_EQ(std::string(data, size),
              std::string("glimo.drv\0UNIDRV.DLL\0unidrv.hlp\0ICONLIB.DLL\0DMCOLOR.DLL\0\0", 57));
    // The query before has overwritten `size` with 57; it must state the buffer's full size again.
    size = sizeof data;
    ASSERT_EQ(RegQueryValueExA(k, "Previous Names", nullptr, &type, reinterpret_cast<LPBYTE>(data),
                               &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
    // An empty list is stored as no bytes at all, without even a closing zero.
    EXPECT_EQ(size, 0u);
    RegCloseKey(k);

    // A key that cannot be made.
    EXPECT_EQ(session
                  .Call("SetMultiStringFieldValueKeyPreviousNames",
                        {"text:Previous Names", "text:SOFTWARE\\" + std::string(300, 'x')})
                  .result,
              0);
    // The key's name has 300 characters, more than the 255 a registry key name may have.
    EXPECT_EQ(LogLines().back(), "SetMultiStringFieldValueKeyPreviousNames ko ");
}

TEST_F(OstridSpooler, TheLanguageMonitorIsDeletedAfterTheSpoolerRestarts) {
    MONITOR_INFO_2A monitor{const_cast<LPSTR>("Glimora Language Monitor"), nullptr,
                            const_cast<LPSTR>("glimolm.dll")};
    ASSERT_TRUE(AddMonitorA(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor)));
    // The restart waits on the system's clock; running it faster keeps the test short.
    plat::SetClockSpeed(20);
    SetupSession session;
    Start(session);
    EXPECT_EQ(
        session.Call("DeleteGlimoraLanguageMonitor", {"text:Glimora Language Monitor"}).result, 1);
    // The exact list shows one stop followed by one start, with no repeated request.
    EXPECT_EQ(plat::svc::ServiceRequests(plat::svc::kSpoolerService), (Lines{"stop", "start"}));
    EXPECT_TRUE(plat::svc::ServiceRunning(plat::svc::kSpoolerService));
    EXPECT_FALSE(KeyExists(std::string(kMonitorsKey) + "\\Glimora Language Monitor"));
    // The restart itself logs nothing.
    EXPECT_EQ(LogLines().back(), "DeleteLanguageMonitor( Glimora Language Monitor )");
}

// A monitor the spooler does not know: its key goes, when it has no subkeys.
TEST_F(OstridSpooler, AFailedMonitorDeletionRemovesItsKey) {
    HKEY key;
    const std::string plain = std::string(kMonitorsKey) + "\\Leftover Monitor";
    const std::string nested = std::string(kMonitorsKey) + "\\Nested Monitor";
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, plain.c_str(), &key), ERROR_SUCCESS);
    RegCloseKey(key);
    // Creates the missing keys on the way, so "Nested Monitor" comes into being with the subkey
    // "Ports" below it.
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, (nested + "\\Ports").c_str(), &key), ERROR_SUCCESS);
    RegCloseKey(key);
    plat::SetClockSpeed(20);
    SetupSession session;
    Start(session);
    // The result reports the spooler's refusal, so it is 0 even though the leftover key is
    // removed.
    EXPECT_EQ(session.Call("DeleteGlimoraLanguageMonitor", {"text:Leftover Monitor"}).result, 0);
    EXPECT_TRUE(Logged("DeleteLanguageMonitor : The specified print monitor is unknown."));
    EXPECT_FALSE(KeyExists(plain));
    EXPECT_EQ(session.Call("DeleteGlimoraLanguageMonitor", {"text:Nested Monitor"}).result, 0);
    EXPECT_TRUE(KeyExists(nested));
}

TEST_F(OstridSpooler, OnWindows98TheSpoolerServiceIsLeftAlone) {
    // Replaces the XP that SetUp chose, before the session loads the library and starts the run.
    ASSERT_TRUE(plat::SetSetting("version", "98"));
    MONITOR_INFO_2A monitor{const_cast<LPSTR>("Glimora 98 Monitor"), nullptr,
                            const_cast<LPSTR>("glimolm.drv")};
    ASSERT_TRUE(AddMonitorA(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor)));
    plat::SetClockSpeed(20);
    SetupSession session;
    Start(session);
    const DWORD before = GetTickCount();
    EXPECT_EQ(session.Call("DeleteGlimoraLanguageMonitor", {"text:Glimora 98 Monitor"}).result, 1);
    // At least a second passes in the call although no service is restarted. Unsigned subtraction
    // keeps the difference right even when the tick count wraps in between.
    EXPECT_GE(GetTickCount() - before, 1000u);
    EXPECT_TRUE(plat::svc::ServiceRequests(plat::svc::kSpoolerService).empty());
    // Nor are network printers asked for on that family.
    EXPECT_EQ(session.Call("GetGlimoraPrinterJobs", {"null"}).result, 0);
    // Shows that a scan did run, without which the absence of the network line would prove
    // nothing.
    EXPECT_TRUE(Logged("ScanPrinters begin"));
    EXPECT_FALSE(Logged("pas d'imprimante reseau"));
}

// A spooler that takes longer than 15 s to stop: the restart asks it to start
// anyway, and the monitor's deletion goes on.
TEST_F(OstridSpooler, ASlowSpoolerStopDoesNotHoldTheDeletion) {
    MONITOR_INFO_2A monitor{const_cast<LPSTR>("Slow Stop Monitor"), nullptr,
                            const_cast<LPSTR>("glimolm.dll")};
    ASSERT_TRUE(AddMonitorA(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor)));
    // Differs from the stuck stop in the next test only in the last number, 500 here and 0 there:
    // with 500 the restart keeps waiting, with 0 it gives up early.
    ASSERT_TRUE(plat::svc::SetSlowStop(plat::svc::kSpoolerService, {60000, 1000, 500}));
    plat::SetClockSpeed(50);
    SetupSession session;
    Start(session);
    const DWORD before = GetTickCount();
    EXPECT_EQ(session.Call("DeleteGlimoraLanguageMonitor", {"text:Slow Stop Monitor"}).result, 1);
    EXPECT_GE(GetTickCount() - before, 15000u);
    // The start is refused because the service is still stopping, as its state below shows; the
    // deletion returns 1 regardless.
    EXPECT_EQ(plat::svc::ServiceRequests(plat::svc::kSpoolerService),
              (Lines{"stop", "start refused"}));
    EXPECT_EQ(plat::svc::ServiceState(plat::svc::kSpoolerService),
              static_cast<DWORD>(SERVICE_STOP_PENDING));
}

// A stop whose check point does not grow between two looks is not waited for.
TEST_F(OstridSpooler, AStuckSpoolerStopIsNotWaitedFor) {
    MONITOR_INFO_2A monitor{const_cast<LPSTR>("Stuck Stop Monitor"), nullptr,
                            const_cast<LPSTR>("glimolm.dll")};
    ASSERT_TRUE(AddMonitorA(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor)));
    ASSERT_TRUE(plat::svc::SetSlowStop(plat::svc::kSpoolerService, {60000, 1000, 0}));
    plat::SetClockSpeed(50);
    SetupSession session;
    Start(session);
    const DWORD before = GetTickCount();
    EXPECT_EQ(session.Call("DeleteGlimoraLanguageMonitor", {"text:Stuck Stop Monitor"}).result, 1);
    // The same limit as in the slow stop, from the other side: the wait ends before the 15 s are
    // used up. What follows is the same, a refused start and a deletion that succeeds.
    EXPECT_LT(GetTickCount() - before, 15000u);
    EXPECT_EQ(plat::svc::ServiceRequests(plat::svc::kSpoolerService),
              (Lines{"stop", "start refused"}));
}

}  // namespace
