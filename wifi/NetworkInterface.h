// One network adapter of the PC as the library sees it: its identity, its IP
// configurations, its DHCP flag, its kind and (for Wi-Fi) its Wi-Fi parameters,
// with the binding of the wireless configuration service's library that the
// Wi-Fi operations use.
#pragma once

#include <afx.h>

#include <memory>
#include <vector>

#include "IpConfiguration.h"
#include "WiFiParameters.h"
#include "WifiTypes.h"

struct _IP_ADAPTER_INFO;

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
    void AddIpConfiguration(const CIpConfiguration& configuration);
    void AddIpConfiguration(const CString& ip, const CString& mask, const CString& gateway);
    CWiFiParameters* GetWiFiParameters() const { return m_pWiFiParameters.get(); }

private:
    void ClearWzcEntries();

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
