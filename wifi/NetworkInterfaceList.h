// The PC's adapters as the library last read them from IP Helper; the list owns
// its interfaces and is rebuilt on every request.
#pragma once

#include <afx.h>

#include <memory>
#include <vector>

#include "NetworkInterface.h"

class AIRBRACK_CLASS CNetworkInterfaceList {
public:
    CNetworkInterfaceList();
    CNetworkInterfaceList(const CNetworkInterfaceList&) = delete;
    CNetworkInterfaceList& operator=(const CNetworkInterfaceList&) = delete;
    virtual ~CNetworkInterfaceList();

    // Rebuilds the list: 0, or the Win32 error (1114 without IP Helper, the
    // IP Helper's own code otherwise).
    DWORD RetrieveNetworkInterfaces();
    // Decides each interface's kind and reads its Wi-Fi parameters.
    void RetrieveNetworkInterfacesType();
    // Appends an interface made from the record (nothing for a null record).
    void AddNetworkInterface(const _IP_ADAPTER_INFO* adapter);
    // Null outside the list.
    CNetworkInterface* GetNetworkInterface(int index) const;
    int GetCount() const { return static_cast<int>(m_Interfaces.size()); }
    void RemoveAll();
    // Rebuilds the list and appends new copies (CNetworkInterface*, owned by
    // the caller) of the interfaces of that type (IT_ALL: every one). 0, or the
    // rebuild's error with nothing appended.
    DWORD GetNetworkInterfaces(_INTERFACE_TYPE type, CPtrArray& result);

private:
    std::vector<std::unique_ptr<CNetworkInterface>> m_Interfaces;
};
