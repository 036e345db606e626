// The HTTP exports: one connection per device link, requests on it, and its
// two time-outs.
#include <cstring>
#include <cstdint>
#include <new>

#include "ApiFrame.h"
#include "HttpVerb.h"
#include "Nettrove.h"
#include "Trace.h"
#include "TrovixStatus.h"
#include "XmlConnectionWS.h"

namespace {

// Traces show a handle or buffer as the 32-bit number their format has room for.
unsigned int Shown(const void* p) {
    // Keeps the low 32 bits only: 0x7f0012345678 is traced as 0x12345678. The result serves trace
    // lines and cannot be turned back into a handle.
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(p));
}

// The HTTP connection the handle names; null for a handle of another kind or
// none of the list.
CXmlConnection* FindHttp(TROVIX_HTTP_HANDLE hConnection) {
    // The list hands out the base class, so the checked cast is what keeps a handle of another
    // kind from being used as an HTTP connection. It gives null for such a handle, and a null from
    // Find stays null, so callers need one test for both cases.
    return dynamic_cast<CXmlConnection*>(NettroveApp().Connections().Find(hConnection));
}

// Callers rely on this test coming first: after it they take whatever is not the send time-out to
// be the receive time-out. A further option must be added here and in both of those branches.
bool IsTimeoutOption(int nOption) {
    return nOption == TROVIX_HTTP_SEND_TIMEOUT || nOption == TROVIX_HTTP_RECEIVE_TIMEOUT;
}

}  // namespace

TROVIX_STATUS HttpConnect(const CString& strLink, TROVIX_HTTP_HANDLE* phConnection) {
    CApiFrame frame;
    BOOL bInvalid = FALSE;
    // Both arguments are tested before the return, so a call with two bad arguments traces both.
    if (strLink.IsEmpty()) {
        NettroveTrace("HttpConnect() : strLink parameter is empty\n");
        bInvalid = TRUE;
    }
    if (!phConnection) {
        NettroveTrace("HttpConnect() : phConnection is NULL\n");
        bInvalid = TRUE;
    }
    if (bInvalid) return TROVIX_INVALID_PARAMETER;

    CConnectionList& connections = NettroveApp().Connections();
    // One object serves all callers of a link: a second connect gets the first one's handle and a
    // status that is not TROVIX_SUCCESS, though the handle is set. Nothing is counted here, so
    // callers of one link share one connection.
    if (CConnection* existing = connections.FindByLink(strLink, "CXmlConnection")) {
        NettroveTrace("HttpConnect() : %s already connected\n", static_cast<LPCSTR>(strLink));
        *phConnection = existing;
        return TROVIX_ALREADY_REGISTERED;
    }
    CXmlConnectionWS* pConnection = nullptr;
    try {
        // A failed allocation of the object gives null, tested below, while a constructor that
        // refuses throws CExcep. In the second case the language itself releases the memory, so
        // neither path leaves anything to delete.
        pConnection = new (std::nothrow) CXmlConnectionWS(&connections, strLink);
    } catch (const CConnection::CExcep& e) {
        NettroveTrace(
            "HttpConnect() : Unable to create CXmlConnection object. GetLastError() = %d\n",
            static_cast<int>(e.m_dwError));
        return TrovixStatusFromWin32(e.m_dwError);
    }
    if (!pConnection) {
        NettroveTrace("HttpConnect() : Unable to allocate CXmlConnection object\n");
        return TROVIX_INSUFFICIENT_RESOURCES;
    }
    // The handle is the object's address, and later calls accept it only if the list knows it, so
    // the object is added before the handle is given out.
    connections.Add(pConnection);
    *phConnection = pConnection;
    return TROVIX_SUCCESS;
}

TROVIX_STATUS HttpDisconnect(TROVIX_HTTP_HANDLE hConnection) {
    CApiFrame frame;
    CConnectionList& connections = NettroveApp().Connections();
    // The handle is only an address from the caller, so it must be found in the list before
    // anything is done with it.
    if (!connections.Find(hConnection)) {
        NettroveTrace("HttpDisconnect() : unable to found connection 0x%08x\n", Shown(hConnection));
        return TROVIX_NOT_REGISTERED;
    }
    connections.Remove(hConnection);
    return TROVIX_SUCCESS;
}

TROVIX_STATUS HttpGetDevice(TROVIX_HTTP_HANDLE hConnection, CString& strLink) {
    CApiFrame frame;
    // The link is read through the base class, so no cast to an HTTP connection is needed here.
    CConnection* pConnection = NettroveApp().Connections().Find(hConnection);
    if (!pConnection) return TROVIX_NOT_REGISTERED;
    strLink = pConnection->GetLink();
    return TROVIX_SUCCESS;
}

TROVIX_STATUS HttpOpenURL(TROVIX_HTTP_HANDLE hConnection, int nVerb, LPCSTR lpszUrl,
                          DWORD nBufferSize, LPVOID pBuffer, CXmlData& xmlData) {
    CApiFrame frame;
    // Taken before the parameter test, so that the closing trace has a duration for a refused call
    // too.
    const DWORD dwStart = ::GetTickCount();
    TROVIX_STATUS status;
    // A body of some size must be there to be sent, for POST as for PUT.
    if ((nVerb == TROVIX_HTTP_PUT || nVerb == TROVIX_HTTP_POST) && nBufferSize != 0 && !pBuffer) {
        NettroveTrace(
            "HttpOpenURL(verb=%d(%s), nBufferSize=%d, pBuffer=0x%08x) : Invalid parameter\n", nVerb,
            HttpVerbName(nVerb), static_cast<int>(nBufferSize), Shown(pBuffer));
        // The handle is not looked up on this path: a missing body is reported as an invalid
        // parameter even if the connection is unknown as well.
        status = TROVIX_INVALID_PARAMETER;
    } else {
        // A verb that is not carried out is only traced here. The call still goes on to OpenURL,
        // whose answer becomes the status.
        if (!IsHttpVerbCarriedOut(nVerb))
            NettroveTrace("HttpOpenURL(verb=%d(%s)) : Not implemented\n", nVerb,
                          HttpVerbName(nVerb));
        CXmlConnection* pConnection = FindHttp(hConnection);
        status = pConnection ? pConnection->OpenURL(nVerb, lpszUrl, nBufferSize, pBuffer, xmlData)
                             : TROVIX_NOT_REGISTERED;
    }
    // Both branches end here, so one line reports refused and completed calls alike. The unsigned
    // difference stays right when the tick count wraps: from 0xFFFFFFFB to 5 is 10 ms.
    NettroveTrace("HttpOpenURL(%s) : %d (%s) : %d ms\n", lpszUrl ? lpszUrl : "(null)",
                  static_cast<int>(status), TrovixStatusText(status),
                  static_cast<int>(::GetTickCount() - dwStart));
    return status;
}

TROVIX_STATUS HttpSetOption(TROVIX_HTTP_HANDLE hConnection, int nOption, LPVOID pBuffer,
                            DWORD dwBufferLength) {
    CApiFrame frame;
    CXmlConnection* pConnection = FindHttp(hConnection);
    if (!pConnection) return TROVIX_NOT_REGISTERED;
    // A longer buffer is accepted, but only its first four bytes are read.
    if (!IsTimeoutOption(nOption) || !pBuffer || dwBufferLength < sizeof(DWORD))
        return TROVIX_INVALID_PARAMETER;
    DWORD dwMilliseconds = 0;
    // Copied bytewise because the caller's untyped buffer need not be aligned for a DWORD.
    std::memcpy(&dwMilliseconds, pBuffer, sizeof(dwMilliseconds));
    if (nOption == TROVIX_HTTP_SEND_TIMEOUT)
        pConnection->SetSendTimeout(dwMilliseconds);
    else
        pConnection->SetReceiveTimeout(dwMilliseconds);
    return TROVIX_SUCCESS;
}

TROVIX_STATUS HttpGetOption(TROVIX_HTTP_HANDLE hConnection, int nOption, LPVOID pBuffer,
                            LPDWORD pdwBufferLength) {
    CApiFrame frame;
    CXmlConnection* pConnection = FindHttp(hConnection);
    if (!pConnection) return TROVIX_NOT_REGISTERED;
    if (!IsTimeoutOption(nOption) || !pBuffer || !pdwBufferLength) return TROVIX_INVALID_PARAMETER;
    // The given length is saved before the needed one overwrites it. A caller passing a length of
    // 2 gets TROVIX_INVALID_PARAMETER but finds 4 in its variable and can call again.
    const DWORD dwGiven = *pdwBufferLength;
    *pdwBufferLength = sizeof(DWORD);
    if (dwGiven < sizeof(DWORD)) return TROVIX_INVALID_PARAMETER;
    DWORD dwMilliseconds = 0;
    if (nOption == TROVIX_HTTP_SEND_TIMEOUT)
        pConnection->GetSendTimeout(dwMilliseconds);
    else
        pConnection->GetReceiveTimeout(dwMilliseconds);
    std::memcpy(pBuffer, &dwMilliseconds, sizeof(dwMilliseconds));
    return TROVIX_SUCCESS;
}

TROVIX_STATUS HttpResetLink(TROVIX_HTTP_HANDLE hConnection) {
    CApiFrame frame;
    CXmlConnection* pConnection = FindHttp(hConnection);
    if (!pConnection) return TROVIX_NOT_REGISTERED;
    pConnection->Reset();
    return TROVIX_SUCCESS;
}
