/*
 * Wraps wlanapi.dll behind function pointers looked up at run time, so a missing library or export
 * becomes an error code instead of a load failure. The constructor loads the library and fills the
 * pointers, and the destructor unloads it. Each forwarding method tests its own pointer, casts it
 * to the real signature and calls through it. A session runs from opening a client handle, through
 * fetching a network list and freeing it, to closing the handle.
 */
#include "VistaNativeWifiApi.h"

#include <cstdio>

#include "WifiLog.h"
#include "Utility.h"

namespace {

// Turns an untyped entry point into a callable one. Nothing checks the signature, so Function must
// match the export exactly; callers test the pointer for null first.
template <class Function>
Function As(FARPROC entry) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(entry));
}

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" as a GUID.
bool ParseGuid(const CString& text, GUID* guid) {
    if (text.GetLength() != 36) return false;
    unsigned data1 = 0, data2 = 0, data3 = 0, bytes[8] = {};
    char tail = 0;
    // The trailing %c detects groups that are too short. A full match uses 32 digits and 4 dashes,
    // all 36 characters, and gives 3 + 8 = 11 fields. With only 7 digits in the first group, one
    // character is left over for tail and the count becomes 12, which is refused.
    int fields = std::sscanf(text, "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x%c", &data1, &data2,
                             &data3, &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4],
                             &bytes[5], &bytes[6], &bytes[7], &tail);
    if (fields != 11) return false;
    guid->Data1 = data1;
    guid->Data2 = static_cast<WORD>(data2);
    guid->Data3 = static_cast<WORD>(data3);
    for (int i = 0; i < 8; ++i) guid->Data4[i] = static_cast<BYTE>(bytes[i]);
    return true;
}

}  // namespace

bool IsNativeWifiSystem() { return CUtility::GetVersion() == WinVista; }

// The handle must be null before InitWlanApiDll runs, because that method loads the library only
// when it finds no handle.
CVistaNativeWifiApi::CVistaNativeWifiApi() : m_hWlanApi(nullptr) { InitWlanApiDll(); }

CVistaNativeWifiApi::~CVistaNativeWifiApi() {
    if (m_hWlanApi) ::FreeLibrary(m_hWlanApi);
}

void CVistaNativeWifiApi::ClearEntryPoints() {
    m_pfnWlanSetSecuritySettings = nullptr;
    m_pfnWlanReasonCodeToString = nullptr;
    m_pfnWlanGetProfile = nullptr;
    m_pfnWlanSetProfile = nullptr;
    m_pfnWlanOpenHandle = nullptr;
    m_pfnWlanCloseHandle = nullptr;
    m_pfnWlanConnect = nullptr;
    m_pfnWlanDisconnect = nullptr;
    m_pfnWlanGetAvailableNetworkList = nullptr;
    m_pfnWlanFreeMemory = nullptr;
}

int CVistaNativeWifiApi::InitWlanApiDll() {
    WifiLog("CVistaNativeWifiApi::InitWlanApiDll()");
    // Clearing first means a failed load leaves null pointers, which the calling methods test,
    // rather than uninitialised ones.
    ClearEntryPoints();
    // A repeated call keeps the handle already held, so the single FreeLibrary in the destructor
    // still balances the single load.
    if (!m_hWlanApi) m_hWlanApi = ::LoadLibraryA("wlanapi.dll");
    if (!m_hWlanApi) {
        WifiLog("LoadLibrary failed \n");
        return 1;
    }
    WifiLog("CVistaNativeWifiApi::InitWlanApiDll() --> LoadLibrary \n");
    // An export the library lacks gives null here, and that affects only the method that needs it.
    m_pfnWlanSetSecuritySettings = ::GetProcAddress(m_hWlanApi, "WlanSetSecuritySettings");
    m_pfnWlanReasonCodeToString = ::GetProcAddress(m_hWlanApi, "WlanReasonCodeToString");
    m_pfnWlanGetProfile = ::GetProcAddress(m_hWlanApi, "WlanGetProfile");
    m_pfnWlanSetProfile = ::GetProcAddress(m_hWlanApi, "WlanSetProfile");
    m_pfnWlanOpenHandle = ::GetProcAddress(m_hWlanApi, "WlanOpenHandle");
    m_pfnWlanCloseHandle = ::GetProcAddress(m_hWlanApi, "WlanCloseHandle");
    m_pfnWlanConnect = ::GetProcAddress(m_hWlanApi, "WlanConnect");
    m_pfnWlanDisconnect = ::GetProcAddress(m_hWlanApi, "WlanDisconnect");
    m_pfnWlanGetAvailableNetworkList = ::GetProcAddress(m_hWlanApi, "WlanGetAvailableNetworkList");
    m_pfnWlanFreeMemory = ::GetProcAddress(m_hWlanApi, "WlanFreeMemory");
    return 1;
}

DWORD CVistaNativeWifiApi::WlanOpenHandle(HANDLE* handle) {
    WifiLog("CVistaNativeWifiApi::WlanOpenHandle()\n");
    if (!m_pfnWlanOpenHandle) {
        WifiLog("CVistaNativeWifiApi:: ********** WlanOpenHandle() = NULL !!! ********** \n");
        // Callers may look at the handle without the result, so it is nulled on this path too.
        if (handle) *handle = nullptr;
        return ERROR_PROC_NOT_FOUND;
    }
    if (!handle) return ERROR_INVALID_PARAMETER;
    // The API requires a place for the version it negotiated; the value is not used afterwards.
    DWORD negotiated = 0;
    HANDLE client = nullptr;
    DWORD result = As<PFN_WlanOpenHandle>(m_pfnWlanOpenHandle)(WLAN_API_VERSION_2_0, nullptr,
                                                               &negotiated, &client);
    if (result != ERROR_SUCCESS) {
        *handle = nullptr;
        WifiLog("CVistaNativeWifiApi::WlanOpenHandle() : Failed , %d \n",
                static_cast<int>(::GetLastError()));
    } else {
        *handle = client;
        WifiLog("CVistaNativeWifiApi::WlanOpenHandle() : Succeed \n");
    }
    return result;
}

DWORD CVistaNativeWifiApi::WlanCloseHandle(HANDLE handle) {
    WifiLog("CVistaNativeWifiApi::WlanCloseHandle()\n");
    if (!m_pfnWlanCloseHandle) return ERROR_PROC_NOT_FOUND;
    return As<PFN_WlanCloseHandle>(m_pfnWlanCloseHandle)(handle, nullptr);
}

DWORD CVistaNativeWifiApi::WlanGetAvailableNetworkList(HANDLE handle, CString interfaceGuid,
                                                       PWLAN_AVAILABLE_NETWORK_LIST* list) {
    WifiLog("CVistaNativeWifiApi::WlanGetAvailableNetworkList()\n");
    // Done before the checks, so the early error returns below leave the caller a null list
    // instead of a stale pointer.
    if (list) *list = nullptr;
    // The parameter is a copy, so the caller's text keeps its braces. A braced GUID of 38
    // characters becomes the 36 that ParseGuid demands.
    interfaceGuid.Remove('{');
    interfaceGuid.Remove('}');
    WifiLog("guid = %s", static_cast<LPCSTR>(interfaceGuid));
    if (!m_pfnWlanGetAvailableNetworkList) return ERROR_PROC_NOT_FOUND;
    GUID guid = {};
    if (!list || !ParseGuid(interfaceGuid, &guid)) return ERROR_INVALID_PARAMETER;
    return As<PFN_WlanGetAvailableNetworkList>(m_pfnWlanGetAvailableNetworkList)(handle, &guid, 0,
                                                                                 nullptr, list);
}

DWORD CVistaNativeWifiApi::WlanFreeMemory(PVOID pointer) {
    WifiLog("CVistaNativeWifiApi::WlanFreeMemory()\n");
    if (!m_pfnWlanFreeMemory) return ERROR_PROC_NOT_FOUND;
    As<PFN_WlanFreeMemory>(m_pfnWlanFreeMemory)(pointer);
    // The library's free function returns nothing, so success here only says that the call was
    // made.
    return ERROR_SUCCESS;
}

void CVistaNativeWifiApi::Disconnect(CString) {}

void CVistaNativeWifiApi::SetProfile() {}
