// The printer-installation command started through CreateProcess: a printer
// installed from an INF that names its model, every refusal with its exit code, and
// the outcomes the machine setting scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "machine/Root.h"
#include "machine/Spooler.h"
#include "machine/Unicode.h"

namespace {

// Starts rundll32 command lines through CreateProcessW and checks each one twice: by the exit
// code, and by the port and driver the spooler then reports for the printer. The fixture writes
// two INF files and adds two ports once for the whole suite, and the tests walk tables of cases
// over them. Printers made by one row stay for the next, so the order of the rows matters. In the
// text below the manufacturer line leads to the section whose keys are the model names; the second
// model has blanks before it and a tab after it, so a reader of the INF must trim both.
const char kInf[] =
    "; The family's drivers\r\n"
    "[Manufacturer]\r\n"
    "%Corvane%=Corvane\r\n"
    "[Corvane]\r\n"
    "\"Tessaro Alpha\" = TESSARO_A, USBPRINT\\CorvaneTessaro_Alpha3C11\r\n"
    "  \"Tessaro Gamma\"\t= TESSARO_G, USBPRINT\\CorvaneTessaro_Gamma6F2A\r\n"
    "[Strings]\r\n"
    "Corvane=\"Corvane\"\r\n";

// Writes the bytes as they are, without any conversion, and replaces an existing file. It returns
// void because ASSERT_NE can only be used in such a function.
void WriteWindowsFile(const char16_t* path, const std::vector<BYTE>& bytes) {
    HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(file);
}

// The exit code means something only when started is true; otherwise it keeps its initial 0, which
// would read as success.
struct Outcome {
    bool started = false;
    DWORD exitCode = 0;
};

Outcome Launch(const std::u16string& line, const char16_t* directory = nullptr) {
    // CreateProcessW may write into the command line it is given, so it gets a private copy and
    // not the caller's constant text.
    std::u16string buffer = line;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    Outcome out;
    // With no application name given, the program is taken from the first word of the line, so
    // both "rundll32" and a full path can be tried.
    out.started = CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 directory, &si, &pi) != FALSE;
    if (!out.started) return out;
    // The wait has to come first: asked while the process still runs, GetExitCodeProcess answers
    // STILL_ACTIVE and not a result.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &out.exitCode));
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return out;
}

// The printer's port and driver, empty texts when there is no such printer.
std::pair<std::u16string, std::u16string> PortAndDriver(const std::u16string& printer) {
    HANDLE h = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &h, nullptr)) return {};
    DWORD needed = 0;
    // Expected to fail for want of a buffer; it only fills in needed.
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> buf(needed);
    std::pair<std::u16string, std::u16string> result;
    if (GetPrinterW(h, 2, buf.data(), needed, &needed)) {
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
        // The texts are copied because the pointers in info lead into buf, which is gone once the
        // function returns.
        result = {std::u16string(plat::WideView(info->pPortName)),
                  std::u16string(plat::WideView(info->pDriverName))};
    }
    ClosePrinter(h);
    return result;
}

class PrintUi : public testing::Test {
protected:
    static void SetUpTestSuite() {
        CreateDirectoryW(u"C:\\Drivers", nullptr);
        // One byte less than the array, so that the string's terminating zero does not get into
        // the file.
        WriteWindowsFile(u"C:\\Drivers\\Tessaro.INF",
                         std::vector<BYTE>(kInf, kInf + sizeof kInf - 1));
        // The same list as UTF-16 with its byte-order mark, naming "Tessaro Beta".
        std::vector<BYTE> wide{0xFF, 0xFE};
        // Each character becomes its own byte followed by a zero, little-endian as the mark FF FE
        // announces: "T" is written as 54 00. This works only because the text is plain ASCII.
        for (char ch : std::string("[Corvane]\r\n\"Tessaro Beta\" = TESSARO_B\r\n")) {
            wide.push_back(static_cast<BYTE>(ch));
            wide.push_back(0);
        }
        WriteWindowsFile(u"C:\\Drivers\\Wide.INF", wide);
        for (const char16_t* port : {u"IP_10.0.0.7", u"Corvane Port 7"})
            plat::spool::AddPort(port, u"Standard TCP/IP Port", u"Standard TCP/IP Port",
                                 PORT_TYPE_WRITE);
    }
    // Clears the scripted outcome after each test, also after a failed one, so that it cannot
    // decide the exit codes of the next.
    void TearDown() override { plat::SetSetting("printui", ""); }
};

}  // namespace

TEST_F(PrintUi, InstallsThePrinterOfAModelTheInfNames) {
    // A row gives the command line, the start folder (null for the current one), the printer to
    // look up, and the result. Refusals are expected as exit codes of a process that did start,
    // even for a library other than printui.dll.
    const struct {
        const char16_t* line;
        const char16_t* directory;
        const char16_t* printer;
        DWORD exitCode;
        const char16_t* port;  // the installed printer's, null when none is made
        const char16_t* driver;
    } cases[] = {
        {u"rundll32 printui.dll,PrintUIEntry /if /m \"Tessaro Gamma\" /b \"Gamma LAN\" "
         u"/r IP_10.0.0.7 /f \"C:\\Drivers\\Tessaro.INF\"",
         nullptr, u"Gamma LAN", ERROR_SUCCESS, u"IP_10.0.0.7", u"Tessaro Gamma"},
        // The second run finds the printer there.
        {u"rundll32 printui.dll,PrintUIEntry /if /m \"Tessaro Gamma\" /b \"Gamma LAN\" "
         u"/r IP_10.0.0.7 /f \"C:\\Drivers\\Tessaro.INF\"",
         nullptr, u"Gamma LAN", ERROR_PRINTER_ALREADY_EXISTS, u"IP_10.0.0.7", u"Tessaro Gamma"},
        // A quoted port name with blanks is one argument; names match ignoring case.
        {u"C:\\WINDOWS\\system32\\RUNDLL32.EXE printui.dll,PrintUIEntry /if /m \"tessaro alpha\" "
         u"/b Alpha /r \"Corvane Port 7\" /f C:\\Drivers\\Tessaro.INF",
         nullptr, u"Alpha", ERROR_SUCCESS, u"Corvane Port 7", u"tessaro alpha"},
        // A relative INF is taken from the folder the process starts in.
        {u"rundll32 printui.dll,PrintUIEntry /if /m \"Tessaro Beta\" /b Beta /r IP_10.0.0.7 "
         u"/f Wide.INF",
         u"C:\\Drivers", u"Beta", ERROR_SUCCESS, u"IP_10.0.0.7", u"Tessaro Beta"},
        {u"rundll32 printui.dll,PrintUIEntry /if /m \"Tessaro Delta\" /b Delta /r IP_10.0.0.7 "
         u"/f C:\\Drivers\\Tessaro.INF",
         nullptr, u"Delta", ERROR_UNKNOWN_PRINTER_DRIVER, nullptr, nullptr},
        // "Tessaro Gamma" only begins the key of this line.
        {u"rundll32 printui.dll,PrintUIEntry /if /m \"Tessaro\" /b Short /r IP_10.0.0.7 "
         u"/f C:\\Drivers\\Tessaro.INF",
         nullptr, u"Short", ERROR_UNKNOWN_PRINTER_DRIVER, nullptr, nullptr},
        {u"rundll32 printui.dll,PrintUIEntry /if /m \"Tessaro Gamma\" /b NoInf /r IP_10.0.0.7 "
         u"/f C:\\Drivers\\Missing.INF",
         nullptr, u"NoInf", ERROR_FILE_NOT_FOUND, nullptr, nullptr},
        {u"rundll32 printui.dll,PrintUIEntry /if /m \"Tessaro Gamma\" /b NoPort /r IP_10.9.9.9 "
         u"/f C:\\Drivers\\Tessaro.INF",
         nullptr, u"NoPort", ERROR_UNKNOWN_PORT, nullptr, nullptr},
        {u"rundll32 printui.dll,PrintUIEntry /if /m \"Tessaro Gamma\" /b NoPortOption "
         u"/f C:\\Drivers\\Tessaro.INF",
         nullptr, u"NoPortOption", ERROR_INVALID_PARAMETER, nullptr, nullptr},
        {u"rundll32 printui.dll,PrintUIEntry /m \"Tessaro Gamma\" /b NoCommand /r IP_10.0.0.7 "
         u"/f C:\\Drivers\\Tessaro.INF",
         nullptr, u"NoCommand", ERROR_INVALID_PARAMETER, nullptr, nullptr},
        {u"rundll32 printui.dll,PrintUIEntry /if /m \"Tessaro Gamma\" /b Dangling /r", nullptr,
         u"Dangling", ERROR_INVALID_PARAMETER, nullptr, nullptr},
        {u"rundll32 shell32.dll,Control_RunDLL desk.cpl", nullptr, u"Desk", ERROR_MOD_NOT_FOUND,
         nullptr, nullptr},
    };
    // Runs strictly in table order: the second row gets ERROR_PRINTER_ALREADY_EXISTS only because
    // the first one has made "Gamma LAN".
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.line));
        Outcome out = Launch(c.line, c.directory);
        ASSERT_TRUE(out.started);
        EXPECT_EQ(out.exitCode, c.exitCode);
        auto [port, driver] = PortAndDriver(c.printer);
        // A null in the table stands for no printer and is compared as an empty text, which is
        // what PortAndDriver returns then. After the repeated install the first printer's port and
        // driver must still be there.
        EXPECT_EQ(port, c.port ? c.port : u"");
        // The driver is reported as typed on the command line: "tessaro alpha" stays in lower case
        // although the INF writes "Tessaro Alpha".
        EXPECT_EQ(driver, c.driver ? c.driver : u"");
    }
}

TEST_F(PrintUi, TheMachineSettingScriptsTheOutcome) {
    const std::u16string line =
        u"rundll32 printui.dll,PrintUIEntry /if /m \"Tessaro Gamma\" /b Scripted "
        u"/r IP_10.0.0.7 /f C:\\Drivers\\Tessaro.INF";
    // A number becomes the exit code as it stands, "noprinter" reports success without making a
    // printer, and an empty script lets the real installation run.
    const struct {
        const char* script;
        DWORD exitCode;
        bool printer;
    } cases[] = {
        {"1603", 1603, false},
        {"noprinter", ERROR_SUCCESS, false},
        {"", ERROR_SUCCESS, true},
    };
    // The row that really installs comes last. Earlier, its printer would remain and the rows that
    // expect none would fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(plat::SetSetting("printui", c.script));
        Outcome out = Launch(line);
        ASSERT_TRUE(out.started);
        EXPECT_EQ(out.exitCode, c.exitCode);
        // Existence is read from the port text: an installed printer has a port name, and a
        // missing one yields an empty text.
        EXPECT_EQ(!PortAndDriver(u"Scripted").first.empty(), c.printer);
    }
}
