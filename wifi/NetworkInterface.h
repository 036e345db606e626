// One network adapter of the PC as the library sees it: its identity, its IP
// configurations, its DHCP flag, its kind and (for Wi-Fi) its Wi-Fi parameters,
// with the binding of the wireless configuration service's library that the
// Wi-Fi operations use.
#pragma once

#include <afx.h>

#include <memory>
#include <vector>

#include "IpConfiguration.h"
#include "ntddndis.h"
#include "WiFiParameters.h"
#include "WifiTypes.h"

struct _IP_ADAPTER_INFO;
class CVistaNativeWifiApi;

// The native interface's default cipher and BSS type as this library's types.
_ENCRYPTION_TYPE CipherEncryption(DWORD cipher);
_NETWORK_TYPE BssNetworkType(DWORD bssType);

// The entry points of the wireless configuration service's library that exist in
// two structure layouts (Wi-Fi operations cast them to their types).
struct WZC_LAYOUT_ENTRIES {
    FARPROC pfnQueryInterface;
    FARPROC pfnSetInterface;
    FARPROC pfnRefreshInterface;
    FARPROC pfnDeleteIntfObj;
};

class AIRBRACK_CLASS CNetworkInterface {
public:
    CNetworkInterface();
    // From an adapter record; a null record gives an object with only its ID
    // (no IP configuration, no Wi-Fi parameters, the library not bound).
    CNetworkInterface(UINT index, const _IP_ADAPTER_INFO* adapter);
    CNetworkInterface(const CNetworkInterface& other);
    CNetworkInterface& operator=(const CNetworkInterface&) = delete;
    virtual ~CNetworkInterface();

    void SetID(UINT id) { m_nID = id; }
    UINT GetID() const { return m_nID; }
    void SetName(const CString& name) { m_strName = name; }
    CString GetName() const { return m_strName; }
    void SetDescription(const CString& description) { m_strDescription = description; }
    CString GetDescription() const { return m_strDescription; }
    void SetIsActive(BOOL active) { m_bIsActive = active; }
    BOOL GetIsActive() const { return m_bIsActive; }
    void SetInterfaceType(_INTERFACE_TYPE type) { m_eInterfaceType = type; }
    _INTERFACE_TYPE GetInterfaceType() const { return m_eInterfaceType; }
    void SetDhcpEnabled(BOOL enabled) { m_bDhcpEnabled = enabled; }
    BOOL GetDhcpEnabled() const { return m_bDhcpEnabled; }
    int GetIpConfigurationsCount() const { return static_cast<int>(m_IpConfigurations.size()); }
    // Null outside 0 to count-1.
    CIpConfiguration* GetIpConfiguration(int i) const;

    // Bind and unbind "wzcsapi.dll": 1 on success, 0 when it cannot be loaded
    // (or, unbinding, was not bound).
    int InitWzcDll();
    int CloseWzcDll();
    // Whether the newer structure layout of the service applies.
    BOOL IsNewWzcLayout() const { return m_bNewWzcLayout; }
    BOOL IsWzcDllBound() const { return m_hWzcDll != nullptr; }

    // The Wi-Fi parameters, only for an IT_WIFI interface that has them: the
    // setters and GetSsid return 0, or 50 (not supported); the getters answer 2
    // (network type), 255 (channel), PT_UNKNOWN, ET_NONE or 0 (SSID length) then.
    DWORD SetSsid(const BYTE* ssid, BYTE length);
    DWORD GetSsid(BYTE* buffer);  // room for 32 bytes
    BYTE GetSsidLength();
    DWORD SetNetworkType(_NETWORK_TYPE type);
    _NETWORK_TYPE GetNetworkType();
    DWORD SetChannelNumber(BYTE channel);
    BYTE GetChannelNumber();
    DWORD SetProfileType(_PROFILE_TYPE type);
    _PROFILE_TYPE GetProfileType();
    DWORD SetEncryptionType(_ENCRYPTION_TYPE type);
    _ENCRYPTION_TYPE GetEncryptionType();

    // Writes the stored SSID and network type to the adapter; 0 or the first error.
    DWORD SaveWiFiParametersToDevice();
    // Applies the security settings and registers the network (ssid: a text of at
    // most 32 bytes) with the wireless configuration service; 0 or the first error.
    DWORD SaveWepParametersToDevice(_PC_WEP_PARAMETER wep, BYTE* ssid);
    // The signal level in percent in byte 0; 0 or the error.
    DWORD GetWiFiStatus(_WIFI_STATUS* status);
    // On the system with the native interface: open a client handle (not kept),
    // and a disconnect that does nothing.
    void Connect();
    void Disconnect();

    void Trace() const;
    // Releases and renews the adapter's lease through IP Helper; TRUE when the
    // lease was renewed.
    BOOL RenewDhcpLease();
    // With the DHCP flag set, switches the adapter (found by its description) to
    // DHCP through the management instrumentation; nothing otherwise.
    void SaveDhcpEnabled();

    // The name of an interface type as the traces print it.
    static const char* InterfaceTypeName(int type);

protected:
    friend class CNetworkInterfaceList;

    // Reads the adapter's Wi-Fi state and decides the interface's type.
    DWORD RetrieveWiFiParameters();
    DWORD RetrieveSSId();
    DWORD RetrieveEncryptionType();
    DWORD RetrieveNetworkType();
    DWORD RetrieveChannelNumber();
    DWORD RetrieveProfileType();
    DWORD SaveSSIdToDevice();
    DWORD SaveNetworkTypeToDevice();
    DWORD SaveAuthModeToDevice(int* mode);
    DWORD EnableWepKeyToDevice(bool enable);
    DWORD SaveWepKeyToDevice(_PC_WEP_PARAMETER wep);
    DWORD AddNetworkToFavorites(CString guid, CString ssid, const BYTE* key, DWORD keyLength,
                                NDIS_802_11_NETWORK_INFRASTRUCTURE mode);
    // The native profile of a network: its texts and the interface GUID without
    // braces.
    static void FillNativeProfile(CVistaNativeWifiApi& api, const CString& ssid,
                                  _ENCRYPTION_TYPE encryption, const BYTE* key, DWORD keyLength,
                                  const CString& guid);
    // The byte two hexadecimal digits give (a character that is no digit counts 0).
    static BYTE HexToAscii(char* digits);

    void AddIpConfiguration(const CIpConfiguration& configuration);
    void AddIpConfiguration(const CString& ip, const CString& mask, const CString& gateway);
    CWiFiParameters* GetWiFiParameters() const { return m_pWiFiParameters.get(); }

private:
    void ClearWzcEntries();
    // The Wi-Fi parameters when the operation applies, else null (logged).
    CWiFiParameters* WiFiParametersFor(const char* operation) const;

    HANDLE m_hDriver;
    UINT m_nID;
    CString m_strName;
    CString m_strDescription;
    BOOL m_bIsActive;
    _INTERFACE_TYPE m_eInterfaceType;
    BOOL m_bDhcpEnabled;
    std::vector<std::unique_ptr<CIpConfiguration>> m_IpConfigurations;
    std::unique_ptr<CWiFiParameters> m_pWiFiParameters;

    HMODULE m_hWzcDll;
    FARPROC m_pfnWZCEnumInterfaces;
    FARPROC m_pfnWZCPassword2Key;
    WZC_LAYOUT_ENTRIES m_OldLayout;
    WZC_LAYOUT_ENTRIES m_NewLayout;
    BOOL m_bNewWzcLayout;
};
