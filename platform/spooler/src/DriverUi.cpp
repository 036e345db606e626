// The spooler's calls that reach a printer driver's user-interface library: the
// printer's driver record, and the capability and document-settings queries
// that the library answers.
#include <memory>

#include "plat/Paths.h"

#include "Pack.h"
#include "winddiui.h"

namespace plat::spool {
namespace {

// Plain strings as the registry gives them, except that name comes from the printer's own record,
// which is also what picks the driver's key.
struct DriverRecord {
    std::u16string name, driverPath, dataFile, configFile, helpFile, dependentFiles, monitor,
        datatype;
};

// Goes from handle to printer record to the driver's key under the print key. An empty result is
// the whole failure signal: callers add no error of their own, so each failing step has to leave
// its reason in the last error before returning.
std::optional<DriverRecord> LoadDriverOf(HANDLE printer) {
    auto handle = LivePrinter(printer);
    if (!handle) return std::nullopt;
    DWORD error = ERROR_SUCCESS;
    auto record = LoadPrinter(handle->printer, ERROR_INVALID_PRINTER_NAME, &error);
    if (!record) {
        SetLastError(error);
        return std::nullopt;
    }
    Key key;
    std::u16string path = std::u16string(kPrintKey) + u"\\Environments\\" + kEnvironment +
                          u"\\Drivers\\Version-3\\" + record->driver;
    // The empty name is tested first because the path would then end at "Version-3\" and name the
    // parent of the driver keys instead of one driver.
    if (record->driver.empty() || OpenKey(path, KEY_READ, key) != ERROR_SUCCESS) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return std::nullopt;
    }
    HKEY k = key.get();
    // The values fill the struct by position and all have the same type, so a reordered member or
    // line would still compile and put one file's path in another's field.
    return DriverRecord{record->driver,
                        ReadString(k, u"Driver"),
                        ReadString(k, u"Data File"),
                        ReadString(k, u"Configuration File"),
                        ReadString(k, u"Help File"),
                        ReadString(k, u"Dependent Files"),
                        ReadString(k, u"Monitor"),
                        ReadString(k, u"Datatype")};
}

// The driver's UI library, loaded for one call.
class DriverUiModule {
public:
    // Any failure leaves module_ null instead of throwing, so users test the object or the pointer
    // that Find returns.
    explicit DriverUiModule(HANDLE printer) {
        auto driver = LoadDriverOf(printer);
        if (!driver) return;
        module_ = LoadLibraryW(driver->configFile.c_str());
    }
    ~DriverUiModule() {
        if (module_) FreeLibrary(module_);
    }
    // A copy would free the same module reference a second time.
    DriverUiModule(const DriverUiModule&) = delete;
    DriverUiModule& operator=(const DriverUiModule&) = delete;

    // Null means either no library or no such export; the bool conversion tells the two apart.
    // Nothing checks Fn against the real export, and the pointer is good only while this object
    // lives.
    template <class Fn>
    Fn Find(const char* name) const {
        return module_ ? reinterpret_cast<Fn>(
                             reinterpret_cast<void (*)()>(GetProcAddress(module_, name)))
                       : nullptr;
    }
    explicit operator bool() const { return module_ != nullptr; }

private:
    HMODULE module_ = nullptr;
};

// An owned printer handle.
class OpenedPrinter {
public:
    explicit OpenedPrinter(LPCWSTR name) {
        // Resetting the handle on failure means the destructor closes only what was really opened.
        if (!OpenPrinterW(const_cast<LPWSTR>(name), &handle_, nullptr)) handle_ = nullptr;
    }
    ~OpenedPrinter() {
        if (handle_) ClosePrinter(handle_);
    }
    OpenedPrinter(const OpenedPrinter&) = delete;
    OpenedPrinter& operator=(const OpenedPrinter&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace
}  // namespace plat::spool

using namespace plat::spool;

// Environment and level are checked before the printer is looked up, so a bad argument is reported
// even when the handle is bad too.
BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                              DWORD cbBuf, LPDWORD pcbNeeded) {
    std::u16string environment = FromWidth(pEnvironment);
    if (!environment.empty() && !plat::NamesEqualNoCase(environment, kEnvironment))
        return Fail(ERROR_INVALID_ENVIRONMENT);
    if (Level != 1 && Level != 3) return Fail(ERROR_INVALID_LEVEL);
    auto driver = LoadDriverOf(hPrinter);
    if (!driver) return FALSE;
    if (Level == 1) {
        return PackOne<DRIVER_INFO_1W, WCHAR>(
            *driver,
            [](auto& r, const DriverRecord& d, StringSink<WCHAR>& s) { r.pName = s.Put(d.name); },
            pDriverInfo, cbBuf, pcbNeeded);
    }
    return PackOne<DRIVER_INFO_3W, WCHAR>(
        *driver,
        [](auto& r, const DriverRecord& d, StringSink<WCHAR>& s) {
            // The same 3 as in the "Version-3" key that LoadDriverOf reads, so the two must change
            // together.
            r.cVersion = 3;
            r.pName = s.Put(d.name);
            r.pEnvironment = s.Put(kEnvironment);
            r.pDriverPath = s.Put(d.driverPath);
            r.pDataFile = s.Put(d.dataFile);
            r.pConfigFile = s.Put(d.configFile);
            r.pHelpFile = s.Put(d.helpFile, true);
            r.pDependentFiles = s.Put(d.dependentFiles, true);
            r.pMonitorName = s.Put(d.monitor, true);
            r.pDefaultDataType = s.Put(d.datatype, true);
        },
        pDriverInfo, cbBuf, pcbNeeded);
}

// Every failure found here gives -1. The port plays no part: the device name alone finds the
// printer.
int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR /*pPort*/, WORD fwCapability,
                               LPWSTR pOutput, const DEVMODEW* pDevMode) {
    if (!pDevice) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    OpenedPrinter printer(pDevice);
    if (!printer.get()) return -1;
    // Declared after the printer so that it is destroyed first: the library is unloaded while the
    // handle it was given is still open.
    DriverUiModule ui(printer.get());
    auto capabilities = ui.Find<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities");
    if (!capabilities) {
        // Set only when the library did load; otherwise the last error already tells why it did
        // not, and this would hide it.
        if (ui) SetLastError(ERROR_PROC_NOT_FOUND);
        return -1;
    }
    DWORD result = capabilities(printer.get(), const_cast<LPWSTR>(pDevice), fwCapability, pOutput,
                                const_cast<PDEVMODEW>(pDevMode));
    // A driver's failure value of 0xFFFFFFFF becomes -1 here, the same failure the checks above
    // return.
    return static_cast<int>(result);
}

// Uses the library's direct entry point if it exports one, and otherwise makes the same request
// through its property-sheet entry, in two calls.
LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                PDEVMODEW pDevModeOutput, PDEVMODEW pDevModeInput, DWORD fMode) {
    if (!LivePrinter(hPrinter)) return -1;
    DriverUiModule ui(hPrinter);
    if (auto properties = ui.Find<PFN_DrvDocumentProperties>("DrvDocumentProperties"))
        return properties(hWnd, hPrinter, pDeviceName, pDevModeOutput, pDevModeInput, fMode);
    auto sheets = ui.Find<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
    if (!sheets) {
        if (ui) SetLastError(ERROR_PROC_NOT_FOUND);
        return -1;
    }
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof(header);
    header.hPrinter = hPrinter;
    header.pszPrinterName = pDeviceName;
    header.pdmIn = pDevModeInput;
    header.pdmOut = pDevModeOutput;
    // The output buffer is taken to be as large as the UI's own device mode, which
    // the caller learnt by asking with no mode first.
    header.fMode = 0;
    // With mode 0 the library only reports how many bytes its device mode takes. The null first
    // argument means no sheet pages are being built, so the header is all it gets.
    LONG size = sheets(nullptr, reinterpret_cast<LPARAM>(&header));
    // A size query is already answered, and a zero or negative result is passed on as it came,
    // before it could be cast to an unsigned cbOut.
    if (fMode == 0 || size <= 0) return size;
    // If the first call answered 1500, cbOut becomes 1500 and the second call may fill that much
    // of pDevModeOutput, so a caller must not pass a smaller buffer.
    header.cbOut = static_cast<DWORD>(size);
    header.fMode = fMode;
    return sheets(nullptr, reinterpret_cast<LPARAM>(&header));
}
