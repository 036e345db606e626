// CSetup9x and the classes of Windows 98 and Me: both monitors, the port monitor's
// registry settings that make its AddPort silent, the 9x driver and the printer.
#include "Setup9x.h"

#include <cstdint>

namespace {

constexpr DWORD kTcpPort = 9100;
// Key paths and file names live in buffers of 260 characters.
constexpr int kMaxPath = 259;
// The dependent-file list as one multi-string, its zeros included.
constexpr int kMaxDependentChars = 2048;
// The parts are 0x40 for local, 0x200 for complete-first and 0x800 for bidirectional. LsAddPrinter
// passes the sum to the spooler and prints it in its failure text.
constexpr DWORD kPrinterAttributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST |
                                     PRINTER_ATTRIBUTE_ENABLE_BIDI;  // 0xA40

// Owns one registry key handle and closes it at the end of its scope. Copying is deleted because
// two owners would close the same handle twice. out() is for a single fill: a second one would
// lose the first handle without closing it.
class RegKey {
public:
    RegKey() = default;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    ~RegKey() {
        if (key_) RegCloseKey(key_);
    }
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// Opens or creates the key below HKEY_LOCAL_MACHINE with full access; false when
// neither works (the caller then writes nothing there).
bool OpenOrCreate(const CString& path, RegKey& key) {
    // The last argument, which would tell a new key from an existing one, is null because both
    // callers treat the two alike.
    return RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, key.out(), nullptr) == ERROR_SUCCESS;
}

// REG_SZ data has to include its terminating zero, hence the + 1: a text of 3 characters is stored
// as 4 bytes in an 8-bit build and as 8 in a Unicode one.
void WriteText(HKEY key, LPCTSTR name, const CString& text) {
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                  static_cast<DWORD>((text.GetLength() + 1) * sizeof(TCHAR)));
}

void WriteNumber(HKEY key, LPCTSTR name, DWORD value) {
    RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Gives the failure text a readable word for the fields that LsAddPrinter leaves null, such as
// pServerName.
LPCTSTR OrNull(LPCTSTR text) { return text ? text : _T("(null)"); }

// Cuts a pointer down to the 32 bits that 0x%08x prints. In a 64-bit build the upper half is
// dropped, so the value is fit for reading in a log but not for turning back into a pointer.
unsigned PointerBits(const void* pointer) {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(pointer));
}

}  // namespace

CSetup9x::CSetup9x(CSetupSource* source) : CSetup(source) {}

CSetup98::CSetup98(CSetupSource* source) : CSetup9x(source) {
    Log(_T("CSetup98::CSetup98() : Windows 98\n"));
}

CSetupMe::CSetupMe(CSetupSource* source) : CSetup9x(source) {
    Log(_T("CSetupMe::CSetupMe() : Windows Millennium Edition\n"));
}

DWORD CSetup9x::LsFindANameForThePrinter(CSetupError& error, CString& name, LPCTSTR baseName) {
    return FindName(error, name, baseName, false);
}

// The spooler's name for the Windows 95, 98 and Me platform. LsAddMonitor and LsAddPrinterDriver
// both pass it, so monitors and driver are registered for the same environment.
CString CSetup9x::GetEnvironment() { return _T("Windows 4.0"); }

CString CSetup9x::GetMonitorDllName() { return Desc()->GetMonitorDllName9x(); }

// The error record stays as it was, so only the return value tells the caller that this step does
// not exist here.
DWORD CSetup9x::LsLaunchInf(CSetupError&) { return ERROR_CALL_NOT_IMPLEMENTED; }

// Registers the two monitors one after the other and returns the first failure. When the language
// monitor fails, the port monitor has already been registered and is not taken back here.
DWORD CSetup9x::LsAddMonitor(CSetupError& error) {
    const LPCTSTR where = _T("CSetup9x::LsAddMonitor()");
    if (DWORD r = AddOneMonitor(error, Desc()->GetMonitorName(), GetEnvironment(),
                                GetMonitorDllName(), where);
        r != ERROR_SUCCESS)
        return r;
    // The language monitor's name doubles as its file name. With ".dll" added, a name of 255
    // characters just reaches the limit of 259, and one of 256 is refused.
    const CString name = Desc()->GetLanguageMonitorName9x();
    const CString library = name + _T(".dll");
    if (library.GetLength() > kMaxPath) {
        error.Set(_T("LsAddMonitor()"), ERROR_INVALID_PARAMETER,
                  _T("Language monitor file name longer than %d characters: %s"), kMaxPath,
                  library.GetString());
        LogFailure(where, error);
        return ERROR_INVALID_PARAMETER;
    }
    return AddOneMonitor(error, name, _T("Windows 4.0"), library, where);
}

// The registry settings must be written before the base class asks the spooler for the port,
// because they are what lets the monitor's AddPort run silently. A key that cannot be opened is
// only logged; the result then comes from the base class's step.
DWORD CSetup9x::LsAddPort(CSetupError& error) {
    const CString monitor = Desc()->GetMonitorName();
    const CString port = Desc()->GetPortName();
    // A backslash in either name would name another key.
    if (monitor.Find(_T('\\')) >= 0 || port.Find(_T('\\')) >= 0) {
        error.Set(_T("LsAddPort()"), ERROR_INVALID_PARAMETER,
                  _T("A backslash in the monitor or port name: %s, %s"), monitor.GetString(),
                  port.GetString());
        LogFailure(_T("CSetup::LsAddPort()"), error);
        return ERROR_INVALID_PARAMETER;
    }
    CString monitorKey, portKey;
    monitorKey.Format(_T("\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\%s"),
                      monitor.GetString());
    portKey.Format(_T("\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\%s\\%s\\%s"),
                   monitor.GetString(), _T("Ports"), port.GetString());
    // Only the port's key is measured, since it begins with the monitor's whole path and is the
    // longer one. Its fixed parts take 56 characters, which leaves 203 for the two names together.
    if (portKey.GetLength() > kMaxPath) {
        error.Set(_T("LsAddPort()"), ERROR_INVALID_PARAMETER,
                  _T("Key path longer than %d characters: HKEY_LOCAL_MACHINE%s"), kMaxPath,
                  portKey.GetString());
        LogFailure(_T("CSetup::LsAddPort()"), error);
        return ERROR_INVALID_PARAMETER;
    }
    // SilentInstall sits on the monitor's key, not below the port, so adding another port for the
    // same monitor overwrites it.
    if (RegKey key; OpenOrCreate(monitorKey, key))
        WriteText(key.get(), _T("SilentInstall"), port);
    else
        Log(_T("CSetup9x::LsAddPort() : Unable to create key HKEY_LOCAL_MACHINE%s\n"),
            monitorKey.GetString());
    if (RegKey key; OpenOrCreate(portKey, key)) {
        WriteNumber(key.get(), _T("PortNumber"), kTcpPort);
        WriteText(key.get(), _T("IPAddress"), PortAddress());
    } else {
        Log(_T("CSetup9x::LsAddPort() : Unable to create key HKEY_LOCAL_MACHINE%s\n"),
            portKey.GetString());
    }
    return CSetup::LsAddPort(error);
}

// Describes the driver in a DRIVER_INFO_3 and hands it to the local spooler. The structure holds
// bare pointers, so the strings and the dependent-file vector must live until AddPrinterDriver
// returns.
DWORD CSetup9x::LsAddPrinterDriver(CSetupError& error) {
    const std::vector<CString>& files = Desc()->GetDependentFiles();
    // Each name and its zero, then the closing zero.
    CString shown = _T("<");
    // For a.dll and b.dll this holds a.dll, 0, b.dll, 0, 0, which is 13 characters, while the log
    // form reads <a.dll, b.dll, >. Without files it is a single zero. No name may be empty, as two
    // zeros in a row end the list for its reader.
    std::vector<TCHAR> dependent;
    for (const CString& file : files) {
        dependent.insert(dependent.end(), file.GetString(), file.GetString() + file.GetLength());
        dependent.push_back(0);
        shown += file + _T(", ");
    }
    dependent.push_back(0);
    shown += _T(">");
    if (dependent.size() > static_cast<size_t>(kMaxDependentChars)) {
        error.Set(_T("LsAddPrinterDriver()"), ERROR_INVALID_PARAMETER,
                  _T("Dependent files longer than %d characters: %s"), kMaxDependentChars,
                  shown.GetString());
        LogFailure(_T("CSetup::LsAddPrinterDriver()"), error);
        return ERROR_INVALID_PARAMETER;
    }
    CString name = Desc()->GetPrinterModelName();
    CString environment = GetEnvironment();
    CString module = Desc()->GetPrinterDriverModuleName9x();
    CString help = Desc()->GetPrinterDriverHelpFile9x();
    CString monitor = Desc()->GetLanguageMonitorName9x();
    CString datatype = Desc()->GetPrinterDriverDataType9x();
    DRIVER_INFO_3 info{};
    info.cVersion = 0;
    info.pName = name.GetBuffer();
    info.pEnvironment = environment.GetBuffer();
    // One module serves as driver, data and configuration file, which is why the failure text
    // prints it three times.
    LPTSTR driverFile = module.GetBuffer();
    info.pDriverPath = driverFile;
    info.pDataFile = driverFile;
    info.pConfigFile = driverFile;
    info.pHelpFile = help.GetBuffer();
    info.pDependentFiles = dependent.data();
    info.pMonitorName = monitor.GetBuffer();
    info.pDefaultDataType = datatype.GetBuffer();
    BOOL added = AddPrinterDriver(nullptr, 3, reinterpret_cast<LPBYTE>(&info));
    // The error code is read at once, before releasing and formatting the strings can change the
    // thread's last error.
    DWORD code = added ? ERROR_SUCCESS : GetLastError();
    // GetBuffer hands out the raw buffer, and ReleaseBuffer measures the length again up to the
    // zero. That has to happen before the strings are used in the error text.
    for (CString* text : {&name, &environment, &module, &help, &monitor, &datatype})
        text->ReleaseBuffer();
    if (code == ERROR_SUCCESS) return ERROR_SUCCESS;
    error.Set(_T("LsAddPrinterDriver()"), code,
              _T("AddPrinterDriver(%d, %s, %s, %s, %s, %s, %s, %s, %s, %s)"),
              static_cast<int>(info.cVersion), name.GetString(), environment.GetString(),
              module.GetString(), module.GetString(), module.GetString(), help.GetString(),
              shown.GetString(), monitor.GetString(), datatype.GetString());
    LogFailure(_T("CSetup::LsAddPrinterDriver()"), error);
    return code;
}

// Refers to the port and the driver by name, so both must already be known to the spooler: this
// step has to follow LsAddPort and LsAddPrinterDriver.
DWORD CSetup9x::LsAddPrinter(CSetupError& error) {
    CString printer = Desc()->GetPrinterName();
    CString port = Desc()->GetPortName();
    CString driver = Desc()->GetPrinterModelName();
    CString processor = Desc()->GetPrinterDriverPrintProcessor9x();
    CString datatype = Desc()->GetPrinterDriverDataType9x();
    PRINTER_INFO_2 info{};
    info.pPrinterName = printer.GetBuffer();
    info.pPortName = port.GetBuffer();
    info.pDriverName = driver.GetBuffer();
    info.pPrintProcessor = processor.GetBuffer();
    info.pDatatype = datatype.GetBuffer();
    info.Attributes = kPrinterAttributes;
    // AddPrinter answers with a printer handle instead of a BOOL; null means failure.
    HANDLE added = AddPrinter(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    DWORD code = added ? ERROR_SUCCESS : GetLastError();
    for (CString* text : {&printer, &port, &driver, &processor, &datatype}) text->ReleaseBuffer();
    if (added) {
        // Closing the handle ends only this access. The printer stays installed.
        ClosePrinter(added);
        return ERROR_SUCCESS;
    }
    error.Set(_T("LsAddPrinter()"), code,
              _T("AddPrinter(%s, %s, %s, %s, %s, %s, %s, 0x%08x, %s, %s, %s, 0x%08x, 0x%08x, ")
              _T("0x%08x, %d, %d, %d, %d, %d, %d, %d)"),
              OrNull(info.pServerName), OrNull(printer), OrNull(info.pShareName), OrNull(port),
              OrNull(driver), OrNull(info.pComment), OrNull(info.pLocation),
              PointerBits(info.pDevMode), OrNull(info.pSepFile), OrNull(processor),
              OrNull(datatype), PointerBits(info.pParameters),
              PointerBits(info.pSecurityDescriptor), static_cast<unsigned>(info.Attributes),
              static_cast<int>(info.Priority), static_cast<int>(info.DefaultPriority),
              static_cast<int>(info.StartTime), static_cast<int>(info.UntilTime),
              static_cast<int>(info.Status), static_cast<int>(info.cJobs),
              static_cast<int>(info.AveragePPM));
    LogFailure(_T("CSetup::LsAddPrinter()"), error);
    return code;
}
