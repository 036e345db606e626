// The native Wi-Fi interface of the later systems ("wlanapi.dll"), bound at run
// time so the library loads where it is missing, with the profile texts the
// library assembles for a network.
#pragma once

#include <afx.h>

#include "WifiTypes.h"
#include "wlanapi.h"

class AIRBRACK_CLASS CVistaNativeWifiApi {
public:
    // The profile texts, in their order.
    enum ProfileText {
        kProfileName,
        kSsid,
        kConnectionType,
        kConnectionMode,
        kAuthentication,
        kEncryption,
        kOneX,
        kKeyType,
        kProtected,
        kKeyMaterial,
        kProfileTextCount
    };

    CVistaNativeWifiApi();
    CVistaNativeWifiApi(const CVistaNativeWifiApi&) = delete;
    CVistaNativeWifiApi& operator=(const CVistaNativeWifiApi&) = delete;
    virtual ~CVistaNativeWifiApi();

    // Loads the library and binds its entry points; 1 (a missing library leaves
    // every entry point empty).
    int InitWlanApiDll();
    BOOL IsBound() const { return m_hWlanApi != nullptr; }

    // A client handle (null on failure); the call's result.
    DWORD WlanOpenHandle(HANDLE* handle);
    DWORD WlanCloseHandle(HANDLE handle);
    // The available networks of one interface (its GUID text, with or without
    // braces); the caller frees the list with WlanFreeMemory.
    DWORD WlanGetAvailableNetworkList(HANDLE handle, CString interfaceGuid,
                                      PWLAN_AVAILABLE_NETWORK_LIST* list);
    DWORD WlanFreeMemory(PVOID pointer);
    // Neither applies anything in this system.
    void Disconnect(CString interfaceGuid);
    void SetProfile();

    void SetProfileName(const CString& text) { m_Profile[kProfileName] = text; }
    void SetSsid(const CString& text) { m_Profile[kSsid] = text; }
    void SetConnectionType(const CString& text) { m_Profile[kConnectionType] = text; }
    void SetConnectionMode(const CString& text) { m_Profile[kConnectionMode] = text; }
    void SetAuthentication(const CString& text) { m_Profile[kAuthentication] = text; }
    void SetEncryption(const CString& text) { m_Profile[kEncryption] = text; }
    void SetOneX(const CString& text) { m_Profile[kOneX] = text; }
    void SetKeyType(const CString& text) { m_Profile[kKeyType] = text; }
    void SetProtected(const CString& text) { m_Profile[kProtected] = text; }
    void SetKeyMaterial(const CString& text) { m_Profile[kKeyMaterial] = text; }
    void SetInterfaceGuid(const CString& text) { m_strInterfaceGuid = text; }
    CString GetProfileText(int which) const {
        return which >= 0 && which < kProfileTextCount ? m_Profile[which] : CString();
    }
    CString GetInterfaceGuid() const { return m_strInterfaceGuid; }

private:
    void ClearEntryPoints();

    HMODULE m_hWlanApi;
    FARPROC m_pfnWlanSetSecuritySettings;
    FARPROC m_pfnWlanReasonCodeToString;
    FARPROC m_pfnWlanGetProfile;
    FARPROC m_pfnWlanSetProfile;
    FARPROC m_pfnWlanOpenHandle;
    FARPROC m_pfnWlanCloseHandle;
    FARPROC m_pfnWlanConnect;
    FARPROC m_pfnWlanDisconnect;
    FARPROC m_pfnWlanGetAvailableNetworkList;
    FARPROC m_pfnWlanFreeMemory;
    CString m_Profile[kProfileTextCount];
    CString m_strInterfaceGuid;
};

// Whether the running system is the one with the native interface.
bool IsNativeWifiSystem();
