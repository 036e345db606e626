// CSetupNT and the classes of Windows 2000 and XP: the port records handed to the
// monitor's configuration channel and the printer-installation command.
#include "SetupNT.h"

#include <afxwin.h>

#include <cstring>
#include <string>

#include <win32/xcvdata.h>

namespace {

constexpr DWORD kTcpPort = 9100;
#ifdef PRINTER_DESC_WIZARD_FORM
// The wizard's 8-bit form of the record: 276 bytes.
constexpr int kNarrowNameBytes = 256;
constexpr int kNarrowAddressBytes = 16;
// The text fields take 256 + 16 bytes and the port number 4 more, which makes 276.
constexpr size_t kNarrowRecordBytes = 276;
#else
// This name chooses the record's layout in BuildPortRecord. Case is ignored, but any other
// difference in spelling selects the maker's layout.
const LPCTSTR kStandardMonitor = _T("Standard TCP/IP Port");

// The maker's monitor's record: port name and printer address as zero-terminated
// UTF-16 in fixed fields, then the TCP port.
struct MakerPortRecord {
    WCHAR portName[256];
    WCHAR address[16];
    DWORD portNumber;
};
// The record is sent as raw bytes, so a shifted field must stop the build. 256 units of 2 bytes
// end at 512, 16 more units end at 544, and the 4-byte number ends at 548, with no padding between
// them.
static_assert(sizeof(MakerPortRecord) == 548, "the maker's port record is 548 bytes");
static_assert(offsetof(MakerPortRecord, address) == 512);
static_assert(offsetof(MakerPortRecord, portNumber) == 544);

// Gives UTF-16 in both builds: copied as it is in a Unicode build, converted from the ANSI code
// page otherwise. The length excludes the terminator, which PutField adds later.
std::u16string Wide(const CString& text) {
#ifdef UNICODE
    return std::u16string(text.GetString(), static_cast<size_t>(text.GetLength()));
#else
    // The first call has no output buffer and only counts the units. An empty text or a failed
    // conversion counts 0 and gives an empty string.
    int units = MultiByteToWideChar(CP_ACP, 0, text.GetString(), text.GetLength(), nullptr, 0);
    std::u16string wide(static_cast<size_t>(units > 0 ? units : 0), u'\0');
    if (units > 0)
        MultiByteToWideChar(CP_ACP, 0, text.GetString(), text.GetLength(), wide.data(), units);
    return wide;
#endif
}

// Copies a text into a fixed field of `units` code units with its terminator;
// false when it does not fit, so nothing is ever cut.
bool PutField(WCHAR* field, size_t units, const std::u16string& text) {
    // A text as long as the field is refused too, since the terminator needs a unit. The 16-unit
    // address field therefore takes at most 15 characters, exactly the length of 255.255.255.255.
    if (text.size() >= units) return false;
    std::memcpy(field, text.data(), text.size() * sizeof(WCHAR));
    field[text.size()] = 0;
    return true;
}

#endif

// One argument of a command line, quoted so that the system's splitting gives it
// back whole: backslashes before the closing quote are doubled, or they would
// escape it. The caller has refused texts holding a quote.
CString Quoted(const CString& text) {
    int trailing = 0;
    while (trailing < text.GetLength() && text[text.GetLength() - 1 - trailing] == _T('\\'))
        ++trailing;
    return _T("\"") + text + CString(_T('\\'), trailing) + _T("\"");
}

// Keeps a module loaded for one scope. Function pointers taken from it are valid only while the
// object lives.
class Library {
public:
    explicit Library(LPCTSTR name) : module_(LoadLibrary(name)) {}
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library() {
        if (module_) FreeLibrary(module_);
    }
    HMODULE get() const { return module_; }

private:
    HMODULE module_;
};

// Owns a handle from OpenPrinter, which has to be closed with ClosePrinter and not with
// CloseHandle.
class Printer {
public:
    Printer() = default;
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    ~Printer() {
        if (handle_) ClosePrinter(handle_);
    }
    HANDLE* out() { return &handle_; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

// Takes over a kernel handle and closes it at the end of the scope. Only null counts as no handle.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (handle_) CloseHandle(handle_);
    }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

using XcvDataFn = BOOL(WINAPI*)(HANDLE, LPCWSTR, PBYTE, DWORD, PBYTE, DWORD, PDWORD, PDWORD);

}  // namespace

CSetupNT::CSetupNT(CSetupSource* source) : CSetup(source) {}

CSetup2K::CSetup2K(CSetupSource* source) : CSetupNT(source) {
    Log(_T("CSetup2K::CSetup2K() : Windows 2000\n"));
}

CSetupXP::CSetupXP(CSetupSource* source) : CSetupNT(source) {
    Log(_T("CSetupXP::CSetupXP() : Windows XP\n"));
}

CString CSetupNT::GetEnvironment() { return _T("Windows NT x86"); }

CString CSetupNT::GetMonitorDllName() { return Desc()->GetMonitorDllName(); }

DWORD CSetupNT::LsAddPrinterDriver(CSetupError&) { return ERROR_CALL_NOT_IMPLEMENTED; }

DWORD CSetupNT::LsAddPrinter(CSetupError&) { return ERROR_CALL_NOT_IMPLEMENTED; }

DWORD CSetupNT::LsAddPort(CSetupError& error) { return AddPortT(error); }

// On failure the record is emptied, so a caller never gets a partly filled one along with false.
bool CSetupNT::BuildPortRecord(CSetupError& error, std::vector<BYTE>& record) const {
#ifdef PRINTER_DESC_WIZARD_FORM
    // The wizard speaks to the maker's monitor only, in 8-bit text: port name (256
    // bytes at 0), address (16 bytes at 256), TCP port (u32 at 272).
    const CString port = Desc()->GetPortName();
    const CString address = PortAddress();
    // The strict comparisons keep one byte of each field for the terminator.
    const bool fits =
        port.GetLength() < kNarrowNameBytes && address.GetLength() < kNarrowAddressBytes;
    if (!fits) {
        record.clear();
        error.Set(_T("AddPortT()"), ERROR_INVALID_PARAMETER,
                  _T("Port name (at most %d characters) or address (at most %d) too long: %s, %s"),
                  kNarrowNameBytes - 1, kNarrowAddressBytes - 1, port.GetString(),
                  address.GetString());
        return false;
    }
    // Filling with zeros first supplies both terminators, as the copies below leave them out.
    record.assign(kNarrowRecordBytes, 0);
    std::memcpy(record.data(), port.GetString(), static_cast<size_t>(port.GetLength()));
    std::memcpy(record.data() + kNarrowNameBytes, address.GetString(),
                static_cast<size_t>(address.GetLength()));
    // Writes the port number lowest byte first at offsets 272 to 275. 9100 is 0x238C, so the bytes
    // are 8C 23 00 00.
    for (int i = 0; i < 4; ++i)
        record[kNarrowNameBytes + kNarrowAddressBytes + i] = static_cast<BYTE>(kTcpPort >> (8 * i));
    return true;
#else
    const CString monitor = Desc()->GetMonitorName();
    const std::u16string port = Wide(Desc()->GetPortName());
    const std::u16string address = Wide(PortAddress());
    bool fits = false;
    int portRoom = 0, addressRoom = 0;
    if (monitor.CompareNoCase(kStandardMonitor) == 0) {
        PORT_DATA_1 data{};
        portRoom = MAX_PORTNAME_LEN - 1;
        addressRoom = MAX_NETWORKNAME_LEN - 1;
        fits = PutField(data.sztPortName, MAX_PORTNAME_LEN, port) &&
               PutField(data.sztHostAddress, MAX_NETWORKNAME_LEN, address);
        // Version 1 tells the standard monitor that the bytes form a PORT_DATA_1. With the raw
        // protocol the job goes straight to the TCP port given here, without an LPR queue.
        data.dwVersion = 1;
        data.dwProtocol = PROTOCOL_RAWTCP_TYPE;
        data.dwPortNumber = kTcpPort;
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&data);
        record.assign(bytes, bytes + sizeof data);
    } else {
        MakerPortRecord data{};
        // The field sizes of MakerPortRecord less the terminator. They serve only the error text
        // and have to change together with the fields and the sizes given to PutField.
        portRoom = 255;
        addressRoom = 15;
        fits = PutField(data.portName, 256, port) && PutField(data.address, 16, address);
        data.portNumber = kTcpPort;
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&data);
        record.assign(bytes, bytes + sizeof data);
    }
    if (!fits) {
        record.clear();
        error.Set(_T("AddPortT()"), ERROR_INVALID_PARAMETER,
                  _T("Port name (at most %d characters) or address (at most %d) too long: %s, %s"),
                  portRoom, addressRoom, Desc()->GetPortName().GetString(),
                  PortAddress().GetString());
    }
    return fits;
#endif
}

// Gathers the failure exits of SendPortRecord, so that each of them is logged once and in one
// place.
DWORD CSetupNT::AddPortT(CSetupError& error) {
    const DWORD r = SendPortRecord(error);
    if (r == ERROR_SUCCESS) return r;
    LogFailure(_T("CSetupNT::LsAddPort()"), error);
    return r;
}

// The record is built before the spooler is touched, so a name that does not fit opens nothing.
// The library is declared before the printer handle, and the reverse order of destruction closes
// the handle while the library is still loaded.
DWORD CSetupNT::SendPortRecord(CSetupError& error) {
    const LPCTSTR context = _T("AddPortT()");
    const CString monitor = Desc()->GetMonitorName();
    std::vector<BYTE> record;
    if (!BuildPortRecord(error, record)) return ERROR_INVALID_PARAMETER;

    Library spooler(_T("WINSPOOL.DRV"));
    if (!spooler.get()) {
        DWORD code = GetLastError();
        error.Set(context, code, _T("LoadLibrary() failed"));
        return code;
    }
    // This is the wide function in both builds, so the command name and the record's text are
    // UTF-16 even where TCHAR has 8 bits.
    auto xcvData = reinterpret_cast<XcvDataFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(spooler.get(), "XcvDataW")));
    if (!xcvData) {
        DWORD code = GetLastError();
        error.Set(context, code, _T("GetProcAddress() failed"));
        return code;
    }
    CString channel;
    // The empty part before the comma stands for the local machine; a server name would go there.
    // For the standard monitor the channel is ",XcvMonitor Standard TCP/IP Port".
    channel.Format(_T(",XcvMonitor %s"), monitor.GetString());
    // Adding a port needs the right to administer the print server, so an account without it
    // already fails at OpenPrinter.
    PRINTER_DEFAULTS defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    Printer xcv;
    if (!OpenPrinter(channel.GetBuffer(), xcv.out(), &defaults)) {
        DWORD code = GetLastError();
        channel.ReleaseBuffer();
        error.Set(context, code, _T("OpenPrinter() failed"));
        return code;
    }
    channel.ReleaseBuffer();
    DWORD needed = 0, status = ERROR_SUCCESS;
    // There are two results to check. The return value says whether the call itself worked, and
    // status carries the monitor's own answer, which counts only when the call did.
    if (!xcvData(xcv.get(), u"AddPort", record.data(), static_cast<DWORD>(record.size()), nullptr,
                 0, &needed, &status)) {
        DWORD code = GetLastError();
        error.Set(context, code, _T("XcvData() failed"));
        return code;
    }
    if (status == ERROR_ALREADY_EXISTS) {
        Log(_T("CSetupNT::LsAddPort() : XcvData(AddPort) returns ERROR_ALREADY_EXISTS -> ")
            _T("continue\n"));
    } else if (status != ERROR_SUCCESS) {
        error.Set(context, status, _T("XcvData(AddPort) failed"));
        return status;
    } else {
        Log(_T("CSetupNT::LsAddPort() : XcvData() SUCCESS\n"));
    }
    return ERROR_SUCCESS;
}

bool CSetupNT::BuildInstallCommand(CSetupError& error, CString& command) const {
    const CString model = Desc()->GetPrinterModelName();
    const CString printer = Desc()->GetPrinterName();
    const CString port = Desc()->GetPortName();
    const CString inf = Desc()->GetInfPath();
    // All four names are checked before the command is put together, so a refusal leaves the
    // caller's command as it was.
    for (const CString* name : {&model, &printer, &port, &inf}) {
        if (name->Find(_T('"')) >= 0) {
            error.Set(_T("LsLaunchInf()"), ERROR_INVALID_PARAMETER,
                      _T("A name holds a double quote: %s"), name->GetString());
            return false;
        }
    }
    // The port name stands unquoted unless a blank would split it.
    const bool blank = port.IsEmpty() || port.FindOneOf(_T(" \t")) >= 0;
    // An empty port name is quoted as well, or /r would take the following /f as its value. Model
    // M, printer P, port X1 and C:\a.inf give: rundll32 printui.dll,PrintUIEntry /if /m "M" /b "P"
    // /r X1 /f "C:\a.inf".
    command = _T("rundll32 printui.dll,PrintUIEntry /if /m ") + Quoted(model) + _T(" /b ") +
              Quoted(printer) + _T(" /r ") + (blank ? Quoted(port) : port) + _T(" /f ") +
              Quoted(inf);
    return true;
}

DWORD CSetupNT::LsLaunchInf(CSetupError& error) {
    CString command;
    if (!BuildInstallCommand(error, command)) {
        LogFailure(_T("CSetupNT::LsLaunchInf()"), error);
        return ERROR_INVALID_PARAMETER;
    }
    STARTUPINFO startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // CreateProcess may write into the command line it is given, so it gets the string's own
    // writable buffer.
    if (!CreateProcess(nullptr, command.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &started)) {
        DWORD code = GetLastError();
        command.ReleaseBuffer();
        error.Set(_T("LsLaunchInf()"), code, _T("CreateProcess(%s) failed."), command.GetString());
        LogFailure(_T("CSetupNT::LsLaunchInf()"), error);
        return code;
    }
    command.ReleaseBuffer();
    Log(_T("CSetupNT::LsLaunchInf() : CreateProcess(%s) succeed\n"), command.GetString());
    // The caller of CreateProcess owns both handles. The thread's is held only so that it gets
    // closed.
    Handle process(started.hProcess), thread(started.hThread);
    // The process's end wakes the wait whatever its exit code; meanwhile the
    // thread's messages are dispatched as they come, so its windows stay alive.
    // A quit request is left for the thread's own loop, and the wait goes on
    // without messages.
#ifdef PRINTER_DESC_WIZARD_FORM
    const HWND window = nullptr;  // every message of the thread
#else
    // With a window, PeekMessage takes only messages of that window and its children, besides a
    // quit request.
    const HWND window = MainWindow();
#endif
    const HANDLE waitFor = process.get();
    bool quit = false;
    // With one handle to wait for, WAIT_OBJECT_0 + 1 means that messages have arrived. The end of
    // the process or a failed wait gives another value and leaves the loop.
    while (!quit && MsgWaitForMultipleObjects(1, &waitFor, FALSE, INFINITE, QS_ALLINPUT) ==
                        WAIT_OBJECT_0 + 1) {
        MSG msg;
        // Takes all matching messages before waiting again, because the wait does not wake for
        // messages that were already in the queue when it was last looked at.
        while (!quit && PeekMessage(&msg, window, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // PeekMessage has removed the quit request, so it is posted again with its exit
                // code. The flag then ends both loops, which would otherwise find the same request
                // again and again.
                PostQuitMessage(static_cast<int>(msg.wParam));
                quit = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // After a quit the process may still be running, and its exit code would read as STILL_ACTIVE,
    // 259, and be taken for a failure.
    if (quit) WaitForSingleObject(process.get(), INFINITE);
    DWORD exitCode = 0;
    // If the exit code cannot be read, the reason takes its place and goes through the same
    // failure path.
    if (!GetExitCodeProcess(process.get(), &exitCode)) exitCode = GetLastError();
    if (exitCode != 0) {
        error.Set(_T("LsLaunchInf()"), exitCode, _T("GetExitCodeProcess() returns an error."));
        LogFailure(_T("CSetupNT::LsLaunchInf()"), error);
        return exitCode;
    }
    return ERROR_SUCCESS;
}
