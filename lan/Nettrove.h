// The callers' header of Nettrove: the status codes, handle types, callbacks,
// the XML holder and the exported plain functions. A caller is built against the
// same framework and string library (8-bit text).
#pragma once

#include <afx.h>

#include "Strovel/StringB.h"

#ifdef NETTROVE_EXPORTS
#define NETTROVE_API extern "C" __attribute__((visibility("default")))
#else
#define NETTROVE_API extern "C"
#endif

// The result of every export.
typedef DWORD TROVIX_STATUS;

#define TROVIX_SUCCESS 0
#define TROVIX_NO_MORE_FILES 1
#define TROVIX_ALREADY_REGISTERED 2
#define TROVIX_DEVICE_NOT_CONNECTED 3
#define TROVIX_NOT_REGISTERED 4
#define TROVIX_FILE_NOT_FOUND 5
#define TROVIX_BUSY 6
#define TROVIX_TIMEOUT 7
#define TROVIX_INVALID_PARAMETER 8
#define TROVIX_INSUFFICIENT_RESOURCES 9
#define TROVIX_NOT_SUPPORTED 10
#define TROVIX_IN_PROGRESS 11
#define TROVIX_UNSUCCESSFUL 12

// The interface's connection type.
#define TROVIX_CONNECTION_LAN 3

// Opaque handles: each is the address of one of the library's objects, looked up
// in its list on every call.
typedef void* TROVIX_HANDLE;
typedef TROVIX_HANDLE TROVIX_NTF_HANDLE;
typedef TROVIX_HANDLE TROVIX_PNP_HANDLE;

// A device-change callback: the user data given at registration.
typedef void (*TROVIX_PNP_CALLBACK)(LPVOID pUserData);

// Receives the XML text of an answer; the caller owns it, the library only
// assigns the bytes.
class CXmlData {
public:
    virtual ~CXmlData() = default;

    Strovel::CStringB m_Data;
};

// General.
NETTROVE_API DWORD GetConnectionType();

// Discovery and device information. A found device's handle is released with
// DevReleaseInfo.
typedef TROVIX_HANDLE TROVIX_DEV_HANDLE;
typedef TROVIX_HANDLE TROVIX_SEARCH_HANDLE;
// Called on the search's own thread for each device that answers, with its
// dotted address; it must not call the library. Its result is ignored.
typedef BOOL (*TROVIX_DEV_FOUND_CALLBACK)(CString* pstrLink, LPVOID pUserData,
                                          TROVIX_DEV_HANDLE hDevice);
NETTROVE_API DWORD DevIsSyncSearchSupported();
// Lists the senders of the devices' announcements heard for the configured time.
NETTROVE_API TROVIX_STATUS DevSyncSearch(CStringList& list);
// The low 16 bits of dwSearchParam go into the discovery request.
NETTROVE_API TROVIX_STATUS DevStartAsyncSearch(DWORD dwSearchParam,
                                               TROVIX_DEV_FOUND_CALLBACK pOnFound, LPVOID pUserData,
                                               TROVIX_SEARCH_HANDLE* phSearch);
NETTROVE_API TROVIX_STATUS DevStopAsyncSearch(TROVIX_SEARCH_HANDLE hSearch);
NETTROVE_API TROVIX_STATUS DevGetPCLink(CString& strPcLink);
NETTROVE_API TROVIX_STATUS DevIsReachable(LPCSTR lpszLink, LPCSTR lpszPcLink, DWORD dwTimeOutMs,
                                          TROVIX_DEV_HANDLE* phDevice);
NETTROVE_API TROVIX_STATUS DevReleaseInfo(TROVIX_DEV_HANDLE hDevice);
// The index-th of the device's eight fields; 1 past the last.
NETTROVE_API TROVIX_STATUS DevEnumInfo(TROVIX_DEV_HANDLE hDevice, UINT nIndex, CString& strName,
                                       CString& strValue);

// Plug and play.
NETTROVE_API DWORD PnpIsSupported();
NETTROVE_API TROVIX_STATUS PnpRegister(const CString& strLink, TROVIX_PNP_CALLBACK pCallback,
                                       LPVOID pUserData, TROVIX_PNP_HANDLE* phHandle);
NETTROVE_API TROVIX_STATUS PnpUnregister(TROVIX_PNP_HANDLE hHandle);

// Power. The callbacks run on the thread that loaded the library, while it
// dispatches window messages; each gets the user data given at registration.
typedef TROVIX_HANDLE TROVIX_POW_HANDLE;
// FALSE refuses the system's query to suspend.
typedef BOOL (*TROVIX_POW_QUERY_SUSPEND)(LPVOID pUserData);
typedef void (*TROVIX_POW_QUERY_SUSPEND_FAILED)(LPVOID pUserData, TROVIX_STATUS status);
typedef void (*TROVIX_POW_SUSPEND)(LPVOID pUserData);
typedef void (*TROVIX_POW_RESUME_SUSPEND)(LPVOID pUserData, TROVIX_STATUS status);

NETTROVE_API DWORD PowIsSupported();
NETTROVE_API DWORD PshIsSupported();
// Only the resume callback is required; one registration at a time.
NETTROVE_API TROVIX_STATUS PowRegister(TROVIX_POW_QUERY_SUSPEND pOnQuerySuspend,
                                       TROVIX_POW_QUERY_SUSPEND_FAILED pOnQuerySuspendFailed,
                                       TROVIX_POW_SUSPEND pOnSuspend,
                                       TROVIX_POW_RESUME_SUSPEND pOnResumeSuspend, LPVOID pUserData,
                                       TROVIX_POW_HANDLE* phHandle);
NETTROVE_API TROVIX_STATUS PowUnregister(TROVIX_POW_HANDLE hHandle);

// HTTP. Verbs of HttpOpenURL.
#define TROVIX_HTTP_POST 0
#define TROVIX_HTTP_GET 1
#define TROVIX_HTTP_HEAD 2
#define TROVIX_HTTP_PUT 3
#define TROVIX_HTTP_LINK 4
#define TROVIX_HTTP_DELETE 5
#define TROVIX_HTTP_UNLINK 6

// Options of HttpSetOption and HttpGetOption: a 32-bit count of milliseconds.
#define TROVIX_HTTP_SEND_TIMEOUT 0
#define TROVIX_HTTP_RECEIVE_TIMEOUT 1

typedef TROVIX_HANDLE TROVIX_HTTP_HANDLE;

NETTROVE_API TROVIX_STATUS HttpConnect(const CString& strLink, TROVIX_HTTP_HANDLE* phConnection);
NETTROVE_API TROVIX_STATUS HttpDisconnect(TROVIX_HTTP_HANDLE hConnection);
NETTROVE_API TROVIX_STATUS HttpGetDevice(TROVIX_HTTP_HANDLE hConnection, CString& strLink);
// PUT and POST send nBufferSize bytes of pBuffer as the request's body.
NETTROVE_API TROVIX_STATUS HttpOpenURL(TROVIX_HTTP_HANDLE hConnection, int nVerb, LPCSTR lpszUrl,
                                       DWORD nBufferSize, LPVOID pBuffer, CXmlData& xmlData);
NETTROVE_API TROVIX_STATUS HttpSetOption(TROVIX_HTTP_HANDLE hConnection, int nOption,
                                         LPVOID pBuffer, DWORD dwBufferLength);
NETTROVE_API TROVIX_STATUS HttpGetOption(TROVIX_HTTP_HANDLE hConnection, int nOption,
                                         LPVOID pBuffer, LPDWORD pdwBufferLength);
NETTROVE_API TROVIX_STATUS HttpResetLink(TROVIX_HTTP_HANDLE hConnection);

// Notifications: the reports one device mails to the PC, queued per device.
// The event is set each time a mail of the device has been received.
NETTROVE_API TROVIX_STATUS NtfRegister(const CString& strDeviceIp, HANDLE hEvent,
                                       TROVIX_NTF_HANDLE* phHandle);
NETTROVE_API TROVIX_STATUS NtfUnregister(TROVIX_NTF_HANDLE hHandle);
// Index 0: "Address", 1: "Port" of the local mail server.
NETTROVE_API TROVIX_STATUS NtfEnumInfo(TROVIX_NTF_HANDLE hHandle, UINT nIndex, CString& strName,
                                       CString& strValue);
NETTROVE_API TROVIX_STATUS NtfGetDevice(TROVIX_NTF_HANDLE hHandle, CString& strDeviceIp);
NETTROVE_API BOOL NtfQueueIsEmpty(TROVIX_NTF_HANDLE hHandle);
// The oldest waiting mail of the device as XML; its file is deleted.
NETTROVE_API TROVIX_STATUS NtfQueueRemoveHead(TROVIX_NTF_HANDLE hHandle, CXmlData& xmlData);
NETTROVE_API void NtfQueueRemoveAll(TROVIX_NTF_HANDLE hHandle);

// Push: a stored mail file sent to a device's own mail server on a thread of
// its own; the event is set when the push has ended. Closing the push deletes
// the file.
typedef TROVIX_HANDLE TROVIX_PSH_HANDLE;
NETTROVE_API TROVIX_STATUS PshStartSend(LPCSTR lpszLink, LPCSTR lpszFile, HANDLE hCompletionEvent,
                                        TROVIX_PSH_HANDLE* phHandle);
NETTROVE_API TROVIX_STATUS PshClose(TROVIX_PSH_HANDLE hHandle);
// The push's result: 11 while it runs.
NETTROVE_API TROVIX_STATUS PshGetCompletionResult(TROVIX_PSH_HANDLE hHandle,
                                                  TROVIX_STATUS* pStatus);
