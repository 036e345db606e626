// The notification exports: one registration per device address, the local
// mail server's address, and the device's queue of mails.
#include <new>

#include "ApiFrame.h"
#include "Nettrove.h"
#include "NtfConnection.h"
#include "NtfQueue2.h"
#include "Trace.h"
#include "TrovixStatus.h"

namespace {

// The registration the handle names; null for a handle of another kind or
// none of the list.
CNtfConnection2* FindNtf(TROVIX_NTF_HANDLE hHandle) {
    // The cast passes a null from Find through, so one null test in the callers covers both cases.
    return dynamic_cast<CNtfConnection2*>(NettroveApp().Connections().Find(hHandle));
}

}  // namespace

TROVIX_STATUS NtfRegister(const CString& strDeviceIp, HANDLE hEvent, TROVIX_NTF_HANDLE* phHandle) {
    // Declared first and so destroyed last: the frame spans the whole call, including the opening
    // of the connection.
    CApiFrame frame;
    if (strDeviceIp.IsEmpty()) {
        NettroveTrace("NtfRegister() : strDeviceIp is empty\n");
        return TROVIX_INVALID_PARAMETER;
    }
    if (!hEvent) {
        NettroveTrace("NtfRegister() : Event handle is NULL\n");
        return TROVIX_INVALID_PARAMETER;
    }
    CConnectionList& connections = NettroveApp().Connections();
    // The search uses the name that CNtfConnection2 inherits. A second request for the same
    // address is refused, and the first registration keeps its event.
    if (connections.FindByLink(strDeviceIp, "CNtfConnection")) {
        NettroveTrace("NtfRegister() : DLL is already registered\n");
        return TROVIX_ALREADY_REGISTERED;
    }
    CNtfConnection2* pConnection = nullptr;
    try {
        // The constructor also opens the registration and may start the mail server. Its failure
        // arrives as an exception, while lack of memory gives null, so the two are handled apart.
        pConnection = new (std::nothrow) CNtfConnection2(&connections, strDeviceIp, hEvent);
    } catch (const CConnection::CExcep& e) {
        NettroveTrace(
            "NtfRegister() : Unable to create CNtfConnection object. GetLastError() = %d\n",
            static_cast<int>(e.m_dwError));
        return TrovixStatusFromWin32(e.m_dwError);
    }
    if (!pConnection) {
        NettroveTrace("NtfRegister() : Unable to allocate CNtfConnection object\n");
        return TROVIX_INSUFFICIENT_RESOURCES;
    }
    // Listed only once it is open. OnSmtpReceive finds its target through the list, so mails set
    // this event from here on.
    connections.Add(pConnection);
    *phHandle = pConnection;
    return TROVIX_SUCCESS;
}

TROVIX_STATUS NtfUnregister(TROVIX_NTF_HANDLE hHandle) {
    CApiFrame frame;
    CConnectionList& connections = NettroveApp().Connections();
    // Looked up first, so that a handle already removed gets a status of its own and does not
    // reach Remove.
    if (!connections.Find(hHandle)) {
        NettroveTrace("NtfUnregister() : Registration is not found\n");
        return TROVIX_NOT_REGISTERED;
    }
    connections.Remove(hHandle);
    return TROVIX_SUCCESS;
}

// The details belong to the shared server, so open registrations all give the same ones. A caller
// can count nIndex up from 0: two entries follow, and index 2 meets the end.
TROVIX_STATUS NtfEnumInfo(TROVIX_NTF_HANDLE hHandle, UINT nIndex, CString& strName,
                          CString& strValue) {
    CApiFrame frame;
    CNtfConnection2* pConnection = FindNtf(hHandle);
    if (!pConnection) {
        NettroveTrace("NtfEnumInfo() : Invalid Handle\n");
        return TROVIX_INVALID_PARAMETER;
    }
    return TrovixStatusFromWin32(pConnection->EnumInfo(nIndex, strName, strValue));
}

TROVIX_STATUS NtfGetDevice(TROVIX_NTF_HANDLE hHandle, CString& strDeviceIp) {
    CApiFrame frame;
    CConnection* pConnection = NettroveApp().Connections().Find(hHandle);
    if (!pConnection) return TROVIX_NOT_REGISTERED;
    strDeviceIp = pConnection->GetLink();
    return TROVIX_SUCCESS;
}

// The queue is listed anew from the mail folder at each call, so mails stored since the last one
// are seen. An unknown handle counts as empty, as a BOOL has no room for a status.
BOOL NtfQueueIsEmpty(TROVIX_NTF_HANDLE hHandle) {
    CApiFrame frame;
    CNtfConnection2* pConnection = FindNtf(hHandle);
    if (!pConnection) return TRUE;
    return CNtfQueue2(pConnection->GetMailFolder(), pConnection->GetLink()).IsEmpty();
}

// Takes one mail per call. A failure from RemoveHead concerns that mail alone, and the queue may
// still hold others.
TROVIX_STATUS NtfQueueRemoveHead(TROVIX_NTF_HANDLE hHandle, CXmlData& xmlData) {
    CApiFrame frame;
    CNtfConnection2* pConnection = FindNtf(hHandle);
    if (!pConnection) return TROVIX_NOT_REGISTERED;
    CNtfQueue2 queue(pConnection->GetMailFolder(), pConnection->GetLink());
    // Tested here so that an empty queue, the normal end of a caller's loop, does not leave
    // RemoveHead's trace.
    if (queue.IsEmpty()) return TROVIX_NO_MORE_FILES;
    return TrovixStatusFromWin32(queue.RemoveHead(xmlData));
}

// Deletes the mails present when the queue is listed. Later arrivals stay, and so do files set
// aside as ".bad", which the queue's pattern does not match.
void NtfQueueRemoveAll(TROVIX_NTF_HANDLE hHandle) {
    CApiFrame frame;
    CNtfConnection2* pConnection = FindNtf(hHandle);
    if (!pConnection) return;
    CNtfQueue2(pConnection->GetMailFolder(), pConnection->GetLink()).RemoveAll();
}
