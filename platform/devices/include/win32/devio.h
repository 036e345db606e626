// Control requests to devices (DeviceIoControl) and the device errors that come
// with them. windows.h brings this in on Windows; here setupapi.h, winioctl.h and
// usbprint.h include it as well.
#pragma once

#include "win32/errors.h"
#include "win32/types.h"

#ifndef ERROR_DEVICE_NOT_CONNECTED
#define ERROR_DEVICE_NOT_CONNECTED 1167L
#endif
#ifndef ERROR_INVALID_USER_BUFFER
#define ERROR_INVALID_USER_BUFFER 1784L
#endif
#ifndef ERROR_IO_DEVICE
#define ERROR_IO_DEVICE 1117L
#endif

// Synchronous on every device of the layer: an OVERLAPPED, when given, is filled
// as a completed request (Internal 0, InternalHigh the bytes returned). A handle
// whose object takes no control requests (files, events) fails with
// ERROR_INVALID_FUNCTION.
WINBASEAPI BOOL WINAPI DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer,
                                       DWORD nInBufferSize, LPVOID lpOutBuffer,
                                       DWORD nOutBufferSize, LPDWORD lpBytesReturned,
                                       LPOVERLAPPED lpOverlapped);
