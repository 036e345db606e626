// Read through IP Helper's adapter records: every address of every adapter that
// has one (a released lease reads 0.0.0.0 and is left out).
#include "NetworkInfos.h"

#include <afxsock.h>
#include <iphlpapi.h>

#include <memory>

BOOL GetNetworkInfos(std::vector<CNetworkInfo>& infos) {
    infos.clear();
    ULONG ulSize = 0;
    DWORD dwResult = ::GetAdaptersInfo(nullptr, &ulSize);
    if (dwResult != ERROR_BUFFER_OVERFLOW) return FALSE;
    std::unique_ptr<BYTE[]> buffer(new BYTE[ulSize]);
    auto* pFirst = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.get());
    if (::GetAdaptersInfo(pFirst, &ulSize) != ERROR_SUCCESS) return FALSE;
    for (PIP_ADAPTER_INFO pAdapter = pFirst; pAdapter; pAdapter = pAdapter->Next) {
        for (PIP_ADDR_STRING pIp = &pAdapter->IpAddressList; pIp; pIp = pIp->Next) {
            const ULONG ulAddress = ::inet_addr(pIp->IpAddress.String);
            const ULONG ulMask = ::inet_addr(pIp->IpMask.String);
            if (ulAddress == INADDR_NONE || ulAddress == 0) continue;
            if ((ntohl(ulAddress) >> 24) == 127) continue;
            infos.push_back({ulAddress, ulMask});
        }
    }
    return TRUE;
}
