// The discovery and device-information exports: the asynchronous search, the
// passive search, the reachability test and the found devices' fields.
#include <new>

#include "ApiFrame.h"
#include "DevConnection.h"
#include "Device.h"
#include "Nettrove.h"
#include "Trace.h"
#include "TrovixStatus.h"

DWORD DevIsSyncSearchSupported() {
    CApiFrame frame;
    return 0;
}

// CDevice::Search empties the list before filling it and returns ERROR_SUCCESS on every path, so
// its result is dropped here.
TROVIX_STATUS DevSyncSearch(CStringList& list) {
    CApiFrame frame;
    CDevice::Search(list);
    return TROVIX_SUCCESS;
}

// Starts the search in three steps: refuse a second one, build the connection, register it so that
// DevStopAsyncSearch can find it by its handle. *phSearch is written on success alone.
TROVIX_STATUS DevStartAsyncSearch(DWORD dwSearchParam, TROVIX_DEV_FOUND_CALLBACK pOnFound,
                                  LPVOID pUserData, TROVIX_SEARCH_HANDLE* phSearch) {
    CApiFrame frame;
    CConnectionList& connections = NettroveApp().Connections();
    if (connections.FindByLink(nullptr, "CDevConnection")) {
        NettroveTrace("DevStartAsyncSearch() : Asynchronous search is already running\n");
        return TROVIX_ALREADY_REGISTERED;
    }
    CDevConnection* pConnection = nullptr;
    try {
        // Construction fails in two ways: no memory gives null, because of nothrow, while a search
        // that cannot be opened throws CExcep. On a throw the language frees the memory itself, so
        // neither path has anything to delete. Only the low 16 bits of dwSearchParam are kept:
        // 0x12345 becomes 0x2345.
        pConnection =
            new (std::nothrow) CDevConnection(&connections, &NettroveApp().Devices(), pOnFound,
                                              pUserData, static_cast<WORD>(dwSearchParam & 0xffff));
    } catch (const CConnection::CExcep& e) {
        NettroveTrace(
            "DevStartAsyncSearch() : Unable to create CDevConnection object. GetLastError() = %d\n",
            static_cast<int>(e.m_dwError));
        return TrovixStatusFromWin32(e.m_dwError);
    }
    if (!pConnection) {
        NettroveTrace("DevStartAsyncSearch() : Unable to allocate CDevConnection object\n");
        return TROVIX_INSUFFICIENT_RESOURCES;
    }
    connections.Add(pConnection);
    *phSearch = pConnection;
    return TROVIX_SUCCESS;
}

// The handle is the connection's address as DevStartAsyncSearch gave it out; one that the
// connection list does not hold gives TROVIX_NOT_REGISTERED.
TROVIX_STATUS DevStopAsyncSearch(TROVIX_SEARCH_HANDLE hSearch) {
    CApiFrame frame;
    if (!NettroveApp().Connections().Remove(hSearch)) return TROVIX_NOT_REGISTERED;
    return TROVIX_SUCCESS;
}

TROVIX_STATUS DevGetPCLink(CString& strPcLink) {
    CApiFrame frame;
    return TrovixStatusFromWin32(CDevice::GetPcLink(strPcLink));
}

TROVIX_STATUS DevIsReachable(LPCSTR lpszLink, LPCSTR lpszPcLink, DWORD dwTimeOutMs,
                             TROVIX_DEV_HANDLE* phDevice) {
    CApiFrame frame;
    if (!lpszLink || !*lpszLink) {
        NettroveTrace("DevIsReachable() : lpszLink parameter is empty\n");
        return TROVIX_INVALID_PARAMETER;
    }
    NettroveApp().CreateDummySocket();
    std::unique_ptr<CDevice> pDevice(new (std::nothrow) CDevice(lpszLink));
    if (!pDevice) {
        NettroveTrace("DevIsReachable() : Unable to allocate CDevice object\n");
        return TROVIX_INSUFFICIENT_RESOURCES;
    }
    BOOL bReachable = FALSE;
    const DWORD dwError = pDevice->IsReachable(bReachable, lpszPcLink, dwTimeOutMs);
    if (dwError != ERROR_SUCCESS) return TrovixStatusFromWin32(dwError);
    // From here the list owns the device; until now the unique_ptr freed it on an early return. A
    // link tested twice gives two entries, as Add does not look for duplicates.
    CDevice* pListed = pDevice.release();
    NettroveApp().Devices().Add(pListed);
    *phDevice = pListed;
    return TROVIX_SUCCESS;
}

TROVIX_STATUS DevReleaseInfo(TROVIX_DEV_HANDLE hDevice) {
    CApiFrame frame;
    // Remove compares addresses and reads nothing through the handle. Only a call that unlinked
    // the device goes on to delete it, so releasing the same handle again ends here.
    if (!NettroveApp().Devices().Remove(hDevice)) {
        NettroveTrace("DevReleaseInfo() : Unable to found device\n");
        return TROVIX_INVALID_PARAMETER;
    }
    delete static_cast<CDevice*>(hDevice);
    return TROVIX_SUCCESS;
}

// A caller counts nIndex up from 0 until the status for ERROR_NO_MORE_FILES comes back: with the
// eight fields SetInfo stores, 0 to 7 succeed and 8 is the end.
TROVIX_STATUS DevEnumInfo(TROVIX_DEV_HANDLE hDevice, UINT nIndex, CString& strName,
                          CString& strValue) {
    CApiFrame frame;
    if (!NettroveApp().Devices().Find(hDevice)) {
        NettroveTrace("DevEnumInfo() : Invalid Handle\n");
        return TROVIX_INVALID_PARAMETER;
    }
    const DWORD dwError =
        static_cast<const CDevice*>(hDevice)->DevEnumInfo(nIndex, strName, strValue);
    if (dwError == ERROR_NO_MORE_FILES)
        NettroveTrace("DevEnumInfo() : pDevice->DevEnumInfo() : No More\n");
    return TrovixStatusFromWin32(dwError);
}
