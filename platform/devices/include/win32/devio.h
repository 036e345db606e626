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

// A request's completion routine: its error, its byte count, its OVERLAPPED.
typedef void(WINAPI* LPOVERLAPPED_COMPLETION_ROUTINE)(DWORD dwErrorCode,
                                                      DWORD dwNumberOfBytesTransfered,
                                                      LPOVERLAPPED lpOverlapped);
// Overlapped requests whose end runs the routine on the starting thread, once that
// thread sleeps alertably (SleepEx); hEvent is the caller's to use. Taken by serial
// ports opened with FILE_FLAG_OVERLAPPED (ERROR_INVALID_FUNCTION for other handles,
// ERROR_INVALID_PARAMETER without an OVERLAPPED or a routine).
WINBASEAPI BOOL WINAPI ReadFileEx(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                  LPOVERLAPPED lpOverlapped,
                                  LPOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);
WINBASEAPI BOOL WINAPI WriteFileEx(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                   LPOVERLAPPED lpOverlapped,
                                   LPOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);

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

// ---- serial port settings, events and errors -------------------------------------------
// A port's settings record (28 bytes, as the suite's callers lay it out).
#ifndef PLATFORM_DCB_DEFINED
#define PLATFORM_DCB_DEFINED
typedef struct _DCB {
    DWORD DCBlength;
    DWORD BaudRate;
    DWORD fBinary : 1;
    DWORD fParity : 1;
    DWORD fOutxCtsFlow : 1;
    DWORD fOutxDsrFlow : 1;
    DWORD fDtrControl : 2;
    DWORD fDsrSensitivity : 1;
    DWORD fTXContinueOnXoff : 1;
    DWORD fOutX : 1;
    DWORD fInX : 1;
    DWORD fErrorChar : 1;
    DWORD fNull : 1;
    DWORD fRtsControl : 2;
    DWORD fAbortOnError : 1;
    DWORD fDummy2 : 17;
    WORD wReserved;
    WORD XonLim;
    WORD XoffLim;
    BYTE ByteSize;
    BYTE Parity;
    BYTE StopBits;
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    WORD wReserved1;
} DCB, *LPDCB;
static_assert(sizeof(DCB) == 28, "DCB is 28 bytes");

typedef struct _COMSTAT {
    DWORD fCtsHold : 1;
    DWORD fDsrHold : 1;
    DWORD fRlsdHold : 1;
    DWORD fXoffHold : 1;
    DWORD fXoffSent : 1;
    DWORD fEof : 1;
    DWORD fTxim : 1;
    DWORD fReserved : 25;
    DWORD cbInQue;
    DWORD cbOutQue;
} COMSTAT, *LPCOMSTAT;
static_assert(sizeof(COMSTAT) == 12, "COMSTAT is 12 bytes");
#endif

#define NOPARITY 0
#define ODDPARITY 1
#define EVENPARITY 2
#define MARKPARITY 3
#define SPACEPARITY 4
#define ONESTOPBIT 0
#define ONE5STOPBITS 1
#define TWOSTOPBITS 2
#define DTR_CONTROL_DISABLE 0x00
#define DTR_CONTROL_ENABLE 0x01
#define DTR_CONTROL_HANDSHAKE 0x02
#define RTS_CONTROL_DISABLE 0x00
#define RTS_CONTROL_ENABLE 0x01
#define RTS_CONTROL_HANDSHAKE 0x02
#define RTS_CONTROL_TOGGLE 0x03
#define CBR_9600 9600

#define EV_RXCHAR 0x0001
#define EV_RXFLAG 0x0002
#define EV_TXEMPTY 0x0004
#define EV_CTS 0x0008
#define EV_DSR 0x0010
#define EV_RLSD 0x0020
#define EV_BREAK 0x0040
#define EV_ERR 0x0080
#define EV_RING 0x0100

#define PURGE_TXABORT 0x0001
#define PURGE_RXABORT 0x0002
#define PURGE_TXCLEAR 0x0004
#define PURGE_RXCLEAR 0x0008

#define SETXOFF 1
#define SETXON 2
#define SETRTS 3
#define CLRRTS 4
#define SETDTR 5
#define CLRDTR 6
#define SETBREAK 8
#define CLRBREAK 9

#define MS_CTS_ON 0x0010
#define MS_DSR_ON 0x0020
#define MS_RING_ON 0x0040
#define MS_RLSD_ON 0x0080

#define CE_RXOVER 0x0001
#define CE_OVERRUN 0x0002
#define CE_RXPARITY 0x0004
#define CE_FRAME 0x0008
#define CE_BREAK 0x0010

// The port's settings over the terminal's: baud rate, stop bits (one and a half
// is kept, sent as two), CTS/RTS flow and XON/XOFF with their characters; data
// bits (5 to 8) and parity (mark and space included) are kept by the port, as a
// pseudo-terminal carries whole bytes. A new port answers 9600 baud,
// 8 data bits, no parity, one stop bit, DTR and RTS enabled, no flow control.
// ERROR_INVALID_PARAMETER for a rate of 0, data bits outside 5 to 8, or parity or
// stop bits out of range (the settings stay).
WINBASEAPI BOOL WINAPI GetCommState(HANDLE hFile, LPDCB lpDCB);
WINBASEAPI BOOL WINAPI SetCommState(HANDLE hFile, LPDCB lpDCB);
// The events WaitCommEvent waits for. Setting the mask ends a pending wait with
// the mask 0.
WINBASEAPI BOOL WINAPI SetCommMask(HANDLE hFile, DWORD dwEvtMask);
WINBASEAPI BOOL WINAPI GetCommMask(HANDLE hFile, LPDWORD lpEvtMask);
// Waits until one of the mask's events holds and answers which: EV_RXCHAR while
// received bytes wait to be read, EV_TXEMPTY once everything written has left;
// the other events never occur on this port. ERROR_INVALID_PARAMETER with an
// empty mask. On an overlapped handle it answers FALSE with ERROR_IO_PENDING and
// ends as overlapped reads do (CancelIo, PurgeComm and closing end it with
// ERROR_OPERATION_ABORTED).
WINBASEAPI BOOL WINAPI WaitCommEvent(HANDLE hFile, LPDWORD lpEvtMask, LPOVERLAPPED lpOverlapped);
// PURGE_RXCLEAR and PURGE_TXCLEAR drop what waits in the queues; PURGE_RXABORT and
// PURGE_TXABORT end pending reads (and event waits) and writes with
// ERROR_OPERATION_ABORTED.
WINBASEAPI BOOL WINAPI PurgeComm(HANDLE hFile, DWORD dwFlags);
// Line errors (none on this port) and, with lpStat, the bytes waiting in each
// queue.
WINBASEAPI BOOL WINAPI ClearCommError(HANDLE hFile, LPDWORD lpErrors, LPCOMSTAT lpStat);
// SETXOFF stops sending as a received XOFF would, SETXON resumes; the modem lines
// and the break state are kept by the port. ERROR_INVALID_PARAMETER for other
// functions.
WINBASEAPI BOOL WINAPI EscapeCommFunction(HANDLE hFile, DWORD dwFunc);
// CTS, DSR and RLSD are on while the device's end of the line is open.
WINBASEAPI BOOL WINAPI GetCommModemStatus(HANDLE hFile, LPDWORD lpModemStat);

// ---- serial port properties, configuration and single transfers --------------------------
typedef struct _COMMPROP {
    WORD wPacketLength;
    WORD wPacketVersion;
    DWORD dwServiceMask;
    DWORD dwReserved1;
    DWORD dwMaxTxQueue;
    DWORD dwMaxRxQueue;
    DWORD dwMaxBaud;
    DWORD dwProvSubType;
    DWORD dwProvCapabilities;
    DWORD dwSettableParams;
    DWORD dwSettableBaud;
    WORD wSettableData;
    WORD wSettableStopParity;
    DWORD dwCurrentTxQueue;
    DWORD dwCurrentRxQueue;
    DWORD dwProvSpec1;
    DWORD dwProvSpec2;
    WCHAR wcProvChar[1];
} COMMPROP, *LPCOMMPROP;
static_assert(sizeof(COMMPROP) == 64, "COMMPROP is 64 bytes");

typedef struct _COMMCONFIG {
    DWORD dwSize;
    WORD wVersion;
    WORD wReserved;
    DCB dcb;
    DWORD dwProviderSubType;
    DWORD dwProviderOffset;
    DWORD dwProviderSize;
    WCHAR wcProviderData[1];
} COMMCONFIG, *LPCOMMCONFIG;
static_assert(sizeof(COMMCONFIG) == 52, "COMMCONFIG is 52 bytes");

#define SP_SERIALCOMM 0x00000001
#define PST_RS232 0x00000001
#define BAUD_USER 0x10000000
#define PCF_DTRDSR 0x0001
#define PCF_RTSCTS 0x0002
#define PCF_RLSD 0x0004
#define PCF_XONXOFF 0x0010
#define PCF_SETXCHAR 0x0020
#define PCF_TOTALTIMEOUTS 0x0040
#define PCF_INTTIMEOUTS 0x0080
#define SP_PARITY 0x0001
#define SP_BAUD 0x0002
#define SP_DATABITS 0x0004
#define SP_STOPBITS 0x0008
#define SP_HANDSHAKING 0x0010

// The queue sizes asked for are kept and answered by GetCommProperties (4096 each
// on a new port); ERROR_INVALID_PARAMETER for a size of 0.
WINBASEAPI BOOL WINAPI SetupComm(HANDLE hFile, DWORD dwInQueue, DWORD dwOutQueue);
// An RS-232 port with every rate, 5 to 8 data bits, the stop bits and parities of
// SetCommState, hardware and XON/XOFF flow, and both kinds of read time-outs.
WINBASEAPI BOOL WINAPI GetCommProperties(HANDLE hFile, LPCOMMPROP lpCommProp);
// The character goes out ahead of waiting output.
WINBASEAPI BOOL WINAPI TransmitCommChar(HANDLE hFile, char cChar);
WINBASEAPI BOOL WINAPI SetCommBreak(HANDLE hFile);
WINBASEAPI BOOL WINAPI ClearCommBreak(HANDLE hFile);
// The settings in a 52-byte configuration record (the provider part is empty).
// ERROR_INSUFFICIENT_BUFFER (with the size needed) for a smaller record.
WINBASEAPI BOOL WINAPI GetCommConfig(HANDLE hCommDev, LPCOMMCONFIG lpCC, LPDWORD lpdwSize);
WINBASEAPI BOOL WINAPI SetCommConfig(HANDLE hCommDev, LPCOMMCONFIG lpCC, DWORD dwSize);
// A port's default configuration by its name ("COM1" to "COM255"), kept in the
// machine root's registry; a port never set answers the settings of a new port.
// ERROR_INVALID_PARAMETER for another name.
WINBASEAPI BOOL WINAPI GetDefaultCommConfigA(LPCSTR lpszName, LPCOMMCONFIG lpCC, LPDWORD lpdwSize);
WINBASEAPI BOOL WINAPI GetDefaultCommConfigW(LPCWSTR lpszName, LPCOMMCONFIG lpCC, LPDWORD lpdwSize);
WINBASEAPI BOOL WINAPI SetDefaultCommConfigA(LPCSTR lpszName, LPCOMMCONFIG lpCC, DWORD dwSize);
WINBASEAPI BOOL WINAPI SetDefaultCommConfigW(LPCWSTR lpszName, LPCOMMCONFIG lpCC, DWORD dwSize);
#ifdef UNICODE
#define GetDefaultCommConfig GetDefaultCommConfigW
#define SetDefaultCommConfig SetDefaultCommConfigW
#else
#define GetDefaultCommConfig GetDefaultCommConfigA
#define SetDefaultCommConfig SetDefaultCommConfigA
#endif
