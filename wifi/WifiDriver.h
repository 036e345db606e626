// The handle to the wireless driver (the NDIS user-mode I/O device), the opening
// of one adapter on it, and its object requests.
#pragma once

#include <afx.h>

// The device's handle, bound to the adapters; INVALID_HANDLE_VALUE on failure.
// On the system with the native Wi-Fi interface: a client handle of that
// interface instead, null on failure (opening an adapter then does nothing).
HANDLE CreateDriverHandler();
// 0, or ERROR_INVALID_HANDLE for an invalid handle.
DWORD ReleaseDriverHandler(HANDLE driver);
// Opens the adapter (its GUID text) on the handle, retrying while the adapter is
// busy; 0 or the Win32 error.
DWORD OpenNdisDevice(HANDLE driver, const CString& adapterName);

// The size of an object query's buffer.
constexpr DWORD kNdisQueryBufferSize = 1024;
// Queries one object: the buffer (zero-filled here) holds the OID and then the
// answer from offset 4. 0 or the Win32 error.
DWORD NdisQueryOid(HANDLE driver, DWORD oid, BYTE (&buffer)[kNdisQueryBufferSize]);
// Sets one object: the request is the OID followed by the value.
DWORD NdisSetOid(HANDLE driver, const void* request, DWORD size);
