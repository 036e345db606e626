// Whether the wizard may configure the PC's Wi-Fi itself: the service's own view
// of its interfaces, and the support test over the driver, the interfaces, the
// service and its library.
#include <cstring>
#include <vector>

#include "FileVersionInfo.h"
#include "NetworkInterfaceList.h"
#include "WiFiHelper.h"
#include "WifiDriver.h"
#include "WifiLog.h"
#include "wzcsapi.h"

namespace {

// Compared as whole strings with the library's ProductVersion, so any other build matches neither.
const char kOlderVersion[] = "5.1.2600.2180";
const char kNewerVersion[] = "5.1.2600.2658";
// The service lists no more interfaces than a machine has adapters.
constexpr DWORD kMaxServiceInterfaces = 64;
// 100 polls of 100 ms allow up to 10 seconds for the service to appear, on top of the waiting
// inside StartWzcService.
constexpr int kStartPolls = 100;
constexpr DWORD kPollWaitMs = 100;
constexpr DWORD kSettleWaitMs = 10000;

// Gives null when the library lacks the export, so the result must be tested before it is called.
template <class Function>
Function Bind(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(::GetProcAddress(library, name)));
}

}  // namespace

// Asks the service for its interfaces and then for the control flags of each one. enabled is
// written only once the enumeration has succeeded, so the caller should initialise it and check
// the result before using it.
DWORD IsWirelessZeroConfigurationEnabled(bool& enabled) {
    HMODULE library = ::LoadLibraryA("wzcsapi.dll");
    if (!library) {
        DWORD error = ::GetLastError();
        WifiLog("IsWirelessZeroConfigurationEnabled() : cannot load DLL (LastError=%d)",
                static_cast<int>(error));
        return error;
    }
    bool newer = false;
    CFileVersionInfo version;
    // The version selects the entry size used below. If it cannot be read, newer stays false and
    // the older size applies.
    if (version.Create("wzcsapi.dll")) newer = version.GetString("ProductVersion") == kNewerVersion;
    auto enumerate = Bind<PFN_WZCEnumInterfaces>(library, "WZCEnumInterfaces");
    auto query = Bind<PFN_WZCQueryInterface>(library, "WZCQueryInterface");
    auto deleteObject = Bind<PFN_WZCDeleteIntfObj>(library, "WZCDeleteIntfObj");

    DWORD result = ERROR_PROC_NOT_FOUND;
    INTFS_KEY_TABLE keys = {};
    // All three functions are required; if one is missing, the result stays ERROR_PROC_NOT_FOUND
    // and nothing is called.
    if (enumerate && query && deleteObject) result = enumerate(nullptr, &keys);
    if (result != ERROR_SUCCESS) {
        WifiLog("IsWirelessZeroConfigurationEnabled() : EnumInterfaces failed (error=%d)",
                static_cast<int>(result));
    } else {
        // Starts as true and is only ever lowered, so a service that lists no interfaces counts as
        // enabled.
        enabled = true;
        DWORD count = keys.pIntfs ? std::min(keys.dwNumIntfs, kMaxServiceInterfaces) : 0;
        for (DWORD i = 0; i < count && result == ERROR_SUCCESS; ++i) {
            // The entry is raw zeroed bytes because its size depends on the library version;
            // fields are reached by offset instead of through a struct.
            std::vector<BYTE> entry(newer ? WZC_NEW_ENTRY_SIZE : WZC_OLD_ENTRY_SIZE, 0);
            LPWSTR guid = keys.pIntfs[i].wszGuid;
            // Copies the pointer, not the text. The string stays in the table from the
            // enumeration, which must remain valid during the query.
            std::memcpy(&entry[WZC_ENTRY_GUID], &guid, sizeof guid);
            DWORD outFlags = 0;
            result = query(nullptr, INTF_ENABLED_QUERY, entry.data(), &outFlags);
            if (result != ERROR_SUCCESS) {
                int chars =
                    guid ? ::WideCharToMultiByte(CP_ACP, 0, guid, -1, nullptr, 0, nullptr, nullptr)
                         : 0;
                // At least one zero byte is allocated, so text is a valid empty string when the
                // GUID is null or cannot be converted. Otherwise chars already includes the
                // terminator, because the length was given as -1.
                std::vector<char> text(static_cast<size_t>(std::max(chars, 1)), 0);
                if (chars > 0)
                    ::WideCharToMultiByte(CP_ACP, 0, guid, -1, text.data(), chars, nullptr,
                                          nullptr);
                WifiLog(
                    "IsWirelessZeroConfigurationEnabled() : QueryInterface failed (error=%d) "
                    "for %s",
                    static_cast<int>(result), text.data());
                break;
            }
            DWORD flags;
            // memcpy reads the flags without assuming that the offset is aligned for a DWORD.
            std::memcpy(&flags, &entry[WZC_ENTRY_CTL_FLAGS], sizeof flags);
            // One interface without the flag settles the answer, but the loop goes on so that a
            // later query error is still returned.
            if (!(flags & INTFCTL_ENABLED)) enabled = false;
            // Releases what the query attached to the entry; the vector frees only its own bytes.
            deleteObject(entry.data());
        }
    }
    // The function pointers are dead after this, so every call through them has to come earlier.
    if (!::FreeLibrary(library)) {
        DWORD error = ::GetLastError();
        WifiLog("IsWirelessZeroConfigurationEnabled() : FreeLibrary failed (error=%d)",
                static_cast<int>(error));
        return error;
    }
    return result;
}

// Checks the conditions from cheap to costly: driver handle, interfaces, service, library version.
// A failure skips the later stages, so the service is not started for a PC that has already
// failed. The test is not passive: it saves settings to each interface, may start the service and
// can block for many seconds.
bool RunWifiConfigurationSupportTest() {
    WifiLog("IsWifiConfigurationSupported()");
    bool supported = true;
    HANDLE driver = CreateDriverHandler();
    if (driver == INVALID_HANDLE_VALUE) {
        WifiLog("IsWifiConfigurationSupported() : Condition #1 NOK (CreateDriverHandler fails)");
        WifiLog("IsWifiConfigurationSupported() returns %s", "false");
        return false;
    }
    // The handle only proved that the driver can be opened, and is given back before the
    // interfaces are examined.
    ReleaseDriverHandler(driver);
    WifiLog("IsWifiConfigurationSupported() : Condition #1 OK (CreateDriverHandler succeeds)");

    CNetworkInterfaceList list;
    CPtrArray interfaces;
    // Owns the interface objects placed in the array and deletes them on every way out, including
    // the early returns. It is declared after list and interfaces, so it is destroyed before them.
    struct Copies {
        CPtrArray& array;
        ~Copies() {
            for (int i = 0; i < array.GetSize(); ++i)
                delete static_cast<CNetworkInterface*>(array[i]);
            array.RemoveAll();
        }
    } copies{interfaces};
    if (list.GetNetworkInterfaces(IT_WIFI, interfaces) != ERROR_SUCCESS) {
        WifiLog("IsWifiConfigurationSupported() : Condition #2 NOK (GetNetworkInterfaces fails)");
        supported = false;
    } else if (interfaces.GetSize() == 0) {
        WifiLog("IsWifiConfigurationSupported() : Condition #2 NOK (no WiFi interfaces found)");
        supported = false;
    }
    if (!supported) {
        WifiLog("IsWifiConfigurationSupported() returns %s", "false");
        return false;
    }
    // The loop does not stop at the first failure, so every interface is traced and tried and the
    // log shows them all.
    for (int i = 0; i < interfaces.GetSize(); ++i) {
        auto* networkInterface = static_cast<CNetworkInterface*>(interfaces[i]);
        networkInterface->Trace();
        // Writing the parameters back is the actual test of whether the interface takes settings.
        if (networkInterface->SaveWiFiParametersToDevice() != ERROR_SUCCESS) {
            WifiLog(
                "IsWifiConfigurationSupported() : Condition #2 NOK (SaveWiFiParametersToDevice "
                "fails)");
            supported = false;
        }
    }

    if (supported) {
        // Remembers the state found, which decides at the end whether the service is stopped
        // again.
        bool wasRunning = CWiFiHelper::IsWzcServiceRunning();
        bool running = wasRunning;
        if (!running) {
            CWiFiHelper::StartWzcService();
            // StartWzcService returns nothing and may have given up, so the state is polled here.
            // If the service runs by now, the first poll ends the loop without a pause.
            for (int poll = 0; poll < kStartPolls && !running; ++poll) {
                running = CWiFiHelper::IsWzcServiceRunning();
                if (!running) ::Sleep(kPollWaitMs);
            }
        }
        supported = running;
        if (running) {
            bool enabled = false;
            DWORD error = IsWirelessZeroConfigurationEnabled(enabled);
            if (error != ERROR_SUCCESS)
                WifiLog(
                    "IsWifiConfigurationSupported() : Condition #3 NOK "
                    "(IsWirelessZeroConfigurationEnabled failed)");
            // A failed query counts the same as an interface that Windows does not configure.
            if (error != ERROR_SUCCESS || !enabled) {
                WifiLog(
                    "IsWifiConfigurationSupported() : Condition #3 NOK (WZC is NOT set up to use "
                    "Windows to configure WiFi)");
                supported = false;
            }
            ::Sleep(kSettleWaitMs);
            // Stops the service only if this test started it. The settling wait before this comes
            // first in either case, so a service that was already running costs the 10 seconds
            // too.
            if (!wasRunning) CWiFiHelper::StopWzcService();
        }
    }

    if (supported) {
        CFileVersionInfo version;
        if (version.Create("wzcsapi.dll")) {
            CString text = version.GetString("ProductVersion");
            WifiLog("INFORMATION : wzcsapi.dll version is %s", static_cast<LPCSTR>(text));
            // Only the two listed builds pass; a newer one is refused as well, until its version
            // string is added.
            if (text != kOlderVersion && text != kNewerVersion) {
                WifiLog(
                    "IsWifiConfigurationSupported() : Condition #4 NOK (wzcsapi.dll version is NOT "
                    "supported)");
                supported = false;
            }
        }
    }
    WifiLog("IsWifiConfigurationSupported() returns %s", supported ? "true" : "false");
    return supported;
}
