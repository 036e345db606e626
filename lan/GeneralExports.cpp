// The general and plug-and-play exports. Device-change registrations are never
// made: the system's device changes reach no caller through this interface.
#include "ApiFrame.h"
#include "Nettrove.h"
#include "PnpConnection.h"
#include "Trace.h"
#include "TrovixStatus.h"

DWORD GetConnectionType() {
    CApiFrame frame;
    return TROVIX_CONNECTION_LAN;
}

DWORD PnpIsSupported() { return 0; }

TROVIX_STATUS PnpRegister(const CString& strLink, TROVIX_PNP_CALLBACK, LPVOID, TROVIX_PNP_HANDLE*) {
    CApiFrame frame;
    if (strLink.IsEmpty()) {
        NettroveTrace("PnpRegister() : strLink parameter is empty\n");
        return TROVIX_INVALID_PARAMETER;
    }
    // The registration refuses to be made; nothing is added.
    try {
        CPnpConnection connection(&NettroveApp().Connections(), strLink);
    } catch (const CConnection::CExcep& e) {
        return TrovixStatusFromWin32(e.m_dwError);
    }
    return TROVIX_NOT_SUPPORTED;
}

TROVIX_STATUS PnpUnregister(TROVIX_PNP_HANDLE hHandle) {
    CApiFrame frame;
    CConnectionList& connections = NettroveApp().Connections();
    if (!connections.Find(hHandle)) return TROVIX_NOT_REGISTERED;
    connections.Remove(hHandle);
    return TROVIX_SUCCESS;
}
