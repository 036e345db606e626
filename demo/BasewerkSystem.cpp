// The utility library's system helpers in the stage's program: the machine's
// processes listed, an emulated printer started as a process of its own and ended
// by its program's name, an INI file and a few registry values written and read
// back, and texts checked against an input mask.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BasewerkWorkers.h"
#include "FormatChar.h"
#include "IniFile.h"
#include "Registry.h"
#include "TaskManager.h"
#include "Utility.h"
#include "machine/Clock.h"

namespace demo {
namespace {

// The same name starts the program, finds it in the task list and ends it, so it has to be the
// name the list shows.
const TCHAR kPrinterProgram[] = _T("photo-printer-emulator.exe");
// A generous bound for the printer's process to show up and to go.
constexpr DWORD kPatienceMs = 10000;
// With 10000 ms of patience this allows 200 looks at the list; the time spent listing is not
// counted, so the real wait can be longer.
constexpr DWORD kPollMs = 50;

// The emulated printer's process, and the pipe that stands for its standard input:
// the printer ends at the end of its input, so the pipe stays open until the
// printer is gone.
struct Printer {
    PROCESS_INFORMATION process{};
    // Zero is a valid descriptor, so -1 marks a pipe that was not opened.
    int input = -1;
    ~Printer() {
        // Closing these handles does not end the process; it is the closing of the pipe below that
        // gives the printer its end of input, also on an early return.
        if (process.hProcess) {
            ::CloseHandle(process.hThread);
            ::CloseHandle(process.hProcess);
        }
        if (input >= 0) ::close(input);
    }
};

// Starts the emulated printer on a loopback port of its own choosing. Its
// "READY" line would land among the stage's, so its output goes nowhere.
std::unique_ptr<Printer> StartPrinter() {
    std::vector<TCHAR> line;
    const CString command = CString(kPrinterProgram) + _T(" --tcp 0 --host 127.0.0.1");
    // CreateProcess may write into its command line, so it gets a modifiable copy; the extra one
    // takes in the closing zero.
    line.assign(static_cast<LPCTSTR>(command),
                static_cast<LPCTSTR>(command) + command.GetLength() + 1);
    STARTUPINFO startup{};
    startup.cb = sizeof startup;
    auto printer = std::make_unique<Printer>();
    int pipe[2] = {-1, -1};
    // The flag closes both ends when another program is executed. Without it the printer would
    // hold a copy of the write end itself and never see the end of its input.
    if (::pipe2(pipe, O_CLOEXEC) != 0) return nullptr;
    printer->input = pipe[1];
    // Text still buffered must go out now, while standard output is the stage's own; flushed later
    // it could end in /dev/null.
    std::fflush(stdout);
    const int savedOut = ::dup(STDOUT_FILENO);
    const int savedIn = ::dup(STDIN_FILENO);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) ::dup2(nowhere, STDOUT_FILENO);
    ::dup2(pipe[0], STDIN_FILENO);
    const BOOL started = ::CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                         nullptr, &startup, &printer->process);
    // Standard output and input are put back before the result is looked at, so a failed start
    // restores them too. A negative copy means dup failed and there is nothing to put back.
    for (auto [saved, target] : {std::pair{savedOut, STDOUT_FILENO}, {savedIn, STDIN_FILENO}}) {
        if (saved < 0) continue;
        ::dup2(saved, target);
        ::close(saved);
    }
    if (nowhere >= 0) ::close(nowhere);
    ::close(pipe[0]);
    if (!started) return nullptr;
    return printer;
}

// Waits, on the system's clock, until the list holds the program (or not).
bool WaitForListed(LPCTSTR program, bool listed) {
    for (DWORD waited = 0; waited < kPatienceMs; waited += kPollMs) {
        // A new list is read for each look, since the printer may come or go between two of them.
        CTaskManager tasks;
        tasks.List();
        if (tasks.Exists(program) == listed) return true;
        ::Sleep(kPollMs);
    }
    return false;
}

void PrintTaskList(CTaskManager& tasks) {
    const DWORD self = ::GetCurrentProcessId();
    for (int i = 0; i < tasks.GetTaskCount(); ++i) {
        CTaskInfo* task = tasks.GetTaskInfo(i);
        if (!task) continue;
        const DWORD id = task->GetProcessId();
        const bool mine = id == self;
        const bool printer = CString(task->GetProcessName()).CompareNoCase(kPrinterProgram) == 0;
        const char* note = mine ? "(this program)" : printer ? "(the emulated printer)" : "";
        if (*note)
            std::printf("    %-34s %s\n", Text(task->GetProcessName()).c_str(), note);
        else
            std::printf("    %s\n", Text(task->GetProcessName()).c_str());
    }
}

}  // namespace

bool ShowProcesses() {
    std::unique_ptr<Printer> printer = StartPrinter();
    if (!printer || !WaitForListed(kPrinterProgram, true)) {
        std::printf("  cannot start the emulated printer's process\n");
        return false;
    }
    // Listed after the wait has seen the printer, so the printout and Kill both work from a list
    // taken while it was running.
    CTaskManager tasks;
    tasks.List();
    std::printf("  the machine's processes, as the task list reads them (%d):\n",
                tasks.GetTaskCount());
    PrintTaskList(tasks);
    const bool killed = tasks.Kill(kPrinterProgram, true);
    // The handle tells when the process has ended, and only then is the list polled for the name
    // to go; each of the two waits has its own bound of 10 seconds.
    const bool ended =
        ::WaitForSingleObject(printer->process.hProcess, kPatienceMs) == WAIT_OBJECT_0;
    const bool gone = ended && WaitForListed(kPrinterProgram, false);
    std::printf("  %s ended by its name: %s\n", Text(kPrinterProgram).c_str(),
                killed && gone ? "no longer listed" : "STILL LISTED");
    return killed && gone;
}

bool ShowIniAndRegistry() {
    const CString iniPath = CUtility::GetCfgProductPath(_T("Demo.ini"));
    CStringA iniName(iniPath);
    CIniFile ini(iniName);
    ini.WriteString(_T("Printer"), _T("Model"), _T("Tessaro 200"));
    ini.WriteInt(_T("Printer"), _T("Copies"), 3);
    ini.WriteBool(_T("Printer"), _T("Borderless"), true);
    // Each fallback differs from the value written, so a read that finds nothing cannot pass the
    // check. Tray is not written here, so its fallback is the expected answer.
    const CString model = ini.ReadString(_T("Printer"), _T("Model"), _T(""));
    const int copies = ini.ReadInt(_T("Printer"), _T("Copies"), 0);
    const bool borderless = ini.ReadBool(_T("Printer"), _T("Borderless"), false);
    const CString missing = ini.ReadString(_T("Printer"), _T("Tray"), _T("(default)"));
    std::printf("  INI file %s read back: Model=%s Copies=%d Borderless=%s Tray=%s\n",
                Text(iniPath).c_str(), Text(model).c_str(), copies, borderless ? "yes" : "no",
                Text(missing).c_str());
    const bool iniOk =
        model == _T("Tessaro 200") && copies == 3 && borderless && missing == _T("(default)");

    const LPCTSTR keyPath = _T("Software\\Photo Suite\\Demo");
    CRegistry registry;
    registry.Connect(HKEY_CURRENT_USER);
    bool registryOk = registry.Create(keyPath) != 0;
    CStringArray trays;
    trays.Add(_T("Photo"));
    trays.Add(_T("Postcard"));
    CByteArray colour;
    for (BYTE b : {0x20, 0x80, 0xFF}) colour.Add(b);
    // The C++ type of the second argument picks the kind of value: text, number, several texts or
    // bytes. The chain stops at the first failure, and the read-back is then skipped as well.
    registryOk = registryOk && registry.SetValue(_T("Printer"), CString(_T("Tessaro 200"))) &&
                 registry.SetValue(_T("Pages"), static_cast<DWORD>(340)) &&
                 registry.SetValue(_T("Trays"), trays) && registry.SetValue(_T("Colour"), colour);
    registry.Close();

    CRegistry reader;
    reader.Connect(HKEY_CURRENT_USER);
    CString name;
    DWORD pages = 0;
    CStringArray traysBack;
    CByteArray colourBack;
    registryOk = registryOk && reader.Open(keyPath) && reader.GetValue(_T("Printer"), name) &&
                 reader.GetValue(_T("Pages"), pages) && reader.GetValue(_T("Trays"), traysBack) &&
                 reader.GetValue(_T("Colour"), colourBack);
    std::printf("  registry key HKEY_CURRENT_USER\\%s read back (%lu values):\n",
                Text(keyPath).c_str(), static_cast<unsigned long>(reader.GetNumberOfValues()));
    std::printf("    Printer (text)          %s\n", Text(name).c_str());
    std::printf("    Pages (number)          %lu\n", static_cast<unsigned long>(pages));
    std::string trayText;
    for (int i = 0; i < traysBack.GetSize(); ++i) trayText += (i ? ", " : "") + Text(traysBack[i]);
    std::printf("    Trays (several texts)   %s\n", trayText.c_str());
    std::string bytes;
    for (int i = 0; i < colourBack.GetSize(); ++i) {
        // Room for a space, two digits and the closing zero; the first byte goes without the
        // space, giving 20 80 FF.
        char cell[4];
        std::snprintf(cell, sizeof cell, i ? " %02X" : "%02X", colourBack[i]);
        bytes += cell;
    }
    std::printf("    Colour (bytes)          %s\n", bytes.c_str());
    reader.Close();
    // The path stops one level above Demo, at Photo Suite, and the call is made whether or not the
    // checks held.
    CRegistry::DeleteKeyAndAllSubkey(HKEY_CURRENT_USER, _T("Software\\Photo Suite"));
    // The two arrays are checked by their sizes alone, not by their contents.
    registryOk = registryOk && name == _T("Tessaro 200") && pages == 340 &&
                 traysBack.GetSize() == 2 && colourBack.GetSize() == 3;
    return iniOk && registryOk;
}

bool ShowInputMask() {
    const LPCTSTR mask = _T("NNN-NNNN");
    CFormatCharParser parser(mask);
    const struct {
        LPCTSTR text;
        bool expected;
    } rows[] = {{_T("555-1234"), true}, {_T("55-1234"), false}, {_T("555x1234"), false}};
    std::printf("  texts against the input mask \"%s\" (three digits, a separator, four digits):\n",
                Text(mask).c_str());
    bool all = true;
    for (const auto& row : rows) {
        const bool valid = parser.Validate(row.text);
        std::printf("    %-10s %s\n", Text(row.text).c_str(), valid ? "valid" : "refused");
        // A refused text counts as right when refusal is expected: 55-1234 is a digit short, and
        // 555x1234 has a letter in place of the separator.
        all = all && valid == row.expected;
    }
    return all;
}

}  // namespace demo
