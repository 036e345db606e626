// The spooler's data side: printers, packed buffers, printer data in the
// registry, jobs, and a second process seeing the same spooler.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include <linux/capability.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <windows.h>

#include "machine/Root.h"
#include "machine/Spooler.h"
#include "machine/Unicode.h"

namespace {

using plat::Utf16ToUtf8;

// Copies the text into a string of its own, so that EXPECT_EQ compares the characters and not the
// pointers.
std::u16string Str(const WCHAR* text) { return std::u16string(plat::WideView(text)); }

// One monitor, port and driver for every test, on a spooler that holds nothing
// else: the other suites of the program leave theirs.
class Spooler : public testing::Test {
protected:
    // Empties the spooler first and then adds what Add relies on: the ports and the driver that
    // its printers name. AQueueThatCannotBeWrittenIsReportedAsSuch calls this again after it
    // switches to a new root, so whatever the tests expect to find must be set up here and must
    // not be left over from an earlier root.
    void SetUp() override {
        plat::spool::ResetSpooler();
        MONITOR_INFO_2W monitor{const_cast<LPWSTR>(u"Photo Language Monitor"), nullptr,
                                const_cast<LPWSTR>(u"monvale.dll")};
        AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor));
        plat::spool::AddPort(u"USB001", u"USB Monitor", u"Virtual printer port for USB",
                             PORT_TYPE_WRITE | PORT_TYPE_READ);
        plat::spool::AddPort(u"IP_127.0.0.1", u"Standard TCP/IP Port", u"Standard TCP/IP Port",
                             PORT_TYPE_WRITE);
        // A list of names, each closed by a null. The null the compiler adds to the literal is the
        // empty name that ends the list, so a third name must also carry its own \0. In the A form
        // this makes 11 + 12 + 1 = 24 bytes, the count compared in PortsDriversAndMonitors.
        const WCHAR deps[] = u"pivrel.dll\0monvale.dll\0";
        // The environment and the help file are left null. The environment reads back as "Windows
        // NT x86", the help file stays null.
        DRIVER_INFO_3W driver{3,
                              const_cast<LPWSTR>(u"Photo Printer"),
                              nullptr,
                              const_cast<LPWSTR>(u"unidrv.dll"),
                              const_cast<LPWSTR>(u"photo.gpd"),
                              const_cast<LPWSTR>(u"pivrel.dll"),
                              nullptr,
                              const_cast<LPWSTR>(deps),
                              const_cast<LPWSTR>(u"Photo Language Monitor"),
                              const_cast<LPWSTR>(u"RAW")};
        AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver));
    }

    // Adds a printer on USB001 and returns its handle (PRINTER_ALL_ACCESS).
    static HANDLE Add(const std::u16string& name, const WCHAR* port = u"USB001") {
        // Failure is passed on as a null handle and not asserted here, because AddOpenAndErrors
        // calls this with names and ports that must be refused and then reads GetLastError. The
        // pointers in the record are borrowed from the arguments, which outlive the call.
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<LPWSTR>(name.c_str());
        info.pPortName = const_cast<LPWSTR>(port);
        info.pDriverName = const_cast<LPWSTR>(u"Photo Printer");
        info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
        info.pComment = const_cast<LPWSTR>(u"Studio");
        info.pLocation = const_cast<LPWSTR>(u"Room 2");
        info.Attributes = PRINTER_ATTRIBUTE_QUEUED;
        return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    }

    // Deleting the printer does not close the handle, so both calls are needed, in this order: a
    // closed handle could no longer name the printer to delete.
    static void Remove(HANDLE h) {
        EXPECT_TRUE(DeletePrinter(h));
        EXPECT_TRUE(ClosePrinter(h));
    }

    // Asks for the size with no buffer, which must fail and set the needed byte count, then reads
    // into a buffer of exactly that size. The record stands at the start and its string pointers
    // point into the same buffer, so the vector must outlive any use of the record. Returning it
    // keeps those pointers valid, but a copy of the vector would still point into the first one.
    static std::vector<BYTE> Get(HANDLE h, DWORD level) {
        DWORD needed = 0;
        EXPECT_FALSE(GetPrinterW(h, level, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        std::vector<BYTE> buf(needed);
        EXPECT_TRUE(GetPrinterW(h, level, buf.data(), needed, &needed));
        return buf;
    }
};

// Every string of a packed buffer lies after the records and inside the buffer.
template <class Ch>
void ExpectInStringArea(const Ch* s, const std::vector<BYTE>& buf, size_t recordBytes) {
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_NE(s, nullptr);
    auto p = reinterpret_cast<const BYTE*>(s);
    // recordBytes covers the whole run of records, so callers pass count times record size.
    // Comparing as byte pointers lets the same check serve char and WCHAR strings.
    EXPECT_GE(p, buf.data() + recordBytes);
    EXPECT_LT(p, buf.data() + buf.size());
}

// Follows one printer from adding to deletion, with the refusals on the way. The handle from Add
// has full access and stays open until Remove, while handles opened by name come and go beside it.
TEST_F(Spooler, AddOpenAndErrors) {
    HANDLE h = Add(u"Alpha");
    ASSERT_NE(h, nullptr);
    // Differs from the existing printer in case alone and still counts as a duplicate.
    EXPECT_EQ(Add(u"alpha"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_ALREADY_EXISTS));
    EXPECT_EQ(Add(u"Beta", u"LPT9:"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
    // The comma is what makes this name invalid; spaces are accepted, as "Enum A" shows in the
    // next test.
    EXPECT_EQ(Add(u"Bad,Name"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    // Filled by hand because Add always names the driver that exists.
    PRINTER_INFO_2W noDriver{};
    noDriver.pPrinterName = const_cast<LPWSTR>(u"Gamma");
    noDriver.pPortName = const_cast<LPWSTR>(u"USB001");
    noDriver.pDriverName = const_cast<LPWSTR>(u"No Such Driver");
    noDriver.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&noDriver)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
    // The record still names a missing driver, so getting ERROR_INVALID_LEVEL shows that the level
    // is judged before the contents.
    EXPECT_EQ(AddPrinterW(nullptr, 1, reinterpret_cast<LPBYTE>(&noDriver)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));

    // Names match without regard to case; the A form converts through the ANSI page.
    HANDLE opened = nullptr;
    // With no defaults given, the handle is opened for use only. That is enough for the reads
    // below, but not for the change tried after them.
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"ALPHA"), &opened, nullptr));
    auto info2 = Get(opened, 2);
    auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(info2.data());
    // The name comes back as it was added, not as it was spelled when opening.
    EXPECT_EQ(Str(p2->pPrinterName), u"Alpha");
    EXPECT_EQ(Str(p2->pPortName), u"USB001");
    EXPECT_EQ(Str(p2->pDriverName), u"Photo Printer");
    EXPECT_EQ(Str(p2->pComment), u"Studio");
    // Add leaves the data type unset, and it reads back as RAW.
    EXPECT_EQ(Str(p2->pDatatype), u"RAW");
    EXPECT_EQ(p2->pServerName, nullptr);
    EXPECT_EQ(p2->pDevMode, nullptr);
    // Add asked for QUEUED alone; the spooler puts in the LOCAL bit itself.
    EXPECT_EQ(p2->Attributes,
              static_cast<DWORD>(PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_LOCAL));
    EXPECT_EQ(p2->Status, 0u);
    EXPECT_EQ(p2->cJobs, 0u);
    // A handle opened for use only may not change the printer.
    EXPECT_FALSE(SetPrinterW(opened, 0, nullptr, PRINTER_CONTROL_PAUSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(ClosePrinter(opened));
    // The first close ended the handle, so a second one is refused as a bad handle and does not
    // pass silently.
    EXPECT_FALSE(ClosePrinter(opened));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    char ansiName[] = "alpha";
    HANDLE ansi = nullptr;
    ASSERT_TRUE(OpenPrinterA(ansiName, &ansi, nullptr));
    DWORD needed = 0;
    // Called for the size alone, so its result is not looked at. The real check is the second
    // call, with a buffer of that size.
    GetPrinterA(ansi, 4, nullptr, 0, &needed);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(GetPrinterA(ansi, 4, buf.data(), needed, &needed));
    EXPECT_STREQ(reinterpret_cast<PRINTER_INFO_4A*>(buf.data())->pPrinterName, "Alpha");
    EXPECT_TRUE(ClosePrinter(ansi));

    char missing[] = "Nobody";
    EXPECT_FALSE(OpenPrinterA(missing, &ansi, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));

    // Deleted: the key goes, other handles answer ERROR_PRINTER_DELETED.
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Alpha"), &opened, nullptr));
    // Deletes the printer while a second handle to it is open, which sets up the checks on that
    // handle.
    Remove(h);
    EXPECT_FALSE(GetPrinterW(opened, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DELETED));
    // A handle whose printer is gone can still be closed, and has to be.
    EXPECT_TRUE(ClosePrinter(opened));
    HKEY key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"System\\CurrentControlSet\\Control\\Print\\Printers\\Alpha", 0,
                            KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

// Checks how the caller's buffer is laid out at levels 1, 2 and 4: fixed-size records from the
// front, strings from the back. B is added before A, so the expected order A, B can only come from
// sorting by name.
TEST_F(Spooler, EnumPrintersPacksRecordsThenStringsAtTheEnd) {
    HANDLE b = Add(u"Enum B");
    HANDLE a = Add(u"Enum A");
    ASSERT_TRUE(a && b);
    // The record size differs by level, and both the stride between records and the start of the
    // string area follow from it.
    struct Case {
        DWORD level;
        size_t recordSize;
    } cases[] = {
        {1, sizeof(PRINTER_INFO_1W)}, {2, sizeof(PRINTER_INFO_2W)}, {4, sizeof(PRINTER_INFO_4W)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // returned starts at 7, a count that cannot be right, so that the check for 0 shows the
        // failing call does write it.
        DWORD needed = 0, returned = 7;
        ASSERT_FALSE(
            EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, c.level, nullptr, 0, &needed, &returned));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(returned, 0u);
        // Strictly greater, since the two printer names need room beyond the two records.
        ASSERT_GT(needed, 2 * c.recordSize);
        // One byte short still fails with the same size needed.
        std::vector<BYTE> buf(needed + 1, 0xCD);
        DWORD again = 0;
        // The vector is one byte larger than needed, but the call is told needed - 1. The size
        // given is what must count, not the size of the vector behind it.
        EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, c.level, buf.data(), needed - 1,
                                   &again, &returned));
        EXPECT_EQ(again, needed);
        // Cut to the exact size, so that buf.size() below marks the end the spooler was given.
        buf.resize(needed);
        ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, c.level, buf.data(), needed, &again,
                                  &returned));
        EXPECT_EQ(again, needed);
        ASSERT_EQ(returned, 2u);
        // Strings fill the buffer from its end: the first placed ends exactly there.
        const WCHAR* names[2];
        // Steps through the records by the size for this level and picks the name through the
        // matching type, because the name does not sit at the same place in the three records.
        for (int i = 0; i < 2; ++i) {
            const BYTE* rec = buf.data() + i * c.recordSize;
            const WCHAR* name = c.level == 1 ? reinterpret_cast<const PRINTER_INFO_1W*>(rec)->pName
                                : c.level == 2
                                    ? reinterpret_cast<const PRINTER_INFO_2W*>(rec)->pPrinterName
                                    : reinterpret_cast<const PRINTER_INFO_4W*>(rec)->pPrinterName;
            ExpectInStringArea(name, buf, 2 * c.recordSize);
            names[i] = name;
        }
        EXPECT_EQ(Str(names[0]), u"Enum A");
        EXPECT_EQ(Str(names[1]), u"Enum B");
        if (c.level == 4) {
            // Checked at level 4 alone, where the name is the one string of a record.
            // sizeof(u"Enum A") is 7 characters of 2 bytes with the terminator, so the first name
            // must start 14 bytes before the end of the buffer.
            EXPECT_EQ(reinterpret_cast<const BYTE*>(names[0]) + sizeof(u"Enum A"),
                      buf.data() + buf.size());
        }
        if (c.level == 1) {
            auto* p1 = reinterpret_cast<const PRINTER_INFO_1W*>(buf.data());
            // The level 1 description joins name, driver and location with commas. The comment,
            // "Studio", is not part of it.
            EXPECT_EQ(Str(p1->pDescription), u"Enum A,Photo Printer,Room 2");
            EXPECT_EQ(p1->Flags, static_cast<DWORD>(PRINTER_ENUM_ICON8));
        }
    }
    // The A form: byte-sized strings, its own size.
    DWORD neededA = 0, returned = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &neededA, &returned);
    // Worked out exactly: two records plus 7 bytes for each name with its terminator. Padding
    // between the strings, or a size taken from the wide form, would break the sum.
    EXPECT_EQ(neededA, 2 * sizeof(PRINTER_INFO_4A) + sizeof("Enum A") + sizeof("Enum B"));
    DWORD needed = 0;
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 3, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    Remove(a);
    Remove(b);
    // With no printers the sizing call itself succeeds: nothing is needed, so an empty buffer is
    // large enough. Code that expects the first call to fail must allow for this case.
    EXPECT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned));
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(returned, 0u);
}

// Reads back what SetUp registered, through the W form for ports and monitors and the A form for
// drivers. buf is refilled for each list, so a record pointer from one list must not be used once
// the next has been read.
TEST_F(Spooler, PortsDriversAndMonitors) {
    DWORD needed = 0, returned = 0;
    EnumPortsW(nullptr, 2, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(EnumPortsW(nullptr, 2, buf.data(), needed, &needed, &returned));
    ASSERT_EQ(returned, 2u);
    auto* ports = reinterpret_cast<PORT_INFO_2W*>(buf.data());
    // The list is ordered by name, so the port added second comes first.
    EXPECT_EQ(Str(ports[0].pPortName), u"IP_127.0.0.1");
    EXPECT_EQ(Str(ports[0].pMonitorName), u"Standard TCP/IP Port");
    EXPECT_EQ(Str(ports[1].pPortName), u"USB001");
    EXPECT_EQ(ports[1].fPortType, static_cast<DWORD>(PORT_TYPE_WRITE | PORT_TYPE_READ));
    // AddPort hands its error back as the return value and not through GetLastError. The name
    // matches the existing port without regard to case.
    EXPECT_EQ(plat::spool::AddPort(u"usb001", u"Other", u"", 0),
              static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    EnumPrinterDriversA(nullptr, nullptr, 3, nullptr, 0, &needed, &returned);
    buf.assign(needed, 0);
    ASSERT_TRUE(EnumPrinterDriversA(nullptr, nullptr, 3, buf.data(), needed, &needed, &returned));
    ASSERT_EQ(returned, 1u);
    auto* driver = reinterpret_cast<DRIVER_INFO_3A*>(buf.data());
    EXPECT_STREQ(driver->pName, "Photo Printer");
    // SetUp gave no environment; this is the one the spooler filled in.
    EXPECT_STREQ(driver->pEnvironment, "Windows NT x86");
    EXPECT_STREQ(driver->pConfigFile, "pivrel.dll");
    EXPECT_STREQ(driver->pMonitorName, "Photo Language Monitor");
    EXPECT_EQ(driver->pHelpFile, nullptr);
    ASSERT_NE(driver->pDependentFiles, nullptr);
    // Compared as 24 raw bytes, because a string comparison would stop at the null after the first
    // name and miss both the second name and the closing empty one.
    EXPECT_EQ(std::memcmp(driver->pDependentFiles, "pivrel.dll\0monvale.dll\0", 24), 0);
    // An environment the spooler does not know is an error, not an empty list.
    char env[] = "Windows 4.0";
    EXPECT_FALSE(EnumPrinterDriversA(nullptr, env, 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));

    // Only monitors added with a library are listed (not the ports' holders).
    EnumMonitorsW(nullptr, 2, nullptr, 0, &needed, &returned);
    buf.assign(needed, 0);
    ASSERT_TRUE(EnumMonitorsW(nullptr, 2, buf.data(), needed, &needed, &returned));
    ASSERT_EQ(returned, 1u);
    auto* monitor = reinterpret_cast<MONITOR_INFO_2W*>(buf.data());
    EXPECT_EQ(Str(monitor->pName), u"Photo Language Monitor");
    EXPECT_EQ(Str(monitor->pDLLName), u"monvale.dll");
    // Another case and another library, but the same monitor: the name alone decides that it is
    // already installed.
    MONITOR_INFO_2A again{const_cast<LPSTR>("photo language monitor"), nullptr,
                          const_cast<LPSTR>("x.dll")};
    EXPECT_FALSE(AddMonitorA(nullptr, 2, reinterpret_cast<LPBYTE>(&again)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_MONITOR_ALREADY_INSTALLED));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"System\\CurrentControlSet\\Control\\Print\\Monitors\\Photo Language "
                            u"Monitor",
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
    WCHAR library[64];
    // The registry call counts in bytes, so this is 128 for the 64 characters.
    DWORD size = sizeof(library);
    EXPECT_EQ(RegQueryValueExW(key, u"Driver", nullptr, nullptr, reinterpret_cast<LPBYTE>(library),
                               &size),
              ERROR_SUCCESS);
    EXPECT_EQ(Str(library), u"monvale.dll");
    RegCloseKey(key);
}

// Writes values of three types, reads them back through both the A and W forms and then straight
// from the registry, so that a change in where or how they are stored is noticed.
TEST_F(Spooler, PrinterDataRoundTripsInTheRegistry) {
    HANDLE h = Add(u"Data");
    ASSERT_NE(h, nullptr);
    // 8-bit text with its terminator, kept byte for byte as REG_BINARY.
    BYTE text[] = "Caf\xE9 \xA9 2004";
    // Four different bytes, so that a swapped or shortened value would not compare equal.
    DWORD dword = 0x01020304;
    char binaryName[] = "Banner", szName[] = "Model", dwordName[] = "Copies";
    ASSERT_EQ(SetPrinterDataA(h, binaryName, REG_BINARY, text, sizeof(text)), ERROR_SUCCESS);
    // Seven characters and a terminator, 16 bytes in the wide form. The A form below must report 8
    // for the same value.
    ASSERT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"Model"), REG_SZ,
                              reinterpret_cast<LPBYTE>(const_cast<WCHAR*>(u"P-400 \u00e9")),
                              sizeof(u"P-400 \u00e9")),
              ERROR_SUCCESS);
    ASSERT_EQ(SetPrinterDataA(h, dwordName, REG_DWORD, reinterpret_cast<LPBYTE>(&dword), 4),
              ERROR_SUCCESS);

    DWORD type = 0, needed = 0;
    BYTE small[4];
    // The 12 bytes of text do not fit into 4. The call fails but still reports the full size, so a
    // caller can allocate and try again.
    EXPECT_EQ(GetPrinterDataA(h, binaryName, &type, small, sizeof(small), &needed),
              static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(needed, sizeof(text));
    BYTE back[64] = {};
    ASSERT_EQ(GetPrinterDataA(h, binaryName, &type, back, sizeof(back), &needed), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(needed, sizeof(text));
    EXPECT_EQ(std::memcmp(back, text, sizeof(text)), 0);
    // REG_SZ reads back converted in the A form (Windows-1252 e-acute).
    ASSERT_EQ(GetPrinterDataA(h, szName, &type, back, sizeof(back), &needed), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(needed, 8u);
    EXPECT_STREQ(reinterpret_cast<char*>(back), "P-400 \xE9");
    DWORD got = 0;
    // The Ex form names the key explicitly and finds the value that the plain form wrote, so both
    // use the same key.
    ASSERT_EQ(GetPrinterDataExW(h, u"PrinterDriverData", u"Copies", &type,
                                reinterpret_cast<LPBYTE>(&got), 4, &needed),
              ERROR_SUCCESS);
    // type was reused by the reads before this one; the value itself is compared with what was
    // written.
    EXPECT_EQ(got, dword);
    char none[] = "Nothing";
    EXPECT_EQ(GetPrinterDataA(h, none, &type, back, sizeof(back), &needed),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // Where Windows keeps it: the printer's PrinterDriverData key.
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                            "System\\CurrentControlSet\\Control\\Print\\Printers\\Data\\"
                            "PrinterDriverData",
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD size = sizeof(back);
    ASSERT_EQ(RegQueryValueExA(key, "Banner", nullptr, &type, back, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, sizeof(text));
    EXPECT_EQ(std::memcmp(back, text, sizeof(text)), 0);
    RegCloseKey(key);

    // The Ex forms name keys relative to the printer's key.
    DWORD one = 1;
    // The key DsSpooler does not have to exist beforehand: writing a value under it makes it, as
    // the open below shows.
    ASSERT_EQ(SetPrinterDataExW(h, u"DsSpooler", u"printBinNames", REG_DWORD,
                                reinterpret_cast<LPBYTE>(&one), 4),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"System\\CurrentControlSet\\Control\\Print\\Printers\\Data\\DsSpooler",
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);

    // Enumeration: sizing call, too small, then each value in order set.
    DWORD nameBytes = 0, dataBytes = 0;
    // With no buffers the call answers the largest name and the largest data, which may belong to
    // different values. Here the name size is 14 bytes from "Banner", though its data is 12 bytes,
    // and the data size is 16 from "Model", whose name takes only 12.
    ASSERT_EQ(EnumPrinterDataW(h, 0, nullptr, 0, &nameBytes, nullptr, nullptr, 0, &dataBytes),
              ERROR_SUCCESS);
    EXPECT_EQ(nameBytes, sizeof(u"Banner"));
    EXPECT_EQ(dataBytes, sizeof(u"P-400 \u00e9"));
    WCHAR name[32];
    // Index 1 is "Model". Its name needs 12 bytes and is given 4, so the call fails and reports
    // the 12.
    EXPECT_EQ(EnumPrinterDataW(h, 1, name, 4, &nameBytes, &type, back, sizeof(back), &dataBytes),
              static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(nameBytes, sizeof(u"Model"));
    std::vector<std::u16string> names;
    // Has no count to go by: it asks for index after index until ERROR_NO_MORE_ITEMS. Another
    // error ends the test through the ASSERT, so the loop cannot run on. Name sizes are in bytes
    // here too.
    for (DWORD i = 0;; ++i) {
        DWORD rc = EnumPrinterDataW(h, i, name, sizeof(name), &nameBytes, &type, back, sizeof(back),
                                    &dataBytes);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        names.push_back(Str(name));
    }
    // printBinNames is absent, since it was written under DsSpooler and the enumeration covers
    // PrinterDriverData.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Banner", u"Model", u"Copies"}));

    ASSERT_EQ(DeletePrinterDataA(h, dwordName), ERROR_SUCCESS);
    EXPECT_EQ(DeletePrinterDataA(h, dwordName), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Writing needs administrator access.
    HANDLE user = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Data"), &user, nullptr));
    // The refusal comes as the return value, and the read after it shows that the same handle may
    // still fetch the data.
    EXPECT_EQ(SetPrinterDataA(user, binaryName, REG_BINARY, text, 1),
              static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetPrinterDataA(user, binaryName, &type, back, sizeof(back), &needed), ERROR_SUCCESS);
    ClosePrinter(user);
    Remove(h);
}

// Covers the three ways of changing a printer used here: commands at level 0, the whole record at
// level 2 and the attributes alone at level 4.
TEST_F(Spooler, SetPrinterStatusAndSettings) {
    HANDLE h = Add(u"Status");
    ASSERT_NE(h, nullptr);
    // The steps run in order on one printer, so an expected status depends on the steps before it.
    // Pausing adds its bit to what is there: after PAPER_OUT and ERROR were set, it gives all
    // three. SET_STATUS replaces the whole value, so writing 0 at the end clears the pause as
    // well.
    struct Step {
        DWORD command;
        DWORD status;  // what SET_STATUS writes
        DWORD expected;
    } steps[] = {
        {PRINTER_CONTROL_PAUSE, 0, PRINTER_STATUS_PAUSED},
        {PRINTER_CONTROL_RESUME, 0, 0},
        {PRINTER_CONTROL_SET_STATUS, PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_ERROR,
         PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_ERROR},
        {PRINTER_CONTROL_PAUSE, 0,
         PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_ERROR | PRINTER_STATUS_PAUSED},
        {PRINTER_CONTROL_SET_STATUS, 0, 0},
    };
    for (const auto& s : steps) {
        DWORD status = s.status;
        // The pointer is passed for the other commands too, where its value does not count: the
        // second pause hands over 0 and PAPER_OUT stays.
        ASSERT_TRUE(SetPrinterW(h, 0, reinterpret_cast<LPBYTE>(&status), s.command));
        auto buf = Get(h, 2);
        EXPECT_EQ(reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->Status, s.expected);
    }
    // At level 0 the command is the whole request, so 0 is refused like an unknown number.
    EXPECT_FALSE(SetPrinterW(h, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_COMMAND));
    EXPECT_FALSE(SetPrinterW(h, 0, nullptr, 99));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_COMMAND));

    // Level 2 changes the settings (here the port), level 4 the attributes.
    auto buf = Get(h, 2);
    // The record just read is edited in place and handed back, so settings that are not touched
    // keep their values. The replaced pointers may point outside the buffer.
    auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
    p2->pPortName = const_cast<LPWSTR>(u"IP_127.0.0.1");
    p2->pComment = const_cast<LPWSTR>(u"Moved");
    ASSERT_TRUE(SetPrinterW(h, 2, buf.data(), 0));
    p2->pPortName = const_cast<LPWSTR>(u"COM9");
    EXPECT_FALSE(SetPrinterW(h, 2, buf.data(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
    // The names are null and are left alone at this level. LOCAL is not passed in, yet it is still
    // set when the attributes are read back.
    PRINTER_INFO_4A p4{nullptr, nullptr, PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_ENABLE_BIDI};
    ASSERT_TRUE(SetPrinterA(h, 4, reinterpret_cast<LPBYTE>(&p4), 0));
    // The new buffer replaces the old one, so p2 has to be taken again: it pointed into storage
    // that is now gone.
    buf = Get(h, 2);
    p2 = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
    EXPECT_EQ(Str(p2->pPortName), u"IP_127.0.0.1");
    EXPECT_EQ(Str(p2->pComment), u"Moved");
    EXPECT_EQ(p2->Attributes,
              static_cast<DWORD>(PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_ENABLE_BIDI |
                                 PRINTER_ATTRIBUTE_LOCAL));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"System\\CurrentControlSet\\Control\\Print\\Printers\\Status", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    WCHAR port[32];
    DWORD size = sizeof(port);
    EXPECT_EQ(
        RegQueryValueExW(key, u"Port", nullptr, nullptr, reinterpret_cast<LPBYTE>(port), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(Str(port), u"IP_127.0.0.1");
    RegCloseKey(key);
    Remove(h);
}

// Reads up to 100 jobs from the head of the queue. Unlike Get, it does not expect the sizing call
// to fail, because an empty queue needs 0 bytes and succeeds at once. The records point into the
// returned buffer, which has to be kept while they are used.
std::vector<BYTE> Jobs(HANDLE h, DWORD level, DWORD* count) {
    DWORD needed = 0;
    EnumJobsW(h, 0, 100, level, nullptr, 0, &needed, count);
    std::vector<BYTE> buf(needed);
    EXPECT_TRUE(EnumJobsW(h, 0, 100, level, buf.data(), needed, &needed, count));
    return buf;
}

// Binary mode and iterators over the raw stream keep nulls and line ends as they are. A file that
// cannot be opened gives an empty string, which then fails the caller's comparison.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Takes three jobs through the queue: one written through the handle, one added directly and one
// aborted. Later blocks depend on the state that earlier ones leave, such as the order of the
// queue and the status of the second job.
TEST_F(Spooler, JobLifecycleAndControls) {
    HANDLE h = Add(u"Jobs");
    ASSERT_NE(h, nullptr);
    DWORD written = 0;
    // Writing and ending a document both need a StartDocPrinter before them on the same handle.
    EXPECT_FALSE(WritePrinter(h, const_cast<char*>("x"), 1, &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
    EXPECT_FALSE(EndDocPrinter(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));

    DOC_INFO_1A doc{const_cast<LPSTR>("Photo 1"), nullptr, const_cast<LPSTR>("RAW")};
    DWORD first = StartDocPrinterA(h, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(first, 0u);
    // A handle carries one open document at a time; the second start is refused and the first goes
    // on undisturbed, as the writes below show.
    EXPECT_EQ(StartDocPrinterA(h, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
    ASSERT_TRUE(StartPagePrinter(h));
    // The escape character counts as one, which makes 9 bytes. With the 4 of "DATA" the job comes
    // to 13, the Size expected further down.
    ASSERT_TRUE(WritePrinter(h, const_cast<char*>("\x1b%-12345X"), 9, &written));
    EXPECT_EQ(written, 9u);
    ASSERT_TRUE(WritePrinter(h, const_cast<char*>("DATA"), 4, &written));
    ASSERT_TRUE(EndPagePrinter(h));

    DWORD needed = 0;
    std::vector<BYTE> one(512);
    ASSERT_TRUE(GetJobW(h, first, 1, one.data(), static_cast<DWORD>(one.size()), &needed));
    auto* j1 = reinterpret_cast<JOB_INFO_1W*>(one.data());
    // Masked, so that the check holds whatever other bits are set while the document is open.
    EXPECT_EQ(j1->Status & JOB_STATUS_SPOOLING, static_cast<DWORD>(JOB_STATUS_SPOOLING));
    ASSERT_TRUE(EndDocPrinter(h));
    EXPECT_EQ(plat::spool::JobDataPath(first).substr(0, 1), "/");
    // The file is read after EndDocPrinter and holds both writes joined in order. Starting and
    // ending the page leaves no bytes in it.
    EXPECT_EQ(ReadFileBytes(plat::spool::JobDataPath(first)), "\x1b%-12345XDATA");

    // A second job from the runner's side, and a third aborted while written.
    DWORD second = 0;
    // The empty data type is stored as RAW, which is checked on jobs[1] below.
    ASSERT_EQ(plat::spool::AddJob(u"Jobs", u"Photo 2", u"", "abc", 3, &second), ERROR_SUCCESS);
    DOC_INFO_1W doc3{const_cast<LPWSTR>(u"Gone"), nullptr, nullptr};
    DWORD third = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc3));
    ASSERT_NE(third, 0u);
    // Aborting takes the third job out of the queue, hence the count of 2 after it.
    ASSERT_TRUE(AbortPrinter(h));

    DWORD count = 0;
    auto buf = Jobs(h, 2, &count);
    ASSERT_EQ(count, 2u);
    auto* jobs = reinterpret_cast<JOB_INFO_2W*>(buf.data());
    EXPECT_EQ(jobs[0].JobId, first);
    EXPECT_EQ(Str(jobs[0].pDocument), u"Photo 1");
    EXPECT_EQ(Str(jobs[0].pPrinterName), u"Jobs");
    EXPECT_EQ(Str(jobs[0].pDriverName), u"Photo Printer");
    EXPECT_EQ(jobs[0].Size, 13u);
    // One page, from the single StartPagePrinter and EndPagePrinter pair.
    EXPECT_EQ(jobs[0].TotalPages, 1u);
    EXPECT_EQ(jobs[0].Status, 0u);
    // Positions count from 1, not from 0.
    EXPECT_EQ(jobs[0].Position, 1u);
    EXPECT_EQ(jobs[1].JobId, second);
    EXPECT_EQ(Str(jobs[1].pDatatype), u"RAW");
    EXPECT_EQ(jobs[1].Position, 2u);
    EXPECT_GE(jobs[1].Submitted.wYear, 2000);
    ExpectInStringArea(jobs[1].pDocument, buf, 2 * sizeof(JOB_INFO_2W));

    // Fetches the current status of one job on every call, through the A form. The status is
    // copied out of the record before the buffer goes away.
    auto status = [&](DWORD id) {
        std::vector<BYTE> b(1024);
        DWORD n = 0;
        EXPECT_TRUE(GetJobA(h, id, 1, b.data(), static_cast<DWORD>(b.size()), &n));
        return reinterpret_cast<JOB_INFO_1A*>(b.data())->Status;
    };
    // Run in order on the second job, and the whole status is compared. So RESUME must clear the
    // pause, and RESTART must replace PRINTED and not add to it.
    struct Control {
        DWORD command;
        DWORD expected;
    } controls[] = {{JOB_CONTROL_PAUSE, JOB_STATUS_PAUSED},
                    {JOB_CONTROL_RESUME, 0},
                    {JOB_CONTROL_LAST_PAGE_EJECTED, JOB_STATUS_PRINTED},
                    {JOB_CONTROL_RESTART, JOB_STATUS_RESTART}};
    for (const auto& c : controls) {
        ASSERT_TRUE(SetJobW(h, second, 0, nullptr, c.command));
        EXPECT_EQ(status(second), c.expected) << c.command;
    }
    EXPECT_FALSE(SetJobW(h, second, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // Level 1: status bits and text from the record, and the queue position.
    JOB_INFO_1W set{};
    set.Status = JOB_STATUS_PRINTING;
    set.pStatus = const_cast<LPWSTR>(u"Printing page 1");
    // Moves the second job to the head of the queue, which is why it is j[0] below and the first
    // job has become j[1].
    set.Position = 1;
    ASSERT_TRUE(SetJobW(h, second, 1, reinterpret_cast<LPBYTE>(&set), 0));
    buf = Jobs(h, 1, &count);
    auto* j = reinterpret_cast<JOB_INFO_1W*>(buf.data());
    EXPECT_EQ(j[0].JobId, second);
    EXPECT_EQ(j[0].Status, static_cast<DWORD>(JOB_STATUS_PRINTING));
    EXPECT_EQ(Str(j[0].pStatus), u"Printing page 1");
    EXPECT_EQ(j[1].JobId, first);
    EXPECT_EQ(j[1].pStatus, nullptr);

    // Deleting a printing job marks it; an idle one goes at once, data file too.
    ASSERT_TRUE(SetJobW(h, second, 0, nullptr, JOB_CONTROL_DELETE));
    EXPECT_EQ(status(second), static_cast<DWORD>(JOB_STATUS_PRINTING | JOB_STATUS_DELETING));
    // The path is fetched while the job still exists; it is needed once the job is gone.
    std::string firstData = plat::spool::JobDataPath(first);
    ASSERT_TRUE(SetJobW(h, first, 0, nullptr, JOB_CONTROL_CANCEL));
    EXPECT_FALSE(std::filesystem::exists(firstData));
    // The id of a removed job is answered as an invalid parameter, the same as an id that was
    // never given out.
    EXPECT_FALSE(GetJobW(h, first, 1, one.data(), static_cast<DWORD>(one.size()), &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // Purge empties the queue; the printer shows no jobs.
    ASSERT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PURGE));
    Jobs(h, 1, &count);
    EXPECT_EQ(count, 0u);
    Remove(h);
}

// The reset leaves the spooler of a fresh root: no printer and its jobs, no
// driver, port or monitor.
TEST_F(Spooler, AResetEmptiesTheSpooler) {
    // The printer is closed but not deleted, so that the reset has a printer and a queued job to
    // clear away.
    HANDLE h = Add(u"Alpha");
    ASSERT_NE(h, nullptr);
    ClosePrinter(h);
    DWORD job = 0;
    ASSERT_EQ(plat::spool::AddJob(u"Alpha", u"doc", u"RAW", "data", 4, &job), ERROR_SUCCESS);

    plat::spool::ResetSpooler();
    // Runs the usual two calls for whichever list it is given and returns the number of entries.
    // The extra byte keeps the buffer pointer from being null when nothing is needed, while the
    // size passed on is still the true one.
    auto count = [](auto enumerate) {
        DWORD needed = 0, returned = 0;
        enumerate(nullptr, 0, &needed, &returned);
        std::vector<BYTE> buf(needed + 1);
        EXPECT_TRUE(enumerate(buf.data(), needed, &needed, &returned));
        return returned;
    };
    EXPECT_EQ(count([](LPBYTE b, DWORD n, LPDWORD needed, LPDWORD got) {
                  return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, b, n, needed, got);
              }),
              0u);
    EXPECT_EQ(count([](LPBYTE b, DWORD n, LPDWORD needed, LPDWORD got) {
                  return EnumPrinterDriversW(nullptr, nullptr, 1, b, n, needed, got);
              }),
              0u);
    EXPECT_EQ(count([](LPBYTE b, DWORD n, LPDWORD needed, LPDWORD got) {
                  return EnumPortsW(nullptr, 1, b, n, needed, got);
              }),
              0u);
    EXPECT_EQ(count([](LPBYTE b, DWORD n, LPDWORD needed, LPDWORD got) {
                  return EnumMonitorsW(nullptr, 1, b, n, needed, got);
              }),
              0u);
    plat::spool::JobRecord record;
    // The job went with its printer: its id is no longer known.
    EXPECT_EQ(plat::spool::GetJobRecord(job, &record), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Alpha"), &h, nullptr));
}

// First calls made with a made-up handle, then settings outside their range on a real printer and
// job.
TEST_F(Spooler, StaleAndBadHandlesAreRefused) {
    HANDLE bogus = reinterpret_cast<HANDLE>(0x1234);
    DWORD needed = 0, count = 0, written = 0, type = 0;
    BYTE buf[16];
    char name[] = "x";
    // The lambdas refer to the locals above, so the table must not outlive this test. The name is
    // printed on failure to tell which call it was.
    struct Call {
        const char* what;
        std::function<BOOL()> call;
    } calls[] = {
        {"GetPrinter", [&] { return GetPrinterW(bogus, 2, buf, sizeof buf, &needed); }},
        {"SetPrinter", [&] { return SetPrinterW(bogus, 0, nullptr, PRINTER_CONTROL_PAUSE); }},
        {"EnumJobs", [&] { return EnumJobsW(bogus, 0, 1, 1, buf, sizeof buf, &needed, &count); }},
        {"SetJob", [&] { return SetJobW(bogus, 1, 0, nullptr, JOB_CONTROL_PAUSE); }},
        {"WritePrinter", [&] { return WritePrinter(bogus, buf, 1, &written); }},
        {"EndDocPrinter", [&] { return EndDocPrinter(bogus); }},
        {"DeletePrinter", [&] { return DeletePrinter(bogus); }},
        {"ClosePrinter", [&] { return ClosePrinter(bogus); }},
    };
    for (const auto& c : calls) {
        // Cleared before each call, since the error of the call before is the same one and would
        // otherwise hide a call that sets none.
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << c.what;
    }
    // Kept out of the table because the printer data functions return their error and do not set
    // it as the last error.
    EXPECT_EQ(GetPrinterDataA(bogus, name, &type, buf, sizeof buf, &needed),
              static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // Out-of-range job settings are refused and change nothing.
    HANDLE h = Add(u"Strict");
    ASSERT_NE(h, nullptr);
    DWORD id = 0;
    // A job may be added with no data at all: a null pointer with length 0 is accepted.
    ASSERT_EQ(plat::spool::AddJob(u"Strict", u"Doc", u"RAW", nullptr, 0, &id), ERROR_SUCCESS);
    JOB_INFO_1W set{};
    // The first value beyond the range. The level 1 call in JobLifecycleAndControls left the
    // priority at 0 and was accepted.
    set.Priority = MAX_PRIORITY + 1;
    EXPECT_FALSE(SetJobW(h, id, 1, reinterpret_cast<LPBYTE>(&set), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SetJobW(h, id, 0, nullptr, 42));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // An id that no job of this printer has, with a command that would be valid.
    EXPECT_FALSE(SetJobW(h, id + 1000, 0, nullptr, JOB_CONTROL_PAUSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The buffer is just 16 bytes, yet the level is what gets reported: it is checked before the
    // size.
    EXPECT_FALSE(GetJobW(h, id, 3, buf, sizeof buf, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    Remove(h);
}

// A registry that cannot be read is reported as what it is, never as a printer that
// does not exist: the caller's message then names the real cause.
TEST_F(Spooler, ADamagedRegistryIsReportedAsSuch) {
    // Added while the root is still sound, so that the calls below have a handle that was good
    // when it was opened.
    HANDLE h = Add(u"Kept");
    ASSERT_NE(h, nullptr);
    // The path of the sound root is kept so that it can be put back. The damaged one lies inside
    // it, as a folder of its own.
    const std::string home = plat::RootPath(), damaged = home + "/damaged-root";
    std::filesystem::create_directories(damaged);
    // The file is written and closed within this statement, before the root is switched, so the
    // spooler meets it already filled with bytes that are no registry.
    std::ofstream(damaged + "/registry.db", std::ios::binary) << std::string(8192, 'x');
    setenv("PLATFORM_ROOT", damaged.c_str(), 1);
    plat::ResetRootCache();

    HANDLE opened = nullptr;
    BYTE buf[512];
    DWORD needed = 0, count = 0, id = 0;
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"doc"), nullptr, nullptr};
    // The calls show failure in different ways: a null handle, FALSE, a job id of 0 or a returned
    // code. Each entry turns its own into a bool so that one loop can check them all.
    struct Call {
        const char* what;
        std::function<bool()> fails;
    } calls[] = {
        {"OpenPrinter",
         [&] { return !OpenPrinterW(const_cast<LPWSTR>(u"Kept"), &opened, nullptr); }},
        {"AddPrinter", [&] { return Add(u"Other") == nullptr; }},
        {"GetPrinter", [&] { return !GetPrinterW(h, 2, buf, sizeof buf, &needed); }},
        {"EnumPrinters",
         [&] {
             return !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buf, sizeof buf, &needed,
                                   &count);
         }},
        {"StartDocPrinter",
         [&] { return StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)) == 0; }},
        {"AddJob",
         [&] {
             // AddJob returns its error, so it is stored as the last error for the shared check in
             // the loop.
             SetLastError(plat::spool::AddJob(u"Kept", u"doc", u"RAW", "x", 1, &id));
             return GetLastError() != ERROR_SUCCESS;
         }},
    };
    for (const auto& c : calls) {
        // Keeps the error of one call from standing in for the next, as they are all expected to
        // give the same one.
        SetLastError(0);
        EXPECT_TRUE(c.fails()) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_REGISTRY_CORRUPT)) << c.what;
    }

    // The sound root must be back before Remove, because "Kept" is registered there. The variable
    // is changed first and the cache reset after it, as with the switch above.
    setenv("PLATFORM_ROOT", home.c_str(), 1);
    plat::ResetRootCache();
    // On a sound registry an unknown name is still an invalid printer name.
    EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Nobody"), &opened, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    Remove(h);
}

// Permission bits bind this thread as they bind any user while the object lives: the
// right of the root user (as tests run) to pass them by is set aside for this thread
// alone, and given back at the end.
class PermissionBitsApply {
public:
    // Saves the capabilities of the thread, then drops two of them from the effective set only.
    // They stay in the permitted set, and that is what lets the destructor raise them again. Both
    // numbers are below 32, so they are bits of the first of the two words.
    PermissionBitsApply() {
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &header_, reduced);
    }
    ~PermissionBitsApply() { syscall(SYS_capset, &header_, saved_); }
    // A copy would write the saved capabilities back when it ends and so lift the restriction
    // while the first object is still alive.
    PermissionBitsApply(const PermissionBitsApply&) = delete;
    PermissionBitsApply& operator=(const PermissionBitsApply&) = delete;

private:
    // A process id of 0 stands for the calling thread, so the object must be destroyed on the
    // thread that made it.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface splits its 64-bit sets over two structures, so the kernel fills
    // two elements here.
    __user_cap_data_struct saved_[2] = {};
};

// A root whose job queue cannot be written is reported as what it is, never as a lack
// of memory: the caller's message then names the real cause.
TEST_F(Spooler, AQueueThatCannotBeWrittenIsReportedAsSuch) {
    // Both cases run on a new root below the first one, and the first is put back at the end of
    // each turn.
    const std::string home = plat::RootPath();
    // spoil gets the path of the queue folder and makes it unusable in its own way; error is what
    // both ways of adding a job must then report.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
        DWORD error;
    };
    const Case cases[] = {
        {"a folder that cannot be written",
         [](const std::string& spool) {
             std::filesystem::create_directory(spool);
             // Leaves the owner read and search but no write. A root user would pass this by,
             // which is why the calls below run under PermissionBitsApply.
             chmod(spool.c_str(), 0500);
         },
         ERROR_ACCESS_DENIED},
        {"a file in the folder's place",
         [](const std::string& spool) { std::ofstream(spool) << "not a folder"; },
         ERROR_PATH_NOT_FOUND},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new number each turn, so that the second case does not meet the folder spoilt by the
        // first.
        const std::string root = home + "/spoilt-queue-" + std::to_string(++serial);
        std::filesystem::create_directories(root);
        setenv("PLATFORM_ROOT", root.c_str(), 1);
        plat::ResetRootCache();
        // The new root has no monitor, port or driver yet, and Add needs the port and the driver.
        SetUp();
        HANDLE h = Add(u"Spoilt");
        ASSERT_NE(h, nullptr);
        // Done after the printer is added, so that the setup itself succeeds and the first thing
        // to meet the spoilt path is the new job.
        c.spoil(root + "/spool");
        DOC_INFO_1W doc{const_cast<LPWSTR>(u"doc"), nullptr, nullptr};
        DWORD id = 0, error = 0;
        {
            // Held for just the two calls under test; the switch back to the first root runs with
            // full rights again.
            PermissionBitsApply bits;
            SetLastError(0);
            EXPECT_EQ(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
            // Put aside at once, since the next line overwrites the last error with the result of
            // AddJob.
            error = GetLastError();
            SetLastError(plat::spool::AddJob(u"Spoilt", u"doc", u"RAW", "x", 1, &id));
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_TRUE(ClosePrinter(h));
        setenv("PLATFORM_ROOT", home.c_str(), 1);
        plat::ResetRootCache();
    }
}

// The second process, run by CrossProcess below on the same machine root: it
// finds the spooler as the first left it.
TEST(SpoolerSecondProcess, DISABLED_ChildSide) {
    // A plain TEST without the fixture, because SetUp would reset the spooler and wipe what the
    // first process left. The DISABLED_ prefix keeps it out of an ordinary run, where no printer
    // "Shared" would be waiting.
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Shared"), &h, nullptr));
    DWORD count = 0;
    Jobs(h, 1, &count);
    // The one job is the one CrossProcess added before it started this process.
    EXPECT_EQ(count, 1u);
    char value[] = "Mode";
    DWORD type = 0, got = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataA(h, value, &type, reinterpret_cast<LPBYTE>(&got), 4, &needed),
              ERROR_SUCCESS);
    EXPECT_EQ(got, 7u);
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"From child"), nullptr, nullptr};
    // The handle was opened for use only, which is enough to print.
    ASSERT_NE(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(h, const_cast<char*>("child"), 5, &written));
    ASSERT_TRUE(EndDocPrinter(h));
    ClosePrinter(h);
}

// Leaves a printer, a value and a job, lets two other programs look at them, and then checks that
// a job written by the second process shows up in its own queue.
TEST_F(Spooler, CrossProcess) {
    HANDLE h = Add(u"Shared");
    ASSERT_NE(h, nullptr);
    DWORD mode = 7;
    char value[] = "Mode";
    ASSERT_EQ(SetPrinterDataA(h, value, REG_DWORD, reinterpret_cast<LPBYTE>(&mode), 4),
              ERROR_SUCCESS);
    DWORD job = 0;
    ASSERT_EQ(plat::spool::AddJob(u"Shared", u"Parent", u"RAW", "p", 1, &job), ERROR_SUCCESS);

    // The machine-root tool is expected in the same folder as this test program, wherever that was
    // started from.
    auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::string out;
    EXPECT_EQ(
        plat::testing::RunProgram({(dir / "machine-root").string(), "reg", "list",
                                   "HKLM\\System\\CurrentControlSet\\Control\\Print\\Printers"},
                                  &out),
        0)
        << out;
    // The backslash after the name shows that the printer is listed as a key and not merely
    // mentioned in the output.
    EXPECT_NE(out.find("Shared\\"), std::string::npos) << out;

    // This test program again, as the second process on the same root.
    setenv("PLATFORM_TEST_KEEP_ROOT", "1", 1);
    // Emptied so that the checks below look at the output of the second run.
    out.clear();
    // Both switches are needed: the filter selects the child test, but a DISABLED_ test is skipped
    // unless disabled tests are asked for too.
    int rc = plat::testing::RunProgram({std::filesystem::read_symlink("/proc/self/exe").string(),
                                        "--gtest_filter=SpoolerSecondProcess.DISABLED_ChildSide",
                                        "--gtest_also_run_disabled_tests"},
                                       &out);
    unsetenv("PLATFORM_TEST_KEEP_ROOT");
    EXPECT_EQ(rc, 0) << out;
    // The exit code alone is not enough, because a run whose filter matches no test can also end
    // with 0. This line shows that the one test did run.
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;

    DWORD count = 0;
    auto buf = Jobs(h, 1, &count);
    // This process's own job comes first and the child's second. The handle opened before the
    // child ran sees the new job without being reopened.
    ASSERT_EQ(count, 2u);
    auto* jobs = reinterpret_cast<JOB_INFO_1W*>(buf.data());
    EXPECT_EQ(Str(jobs[1].pDocument), u"From child");
    EXPECT_EQ(ReadFileBytes(plat::spool::JobDataPath(jobs[1].JobId)), "child");
    Remove(h);
}

}  // namespace
