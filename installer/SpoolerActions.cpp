// The installer actions on the spooler's drivers, monitors and folders, and the
// multi-text registry values a 9x driver installation needs.
#include <cstring>
#include <string>

#include "Ostrid.h"
#include "OstridLog.h"
#include "OstridStart.h"
#include "ServiceWait.h"

namespace {

// Makes a null text empty, because the log's "%s" and the std::string concatenation below need a
// real string.
const char* Text(const char* text) { return text ? text : ""; }

// Decides whether DeleteLanguageMonitor restarts the spooler service; for other system codes it
// only pauses.
bool IsNtFamily(int code) {
    return code == OS_WINNT4 || code == OS_WIN2000 || code == OS_WINXP || code == OS_VISTA;
}

constexpr const char* kMonitorsKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";

// The five files of the driver, each with its terminating zero, then one more.
constexpr char kDependentFiles[] = "glimo.drv\0UNIDRV.DLL\0unidrv.hlp\0ICONLIB.DLL\0DMCOLOR.DLL\0";
// The names with their zeros take 10 + 11 + 11 + 12 + 12 = 56 bytes. The zero the compiler adds to
// the literal is the 57th and serves as the empty string that ends a REG_MULTI_SZ list.
static_assert(sizeof kDependentFiles == 57);

// Deletes the driver for the current system's environment, which is what the null second argument
// selects.
bool MyDeletePrinterDriver(const char* name) {
    WriteLog("MyDeletePrinterDriver( %s )", Text(name));
    SetLastError(ERROR_SUCCESS);
    if (DeletePrinterDriverA(nullptr, nullptr, const_cast<LPSTR>(Text(name)))) {
        WriteLog("MyDeletePrinterDriver OK");
        return true;
    }
    // Kept in a local before anything is logged, so that the number and the text in the line
    // describe the same error.
    const DWORD error = GetLastError();
    WriteLog("MyDeletePrinterDriver KO : %d %s", static_cast<int>(error), GetErrorText(error));
    return false;
}

// Lets go of the monitor, asks the spooler to delete it, and falls back to removing its registry
// key. The results of the stop and the start are not looked at: the deletion is tried either way.
bool DeleteLanguageMonitor(const char* name) {
    // The spooler holds a loaded monitor: a restart lets it go first.
    if (IsNtFamily(OstridSystemCode())) {
        StopServiceAndWait("spooler");
        Sleep(500);
        StartServiceAndWait("spooler");
        Sleep(100);
    } else {
        Sleep(1000);
    }
    SetLastError(ERROR_SUCCESS);
    WriteLog("DeleteLanguageMonitor( %s )", Text(name));
    if (DeleteMonitorA(nullptr, nullptr, const_cast<LPSTR>(Text(name)))) return true;
    WriteLog("DeleteLanguageMonitor : %s", GetErrorText(GetLastError()));
    // The fallback after the spooler refused. The answer stays false even when the key goes, since
    // it reports the spooler's deletion only.
    const std::string key = std::string(kMonitorsKey) + "\\" + Text(name);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    return false;
}

// Sets one REG_MULTI_SZ value below the local machine, creating the key when it does not exist.
// The data is stored as given, so the caller supplies the list's closing zeros and counts them in
// the size.
bool WriteMultiStringValue(const char* valueName, const char* keyPath, const BYTE* data,
                           DWORD size) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, Text(keyPath), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool set = RegSetValueExA(key, valueName, 0, REG_MULTI_SZ, data, size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

// The common body of the two exported setters below: the first argument is the export's name for
// the log, and the bool of the write becomes 1 or 0.
int SetMultiStringValue(const char* what, const char* valueName, const char* keyPath,
                        const BYTE* data, DWORD size) {
    WriteLog("Entering %s ", what);
    WriteLog("index est egal a %d ", static_cast<int>(size));
    if (WriteMultiStringValue(valueName, keyPath, data, size)) {
        WriteLog("%s ok ", what);
        return 1;
    }
    WriteLog("%s ko ", what);
    return 0;
}

}  // namespace

int WINAPI DeleteGlimoraPrinterDriver(LPCSTR driverName) {
    return MyDeletePrinterDriver(driverName) ? 1 : 0;
}

int WINAPI MyDeletePrinterDriverPP(LPCSTR driverName, LPCSTR environment) {
    WriteLog("DeletePrinterDriver %s %s", Text(driverName), Text(environment));
    // A null environment is passed on as null, meaning the current system's; only the driver name
    // is replaced by an empty text.
    if (DeletePrinterDriverA(nullptr, const_cast<LPSTR>(environment),
                             const_cast<LPSTR>(Text(driverName)))) {
        WriteLog("DeletePrinterDriver OK");
        return 1;
    }
    const DWORD error = GetLastError();
    WriteLog("DeletePrinterDriver KO : %d %s", static_cast<int>(error), GetErrorText(error));
    return 0;
}

int WINAPI DeleteGlimoraLanguageMonitor(LPCSTR monitorName) {
    return DeleteLanguageMonitor(monitorName) ? 1 : 0;
}

// Registers a Windows 9x driver with the spooler from a level 3 description. Null texts reach the
// spooler as null, while the log shows them as empty.
int WINAPI MyAdd9xPrinterDriver(LPCSTR name, LPCSTR driverPath, LPCSTR dataFile, LPCSTR configFile,
                                LPCSTR monitorName, LPCSTR defaultDataType, LPCSTR dependentFiles,
                                LPCSTR helpFile) {
    WriteLog("Add9xPrinterDriver %s, %s, %s, %s, %s, %s, %s, %s", Text(name), Text(driverPath),
             Text(dataFile), Text(configFile), Text(monitorName), Text(defaultDataType),
             Text(dependentFiles), Text(helpFile));
    DRIVER_INFO_3A info{};
    info.cVersion = 0;
    info.pName = const_cast<LPSTR>(name);
    // The spooler's own name for the Windows 9x environment; it goes together with version 0
    // above.
    info.pEnvironment = const_cast<LPSTR>("Windows 4.0");
    info.pDriverPath = const_cast<LPSTR>(driverPath);
    info.pDataFile = const_cast<LPSTR>(dataFile);
    info.pConfigFile = const_cast<LPSTR>(configFile);
    info.pHelpFile = const_cast<LPSTR>(helpFile);
    // A list of zero-terminated names closed by an empty one. The "%s" in the log line above
    // therefore shows its first name only.
    info.pDependentFiles = const_cast<LPSTR>(dependentFiles);
    info.pMonitorName = const_cast<LPSTR>(monitorName);
    info.pDefaultDataType = const_cast<LPSTR>(defaultDataType);
    if (AddPrinterDriverA(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) return 1;
    WriteLog(
        "l'ajout du driver d'impression 9X %s a \xe9"
        "chou\xe9 : %s",
        Text(name), GetErrorText(GetLastError()));
    return 0;
}

// Asks for the driver directory of the environment, a null one meaning the current system's. The
// size counts bytes, and the result is whatever WriteLog returns on both paths.
int WINAPI MyGetPrinterDriverDirectory(LPCSTR environment, LPSTR buffer, DWORD size) {
    DWORD needed = 0;
    if (GetPrinterDriverDirectoryA(nullptr, const_cast<LPSTR>(environment), 1,
                                   reinterpret_cast<LPBYTE>(buffer), size, &needed))
        return WriteLog("PrinterDriverDirectory: %s", buffer);
    return WriteLog("PrinterDriverDirectory: FAILED. GetLastError() = %d",
                    static_cast<int>(GetLastError()));
}

int WINAPI MyGetPrintProcessorDirectory(LPCSTR environment, LPSTR buffer, DWORD size) {
    DWORD needed = 0;
    GetPrintProcessorDirectoryA(nullptr, const_cast<LPSTR>(environment), 1,
                                reinterpret_cast<LPBYTE>(buffer), size, &needed);
    // After a failure the caller's buffer holds what it held: read within its size.
    const int length = buffer ? static_cast<int>(strnlen(buffer, size)) : 0;
    // The precision stops the output after that many characters, so a buffer of 260 bytes without
    // a zero prints 260 characters. A null buffer has length 0 and prints nothing.
    return WriteLog("PrintProcessorDirectory: %.*s", length, buffer ? buffer : "");
}

// Passes the array's full 57 bytes by sizeof; a string length would stop at the first zero and
// store 9.
int WINAPI SetMultiStringFieldValueKeyDependentFiles(LPCSTR valueName, LPCSTR keyPath) {
    return SetMultiStringValue("SetMultiStringFieldValueKeyDependentFiles", valueName, keyPath,
                               reinterpret_cast<const BYTE*>(kDependentFiles),
                               sizeof kDependentFiles);
}

// Stores an empty list: with a size of 0 no byte is taken, and the one-byte array only provides a
// valid address.
int WINAPI SetMultiStringFieldValueKeyPreviousNames(LPCSTR valueName, LPCSTR keyPath) {
    static const BYTE kEmpty[1] = {0};
    return SetMultiStringValue("SetMultiStringFieldValueKeyPreviousNames", valueName, keyPath,
                               kEmpty, 0);
}
