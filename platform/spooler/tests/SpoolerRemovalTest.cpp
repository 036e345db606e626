// What an installer asks of the spooler: drivers for the 9x family, deleting
// drivers and monitors, and the folders where driver and print-processor files go.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "machine/Paths.h"
#include "machine/PrintRunner.h"
#include "machine/Root.h"
#include "machine/Spooler.h"
#include "machine/Unicode.h"

namespace {

// Relative to HKEY_LOCAL_MACHINE, without a backslash at either end, so each user appends its own
// "\\..." part.
constexpr const char* kPrintKey = "System\\CurrentControlSet\\Control\\Print";

// Tries to open the key for reading and closes it again at once. Any failure counts as absent, not
// just a missing key, and the handle is closed only where the open succeeded.
bool KeyExists(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The tests expect a driver added with a null environment under this key, in Version-3, although
// AddDriver passes version 0 in the structure.
std::string NtDriverKey(const std::string& name) {
    return std::string(kPrintKey) + "\\Environments\\Windows NT x86\\Drivers\\Version-3\\" + name;
}
std::string Win9xDriverKey(const std::string& name) {
    return std::string(kPrintKey) + "\\Environments\\Windows 4.0\\Drivers\\Version-0\\" + name;
}

// Registers a driver with fixed file names, so that tests vary only its name and environment. A
// null environment means the system's own. The BOOL is passed on without another call in between,
// which leaves the last error intact for ErrorOf.
BOOL AddDriver(const char* name, const char* environment) {
    // A multi-string: each entry ends in a null and an empty entry closes the list. The literal
    // writes out two nulls and the compiler adds the last, making 10 + 11 + 1 = 22 bytes.
    const char deps[] = "glimo.drv\0UNIDRV.DLL\0";
    DRIVER_INFO_3A info{0,
                        const_cast<LPSTR>(name),
                        const_cast<LPSTR>(environment),
                        const_cast<LPSTR>("UNIDRV.DLL"),
                        const_cast<LPSTR>("glimo.drv"),
                        const_cast<LPSTR>("UNIDRV.DLL"),
                        const_cast<LPSTR>("unidrv.hlp"),
                        const_cast<LPSTR>(deps),
                        nullptr,
                        const_cast<LPSTR>("RAW")};
    return AddPrinterDriverA(nullptr, 3, reinterpret_cast<LPBYTE>(&info));
}

// Folds success and failure into one number to compare with a table. The argument is evaluated
// first, so GetLastError reads the error of that very call, and a stale error is ignored on
// success.
DWORD ErrorOf(BOOL ok) { return ok ? 0 : GetLastError(); }

// Each test starts from an empty spooler, as on a fresh machine: the other suites
// of the program leave their printers and drivers.
class SpoolerRemoval : public testing::Test {
protected:
    // Only the spooler is reset here. The "version" setting is not, so a test that changes it has
    // to set it again before it ends.
    void SetUp() override { plat::spool::ResetSpooler(); }
};

TEST_F(SpoolerRemoval, DriversOfTheNinetyFiveFamilyAreKeptApart) {
    char win40[] = "Windows 4.0";
    ASSERT_TRUE(AddDriver("Tessaro Alpha", win40));
    ASSERT_TRUE(KeyExists(Win9xDriverKey("Tessaro Alpha")));
    EXPECT_FALSE(KeyExists(NtDriverKey("Tessaro Alpha")));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, Win9xDriverKey("Tessaro Alpha").c_str(), 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    // Starts at 7 so that the 0 expected below can only come from the registry value.
    DWORD version = 7, size = sizeof version;
    EXPECT_EQ(RegQueryValueExA(key, "Version", nullptr, nullptr, reinterpret_cast<LPBYTE>(&version),
                               &size),
              ERROR_SUCCESS);
    EXPECT_EQ(version, 0u);
    char deps[64] = {};
    DWORD type = 0;
    // The query reads size as the buffer's capacity and overwrites it with the bytes stored, so it
    // has to be set anew after the previous query.
    size = sizeof deps;
    EXPECT_EQ(RegQueryValueExA(key, "Dependent Files", nullptr, &type,
                               reinterpret_cast<LPBYTE>(deps), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
    // The explicit length 22 keeps the embedded nulls, which a plain C string would cut at
    // "glimo.drv". Comparing size bytes also checks that the closing null of the list was stored.
    EXPECT_EQ(std::string(deps, size), std::string("glimo.drv\0UNIDRV.DLL\0\0", 22));
    RegCloseKey(key);

    // Listed and used for printers are the spooler's own drivers only.
    DWORD needed = 0, returned = 0;
    // Asks only for the size. The result is not checked, since an empty list needs no room and the
    // call may well succeed.
    EnumPrinterDriversA(nullptr, nullptr, 1, nullptr, 0, &needed, &returned);
    // The extra byte keeps the buffer from being empty, and so its pointer from being null, when
    // needed is 0.
    std::vector<BYTE> buf(needed + 1);
    ASSERT_TRUE(EnumPrinterDriversA(nullptr, nullptr, 1, buf.data(), needed, &needed, &returned));
    EXPECT_EQ(returned, 0u);
    ASSERT_EQ(plat::spool::AddUsbPort(u"USB040"), static_cast<DWORD>(ERROR_SUCCESS));
    PRINTER_INFO_2A printer{};
    printer.pPrinterName = const_cast<LPSTR>("Nine Five");
    printer.pPortName = const_cast<LPSTR>("USB040");
    printer.pDriverName = const_cast<LPSTR>("Tessaro Alpha");
    printer.pPrintProcessor = const_cast<LPSTR>("WinPrint");
    // The port exists and the driver is registered, but only for Windows 4.0, so the driver name
    // is what must fail the call.
    EXPECT_EQ(AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&printer)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
    // A system of the 9x family prints with its own environment's drivers.
    ASSERT_TRUE(plat::SetSetting("version", "98"));
    HANDLE added = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
    // An EXPECT, not an ASSERT: after a failure the test still goes on to the line that sets
    // "version" again.
    EXPECT_NE(added, nullptr) << GetLastError();
    if (added) ClosePrinter(added);
    ASSERT_TRUE(plat::SetSetting("version", ""));

    char ia64[] = "Windows IA64";
    EXPECT_EQ(ErrorOf(AddDriver("Tessaro Beta", ia64)),
              static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
}

TEST_F(SpoolerRemoval, DeletePrinterDriverPerEnvironment) {
    // Writable arrays, because the ANSI delete functions take LPSTR parameters.
    char win40[] = "Windows 4.0", nt[] = "Windows NT x86", ia64[] = "Windows IA64";
    ASSERT_TRUE(AddDriver("Tessaro Gamma", nullptr));
    ASSERT_TRUE(AddDriver("Tessaro Gamma", win40));
    // Its name begins with the whole of "Tessaro Gamma", so a delete that matched by prefix would
    // show up in the checks below.
    ASSERT_TRUE(AddDriver("Tessaro Gamma WiFi", nullptr));
    ASSERT_EQ(plat::spool::AddUsbPort(u"USB041"), static_cast<DWORD>(ERROR_SUCCESS));
    PRINTER_INFO_2A printer{};
    printer.pPrinterName = const_cast<LPSTR>("In Use");
    printer.pPortName = const_cast<LPSTR>("USB041");
    printer.pDriverName = const_cast<LPSTR>("Tessaro Gamma WiFi");
    printer.pPrintProcessor = const_cast<LPSTR>("WinPrint");
    HANDLE h = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
    ASSERT_NE(h, nullptr);

    // The lower-case spelling makes the cases below depend on driver names being matched without
    // regard to case.
    char gamma[] = "tessaro gamma", wifi[] = "Tessaro Gamma WiFi", none[] = "No Such Driver";
    struct Case {
        LPSTR environment, driver;
        DWORD error;
    } cases[] = {
        {nullptr, none, ERROR_UNKNOWN_PRINTER_DRIVER},
        {ia64, gamma, ERROR_INVALID_ENVIRONMENT},
        {nullptr, wifi, ERROR_PRINTER_DRIVER_IN_USE},
        {win40, gamma, 0},  // the 9x driver goes, the other stays
        {win40, gamma, ERROR_UNKNOWN_PRINTER_DRIVER},
        {nt, gamma, 0},
        {nullptr, gamma, ERROR_UNKNOWN_PRINTER_DRIVER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.environment ? c.environment : "(own)") + " " + c.driver);
        EXPECT_EQ(ErrorOf(DeletePrinterDriverA(nullptr, c.environment, c.driver)), c.error);
    }
    EXPECT_FALSE(KeyExists(Win9xDriverKey("Tessaro Gamma")));
    EXPECT_FALSE(KeyExists(NtDriverKey("Tessaro Gamma")));
    EXPECT_TRUE(KeyExists(NtDriverKey("Tessaro Gamma WiFi")));

    // The printer has to go first: while it exists, its driver is refused as in use, as the table
    // showed.
    EXPECT_TRUE(DeletePrinter(h));
    ClosePrinter(h);
    EXPECT_TRUE(DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(u"Tessaro Gamma WiFi")));
    char server[] = "\\\\OTHER";
    // The driver is already gone by now, so getting ERROR_INVALID_NAME instead of an unknown
    // driver shows that the server name is checked first.
    EXPECT_EQ(ErrorOf(DeletePrinterDriverA(server, nullptr, wifi)),
              static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST_F(SpoolerRemoval, DeletingMonitors) {
    MONITOR_INFO_2A monitor{const_cast<LPSTR>("Glimora Language Monitor"), nullptr,
                            const_cast<LPSTR>("glimolm.dll")};
    ASSERT_TRUE(AddMonitorA(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor)));
    std::string monitorKey = std::string(kPrintKey) + "\\Monitors\\Glimora Language Monitor";
    HKEY sub;
    // Gives the monitor's key a subkey. RegDeleteKey on NT refuses a key that has subkeys, so
    // deleting the monitor has to clear the whole tree for the later KeyExists check to hold.
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, (monitorKey + "\\Settings").c_str(), &sub),
              ERROR_SUCCESS);
    RegCloseKey(sub);
    // A port monitor whose port a printer uses; a key that only holds ports.
    ASSERT_EQ(plat::spool::RegisterBuiltinMonitors(), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(plat::spool::AddUsbPort(u"USB042"), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(AddDriver("Tessaro Beta", nullptr));
    PRINTER_INFO_2A printer{};
    printer.pPrinterName = const_cast<LPSTR>("On USB");
    printer.pPortName = const_cast<LPSTR>("USB042");
    printer.pDriverName = const_cast<LPSTR>("Tessaro Beta");
    printer.pPrintProcessor = const_cast<LPSTR>("WinPrint");
    HANDLE h = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
    ASSERT_NE(h, nullptr);
    // Creates a key under Monitors for "Ports Only" without any AddMonitor call. The spooler must
    // not take it for a monitor, and a refused delete must leave the key in place.
    ASSERT_EQ(plat::spool::AddPort(u"LPT9", u"Ports Only", u"", PORT_TYPE_WRITE),
              static_cast<DWORD>(ERROR_SUCCESS));

    char glimora[] = "glimora language monitor", usb[] = "USB Monitor", holder[] = "Ports Only",
         ia64[] = "Windows IA64";
    struct Case {
        LPSTR environment, monitor;
        // Rows run in order: the IA64 row names an existing monitor and must leave it alone, so
        // that the later row can delete it with error 0 and the last one find it unknown.
        DWORD error;
    } cases[] = {
        {nullptr, holder, ERROR_UNKNOWN_PRINT_MONITOR},  {ia64, glimora, ERROR_INVALID_ENVIRONMENT},
        {nullptr, usb, ERROR_PRINT_MONITOR_IN_USE},      {nullptr, glimora, 0},
        {nullptr, glimora, ERROR_UNKNOWN_PRINT_MONITOR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.monitor);
        EXPECT_EQ(ErrorOf(DeleteMonitorA(nullptr, c.environment, c.monitor)), c.error);
    }
    EXPECT_FALSE(KeyExists(monitorKey));
    EXPECT_TRUE(KeyExists(std::string(kPrintKey) + "\\Monitors\\Ports Only"));
    EXPECT_TRUE(DeletePrinter(h));
    ClosePrinter(h);
    // The same monitor was in use a moment ago. The test removes the printer but not port USB042,
    // so it is the printer that blocks the delete, not the mere existence of a port.
    EXPECT_TRUE(DeleteMonitorW(nullptr, nullptr, const_cast<LPWSTR>(u"USB Monitor")));
}

// The folders per environment and family, made when missing.
TEST_F(SpoolerRemoval, DriverAndPrintProcessorFolders) {
    char system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
    std::string sys = system;
    using Getter = BOOL(WINAPI*)(LPSTR, LPSTR, DWORD, LPBYTE, DWORD, LPDWORD);
    char win40[] = "windows 4.0", ia64[] = "Windows IA64";
    struct Case {
        // Both directory functions share one signature, so a single loop can run the same checks
        // on either.
        Getter get;
        LPSTR environment;
        std::string folder;
    } cases[] = {
        {GetPrinterDriverDirectoryA, nullptr, sys + "\\spool\\drivers\\W32X86"},
        {GetPrinterDriverDirectoryA, win40, sys + "\\spool\\drivers\\WIN40"},
        {GetPrintProcessorDirectoryA, nullptr, sys + "\\spool\\prtprocs\\W32X86"},
        {GetPrintProcessorDirectoryA, win40, sys + "\\spool\\prtprocs\\WIN40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        DWORD needed = 0;
        EXPECT_FALSE(c.get(nullptr, c.environment, 1, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        // The size includes the terminating null, and in the ANSI call one character of these
        // paths is one byte.
        EXPECT_EQ(needed, c.folder.size() + 1);
        std::vector<char> buf(needed);
        ASSERT_TRUE(c.get(nullptr, c.environment, 1, reinterpret_cast<LPBYTE>(buf.data()), needed,
                          &needed));
        EXPECT_EQ(std::string(buf.data()), c.folder);
        DWORD attributes = GetFileAttributesA(c.folder.c_str());
        // INVALID_FILE_ATTRIBUTES has every bit set, so without this check a missing folder would
        // pass the directory test on the next line.
        EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
        // The buffer is already large enough for the valid path, so the environment is the only
        // thing left to refuse. The level 2 call below isolates the level in the same way.
        EXPECT_FALSE(
            c.get(nullptr, ia64, 1, reinterpret_cast<LPBYTE>(buf.data()), needed, &needed));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
        EXPECT_FALSE(c.get(nullptr, c.environment, 2, reinterpret_cast<LPBYTE>(buf.data()), needed,
                           &needed));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    }
    WCHAR wide[MAX_PATH] = {};
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(wide),
                                           sizeof wide, &needed));
    EXPECT_EQ(plat::Utf16ToUtf8(wide), sys + "\\spool\\drivers\\W32X86");
    // The wide call counts bytes, not characters. "\\spool\\drivers\\W32X86" has 6 + 8 + 7 = 21
    // characters, plus one null; a system path of 19 characters would give (19 + 21 + 1) * 2 = 82.
    EXPECT_EQ(needed, (sys.size() + 21 + 1) * sizeof(WCHAR));

    // The 9x family keeps both in its system folder.
    ASSERT_TRUE(plat::SetSetting("version", "98"));
    char folder[MAX_PATH] = {};
    // Read again after the switch, since the system folder may differ between versions; sys still
    // holds the earlier path.
    GetSystemDirectoryA(system, MAX_PATH);
    EXPECT_TRUE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder),
                                           sizeof folder, &needed));
    EXPECT_STREQ(folder, system);
    // Naming "windows 4.0" outright must give the plain system folder too, where the same name led
    // to a WIN40 subfolder before the switch.
    EXPECT_TRUE(GetPrintProcessorDirectoryA(nullptr, win40, 1, reinterpret_cast<LPBYTE>(folder),
                                            sizeof folder, &needed));
    EXPECT_STREQ(folder, system);
    ASSERT_TRUE(plat::SetSetting("version", "xpsp2"));
}

}  // namespace
