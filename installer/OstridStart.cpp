/*
 * A run is opened and closed here: a start call opens the log, finds out which Windows it is on,
 * and binds the device installation entry points that system needs. Load and
 * LoadInstDLLAppendLogFile differ only in the log's name and in whether it is emptied or
 * continued. The results live in two library-wide objects, the system code and the bindings, which
 * later actions read. UnLoad ends the run by freeing the libraries, clearing the bindings and
 * closing the log last.
 */
#include "OstridStart.h"

#include <cstdio>
#include <cstring>

#include "Ostrid.h"
#include "OstridLog.h"

namespace {

// The log path's buffer: 256 characters and the terminating zero.
constexpr size_t kLogPathSize = 257;

// NT4 is left out here, so a run on it binds neither newdev.dll nor setupapi.dll and still starts
// with success.
bool IsNtFamily(int code) { return code == OS_WIN2000 || code == OS_WINXP || code == OS_VISTA; }

// Opens the log in the Windows folder: a fresh file, or the existing one to be
// appended to. A path that would not fit its buffer leaves the run without a log.
void OpenLog(const char* fileName, bool append) {
    char path[kLogPathSize];
    const UINT folder = GetWindowsDirectoryA(path, sizeof path);
    // GetWindowsDirectoryA answers the length without the zero, or the size it needs when the
    // buffer is too small, so both cases are checked. With a folder of 10 characters and
    // "Ostrid.log", 10 + 1 + 10 = 21 is below 257 and fits.
    if (folder == 0 || folder >= sizeof path || folder + 1 + std::strlen(fileName) >= sizeof path)
        return;
    std::strcat(path, "\\");
    std::strcat(path, fileName);
    // A run started again replaces its earlier log handle rather than leaving it
    // open: the earlier handle would keep the file from being opened anew.
    CloseOstridLog();
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // No check is needed: a failed CreateFileA answers INVALID_HANDLE_VALUE, the very value that
    // means "no log", and WriteLog then does nothing.
    OstridLogFile() = file;
}

// An entry point found by name, as the type it is declared with (through the
// generic function type, which any function pointer converts to and from).
template <class Entry>
Entry EntryPoint(HMODULE module, const char* name) {
    return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The slot is written even when the name is missing, so it then holds null and not a pointer from
// before. The error code is logged in hexadecimal.
template <class Entry>
bool Bind(HMODULE module, const char* name, Entry& entry) {
    entry = EntryPoint<Entry>(module, name);
    if (entry) return true;
    WriteLog("GetProcAddress %s ko : %x", name, static_cast<unsigned>(GetLastError()));
    return false;
}

// Newdev.dll is needed for one entry point only, and without it the whole start fails.
int BindNewdev() {
    OstridBindings& bound = OstridBound();
    WriteLog("using newdev.dll");
    bound.newdev = LoadLibraryA("newdev.dll");
    if (!bound.newdev) {
        WriteLog("LoadLibrary( newdev.dll ) ko : %x", static_cast<unsigned>(GetLastError()));
        return 0;
    }
    bound.UpdateDriverForPlugAndPlayDevicesA =
        EntryPoint<decltype(bound.UpdateDriverForPlugAndPlayDevicesA)>(
            bound.newdev, "UpdateDriverForPlugAndPlayDevicesA");
    if (!bound.UpdateDriverForPlugAndPlayDevicesA) {
        WriteLog("GetProcAddress ko : %x", static_cast<unsigned>(GetLastError()));
        // The handle is cleared along with the library's release, or UnLoad would free it a second
        // time.
        FreeLibrary(bound.newdev);
        bound.newdev = nullptr;
        return 0;
    }
    return 1;
}

int BindSetupApi(int code) {
    OstridBindings& bound = OstridBound();
    WriteLog("using setupapi.dll");
    HMODULE m = LoadLibraryA("setupapi.dll");
    // The handle is stored before any entry is bound, so that UnLoad frees the library even when
    // the binding below ends incomplete.
    bound.setupapi = m;
    if (!m) {
        WriteLog("LoadLibrary( setupapi.dll ) ko : %x", static_cast<unsigned>(GetLastError()));
        return 0;
    }
    SetupApiEntries& e = bound.setup;
    // Every entry point is looked up, also after one is missing, so that the log
    // names them all.
    bool all = true;
    // The &= calls Bind whatever `all` already holds; an && would skip the remaining names after
    // the first miss.
    all &= Bind(m, "SetupDiCreateDeviceInfoList", e.SetupDiCreateDeviceInfoList);
    all &= Bind(m, "SetupDiCreateDeviceInfoA", e.SetupDiCreateDeviceInfoA);
    all &= Bind(m, "SetupDiDestroyDeviceInfoList", e.SetupDiDestroyDeviceInfoList);
    all &= Bind(m, "SetupDiSetDeviceRegistryPropertyA", e.SetupDiSetDeviceRegistryPropertyA);
    all &= Bind(m, "SetupDiRegisterDeviceInfo", e.SetupDiRegisterDeviceInfo);
    all &= Bind(m, "SetupDiOpenDeviceInfoA", e.SetupDiOpenDeviceInfoA);
    all &= Bind(m, "SetupDiOpenDevRegKey", e.SetupDiOpenDevRegKey);
    all &= Bind(m, "SetupDiRemoveDevice", e.SetupDiRemoveDevice);
    all &= Bind(m, "SetupDiInstallDevice", e.SetupDiInstallDevice);
    all &= Bind(m, "SetupDiCallClassInstaller", e.SetupDiCallClassInstaller);
    all &= Bind(m, "SetupDiGetDeviceInstanceIdA", e.SetupDiGetDeviceInstanceIdA);
    all &= Bind(m, "SetupDiCreateDevRegKeyA", e.SetupDiCreateDevRegKeyA);
    all &= Bind(m, "SetupOpenInfFileA", e.SetupOpenInfFileA);
    all &= Bind(m, "SetupCloseInfFile", e.SetupCloseInfFile);
    all &= Bind(m, "SetupCloseFileQueue", e.SetupCloseFileQueue);
    all &= Bind(m, "SetupInitDefaultQueueCallbackEx", e.SetupInitDefaultQueueCallbackEx);
    all &= Bind(m, "SetupOpenFileQueue", e.SetupOpenFileQueue);
    all &= Bind(m, "SetupInstallFromInfSectionA", e.SetupInstallFromInfSectionA);
    all &= Bind(m, "SetupInstallFilesFromInfSectionA", e.SetupInstallFilesFromInfSectionA);
    all &= Bind(m, "SetupDefaultQueueCallbackA", e.SetupDefaultQueueCallbackA);
    all &= Bind(m, "SetupCommitFileQueueA", e.SetupCommitFileQueueA);
    all &= Bind(m, "SetupTermDefaultQueueCallback", e.SetupTermDefaultQueueCallback);
    all &= Bind(m, "SetupDiEnumDeviceInterfaces", e.SetupDiEnumDeviceInterfaces);
    all &= Bind(m, "SetupDiRemoveDeviceInterface", e.SetupDiRemoveDeviceInterface);
    // On Windows 98 and Me this entry is not asked for: its slot stays null there and does not
    // count as missing.
    if (IsNtFamily(code)) all &= Bind(m, "SetupCopyOEMInfA", e.SetupCopyOEMInfA);
    all &= Bind(m, "SetupDiEnumDeviceInfo", e.SetupDiEnumDeviceInfo);
    all &= Bind(m, "SetupDiGetClassDevsA", e.SetupDiGetClassDevsA);
    all &= Bind(m, "SetupDiGetDeviceRegistryPropertyA", e.SetupDiGetDeviceRegistryPropertyA);
    return all ? 1 : 0;
}

// The log comes first because detection and binding report into it. A failure does not undo the
// earlier steps: the log and a loaded setupapi.dll stay open until UnLoad.
int Start(const char* logFileName, bool append) {
    OpenLog(logFileName, append);
    // The banner parts this run from earlier ones in the same file; its empty lines still carry
    // the time stamp.
    if (append) {
        WriteLog("%s", "");
        WriteLog("=============================================================");
        WriteLog("========================== New LOG ==========================");
        WriteLog("=============================================================");
        WriteLog("%s", "");
    }
    if (!DetectOs()) return 0;
    const int code = OstridSystemCode();
    if (IsNtFamily(code) && !BindNewdev()) return 0;
    // Windows 95, NT4 and an undetected system fall through to the 1 below with nothing bound.
    if (code == OS_WIN98 || code == OS_WINME || IsNtFamily(code)) return BindSetupApi(code);
    return 1;
}

}  // namespace

// UnLoad does not reset this code, so it keeps its last value between runs.
int& OstridSystemCode() {
    static int code = OS_UNKNOWN;
    return code;
}

OstridBindings& OstridBound() {
    static OstridBindings bound;
    return bound;
}

int DetectOs() {
    OSVERSIONINFOEXA info{};
    info.dwOSVersionInfoSize = sizeof info;
    // Older systems refuse the extended structure's size, so the call is repeated with the basic
    // one. The fields used below are in both.
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) {
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) return 0;
    }
    struct Row {
        DWORD platform;
        DWORD major;
        DWORD minor;  // any minor when kAnyMinor
        int code;
        const char* name;
    };
    constexpr DWORD kAnyMinor = 0xFFFFFFFF;
    static const Row kRows[] = {
        {VER_PLATFORM_WIN32_NT, 4, kAnyMinor, OS_WINNT4, "Windows NT4"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, OS_WIN95, "Windows 95"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, OS_WIN98, "Windows 98"},
        {VER_PLATFORM_WIN32_NT, 5, 0, OS_WIN2000, "Windows 2000"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, OS_WINME, "Windows Me"},
        {VER_PLATFORM_WIN32_NT, 5, 1, OS_WINXP, "Windows XP"},
        {VER_PLATFORM_WIN32_NT, 6, kAnyMinor, OS_VISTA, "Windows VISTA"},
    };
    if (info.dwPlatformId != VER_PLATFORM_WIN32_NT &&
        info.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS) {
        WriteLog("OS inconnu");
        return 0;
    }
    // The first matching row wins. NT 5.1 passes over the rows for 4.x and 5.0 and gives OS_WINXP;
    // NT 6.1 matches the row for any 6.x and gives OS_VISTA.
    for (const Row& row : kRows) {
        if (row.platform == info.dwPlatformId && row.major == info.dwMajorVersion &&
            (row.minor == kAnyMinor || row.minor == info.dwMinorVersion)) {
            OstridSystemCode() = row.code;
            WriteLog("%s", row.name);
            break;
        }
    }
    return 1;
}

int WINAPI Load() { return Start("Ostrid.log", false); }

int WINAPI LoadInstDLLAppendLogFile(LPCSTR logFileName) {
    // A null name is turned into an empty text because OpenLog measures it with strlen.
    return Start(logFileName ? logFileName : "", true);
}

// The answer is only that of closing the log: 1, 0 when the close failed, or -1 when none was
// open.
int WINAPI UnLoad() {
    WriteLog("UnLoad()");
    OstridBindings& bound = OstridBound();
    if (bound.newdev) FreeLibrary(bound.newdev);
    if (bound.setupapi) FreeLibrary(bound.setupapi);
    // Emptying the bindings drops pointers into libraries just released, and makes a second UnLoad
    // free nothing.
    bound = OstridBindings{};
    return CloseOstridLog();
}
