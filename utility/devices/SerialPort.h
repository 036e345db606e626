// A serial port as an object over the system's communications calls: every
// failure is traced (module "Basewerk") and thrown as a CSerialException. A port
// object is used by one thread at a time.
#pragma once

#include <afx.h>
#include <windows.h>

#include "BasewerkApi.h"
#include "SerialException.h"

class BASEWERK_API CSerialPort : public CObject {
    DECLARE_DYNAMIC(CSerialPort)

public:
    enum Parity { ParityEven, ParityMark, ParityNone, ParityOdd, ParitySpace };
    enum StopBits { StopBitsOne, StopBitsOneAndHalf, StopBitsTwo };
    enum FlowControl { FlowNone, FlowCtsRts, FlowCtsDtr, FlowDsrRts, FlowDsrDtr, FlowXonXoff };

    CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;
    ~CSerialPort() override;

    // Opens "\\.\COM<port>" (every port number, 10 and above included), makes the
    // port's event and applies the settings. A flow value outside the enumeration
    // keeps the port's flow settings.
    void Open(int port, DWORD baudRate = 9600, Parity parity = ParityNone, BYTE dataBits = 8,
              StopBits stopBits = StopBitsOne, FlowControl flow = FlowNone,
              BOOL overlapped = FALSE);
    // Closes the handle and the event; failures are traced, not thrown.
    void Close();
    void Attach(HANDLE handle, BOOL overlapped = FALSE);
    // Gives the handle up unclosed; the port is closed afterwards.
    HANDLE Detach();
    BOOL IsOpen() const { return m_hComm != INVALID_HANDLE_VALUE; }
    operator HANDLE() const { return m_hComm; }

    DWORD Read(void* buffer, DWORD count);
    // False while the request is pending; out gets the count when it completed.
    BOOL Read(void* buffer, DWORD count, OVERLAPPED& overlapped, DWORD* bytesRead = nullptr);
    DWORD Write(const void* data, DWORD count);
    BOOL Write(const void* data, DWORD count, OVERLAPPED& overlapped,
               DWORD* bytesWritten = nullptr);
    void GetOverlappedResult(OVERLAPPED& overlapped, DWORD& bytesTransferred, BOOL wait);
    // Completion-routine transfers: OnCompletion runs while the thread sleeps
    // alertably; the port must be open for overlapped I/O.
    void WriteEx(const void* data, DWORD count);
    void ReadEx(void* buffer, DWORD count);
    void CancelIo();

    void TransmitChar(char character);
    void GetConfig(COMMCONFIG& config);
    void SetConfig(COMMCONFIG& config);
    // By port number ("COM<n>").
    static void GetDefaultConfig(int port, COMMCONFIG& config);
    static void SetDefaultConfig(int port, COMMCONFIG& config);
    void SetBreak();
    void ClearBreak();
    void ClearError(DWORD& errors);
    void GetStatus(COMSTAT& status);
    void GetState(DCB& dcb);
    void SetState(DCB& dcb);
    void Escape(DWORD function);
    void SetXOFF() { Escape(SETXOFF); }
    void SetXON() { Escape(SETXON); }
    void SetRTS() { Escape(SETRTS); }
    void ClearRTS() { Escape(CLRRTS); }
    void SetDTR() { Escape(SETDTR); }
    void ClearDTR() { Escape(CLRDTR); }
    void GetProperties(COMMPROP& properties);
    void GetModemStatus(DWORD& modemStatus);
    void SetMask(DWORD mask);
    void GetMask(DWORD& mask);
    void Flush();
    void Purge(DWORD flags);
    void TerminateOutstandingWrites() { Purge(PURGE_TXABORT); }
    void TerminateOutstandingReads() { Purge(PURGE_RXABORT); }
    void ClearWriteBuffer() { Purge(PURGE_TXCLEAR); }
    void ClearReadBuffer() { Purge(PURGE_RXCLEAR); }
    void Setup(DWORD inputQueue, DWORD outputQueue);
    void SetTimeouts(COMMTIMEOUTS& timeouts);
    void GetTimeouts(COMMTIMEOUTS& timeouts);
    // Reads return at once with what has arrived.
    void Set0Timeout();
    void Set0WriteTimeout();
    void Set0ReadTimeout();
    void WaitEvent(DWORD& mask);
    // Throws on every failure, ERROR_IO_PENDING included.
    void WaitEvent(DWORD& mask, OVERLAPPED& overlapped);
    DWORD BytesWaiting();
    // Whether bytes arrive within the time-out; the event mask is kept. The port
    // must be open for overlapped I/O.
    BOOL DataWaiting(DWORD timeout);

    // The library's start-up and unload: the system's CancelIo is looked up once.
    static void StartUp();
    static void Unload();

protected:
    virtual void OnCompletion(DWORD errorCode, DWORD count, LPOVERLAPPED overlapped);
    static void WINAPI _OnCompletion(DWORD errorCode, DWORD count, LPOVERLAPPED overlapped);
    // A line of the open log, written only while "c:\DEBUG" exists.
    static void OpenLog(const CString& line);

    HANDLE m_hComm = INVALID_HANDLE_VALUE;
    BOOL m_bOverlapped = FALSE;
    HANDLE m_hEvent = nullptr;
};
