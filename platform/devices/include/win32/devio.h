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

#ifndef MAXDWORD
#define MAXDWORD 0xFFFFFFFFu
#endif
#ifndef STATUS_PENDING
#define STATUS_PENDING 0x00000103L
#endif

// Synchronous on every device of the layer: an OVERLAPPED, when given, is filled
// as a completed request (Internal 0, InternalHigh the bytes returned). A handle
// whose object takes no control requests (files, events) fails with
// ERROR_INVALID_FUNCTION.
WINBASEAPI BOOL WINAPI DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer,
                                       DWORD nInBufferSize, LPVOID lpOutBuffer,
                                       DWORD nOutBufferSize, LPDWORD lpBytesReturned,
                                       LPOVERLAPPED lpOverlapped);

// ---- overlapped requests ---------------------------------------------------------------
// Devices that take overlapped requests (the firmware-update device): ReadFile and
// WriteFile on a handle opened with FILE_FLAG_OVERLAPPED reset the OVERLAPPED's
// event, and either complete at once (TRUE, event set) or answer FALSE with
// ERROR_IO_PENDING; Internal then holds STATUS_PENDING until the request ends,
// when Internal takes its result (0, or the Win32 error code), InternalHigh its
// byte count, and the event is set. The buffer and the OVERLAPPED must live until
// then.

// The request's result: its bytes and TRUE, or FALSE with its error. While it is
// pending: with bWait, waits for its end; without, ERROR_IO_INCOMPLETE.
WINBASEAPI BOOL WINAPI GetOverlappedResult(HANDLE hFile, LPOVERLAPPED lpOverlapped,
                                           LPDWORD lpNumberOfBytesTransferred, BOOL bWait);
// Cancels the requests that the calling thread started on the handle; they end
// with ERROR_OPERATION_ABORTED. Here CancelIo returns once they have ended, so
// their buffers are no longer touched. Closing the device's last handle cancels
// every request on it in the same way.
WINBASEAPI BOOL WINAPI CancelIo(HANDLE hFile);
// Cancels the handle's request on lpOverlapped, or with null every request on the
// handle, whichever thread started it; returns as CancelIo does. ERROR_NOT_FOUND
// when there was no such request.
WINBASEAPI BOOL WINAPI CancelIoEx(HANDLE hFile, LPOVERLAPPED lpOverlapped);

// ---- serial ports ---------------------------------------------------------------------
#ifndef PLATFORM_COMMTIMEOUTS_DEFINED
#define PLATFORM_COMMTIMEOUTS_DEFINED
typedef struct _COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
} COMMTIMEOUTS, *LPCOMMTIMEOUTS;
#endif

// A serial port's time-outs, in milliseconds of the layer's clock, as on Windows:
// a read ends after multiplier x bytes asked + constant (both 0: no total limit),
// or once ReadIntervalTimeout passes between two bytes after the first; with
// ReadIntervalTimeout MAXDWORD and both totals 0 it returns at once with what has
// arrived; with ReadIntervalTimeout and ReadTotalTimeoutMultiplier MAXDWORD and a
// constant between, it returns as soon as a byte is there, or empty after the
// constant. A read that times out succeeds with the bytes it got. Writes keep to
// the write totals alike. A new port has every time-out 0 (reads wait for all
// their bytes). ERROR_INVALID_HANDLE for handles that are not serial ports.
WINBASEAPI BOOL WINAPI SetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts);
WINBASEAPI BOOL WINAPI GetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts);
