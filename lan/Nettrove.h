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

// Plug and play.
NETTROVE_API DWORD PnpIsSupported();
NETTROVE_API TROVIX_STATUS PnpRegister(const CString& strLink, TROVIX_PNP_CALLBACK pCallback,
                                       LPVOID pUserData, TROVIX_PNP_HANDLE* phHandle);
NETTROVE_API TROVIX_STATUS PnpUnregister(TROVIX_PNP_HANDLE hHandle);
