// One job-language exchange with a LAN printer, on a thread of its own: a fresh
// TCP connection to the device's link, one request with a time-stamped echo line,
// one reply, then the connection closes. The four request classes differ only in
// the command, the time-outs and how the reply's value is read (CopyData).
#pragma once

#include <afxwin.h>

#include <memory>

#include "VqSocket.h"

#ifndef ERROR_EMPTY
// The printer closed the connection before its reply was complete.
#define ERROR_EMPTY 4306L
#endif

class CLanDevice;

class CLanThread : public CWinThread {
    DECLARE_DYNAMIC(CLanThread)

public:
    class CExcep {
    public:
        explicit CExcep(DWORD error) : m_dwError(error) {}
        DWORD GetError() const { return m_dwError; }

    private:
        DWORD m_dwError;
    };

    // Throws CExcep with ERROR_GEN_FAILURE for a link that cannot be parsed,
    // ERROR_NOT_ENOUGH_MEMORY, or the system's code when an event cannot be made.
    CLanThread(CLanDevice* device, LPCSTR command, DWORD connectTimeout, DWORD receiveTimeout);
    ~CLanThread() override;
    CLanThread(const CLanThread&) = delete;
    CLanThread& operator=(const CLanThread&) = delete;

    BOOL InitInstance() override;
    int ExitInstance() override;

    DWORD GetLastThreadError() const { return m_dwError; }
    // Reads the reply's value into out (its size is the class's); an error code.
    // Only after the thread has ended.
    virtual DWORD CopyData(void* out) = 0;

    DWORD WaitForEvent(HANDLE event, DWORD timeout);
    static BOOL ParseLink(LPCSTR link, CString& host, DWORD& port);

    // The request's bytes for an echo line and a command line.
    static CString BuildRequest(LPCSTR echoLine, LPCSTR command);
    // The reply's bytes, bounded by what was received.
    const char* GetReply() const { return m_pSocket ? m_pSocket->GetOutput() : nullptr; }
    int GetReplySize() const { return m_pSocket ? m_pSocket->GetReceived() : 0; }

protected:
    // Where key starts in the received bytes, or -1.
    int FindInReply(LPCSTR key, int from = 0) const;
    // count bytes from two hexadecimal digits each after offset at; a pair cut by
    // the end of the reply or holding no digit gives what its digits give (0 for none).
    void ReadHexBytes(int at, BYTE* out, int count) const;
    // The decimal number at offset at (0 when none).
    DWORD ReadDecimal(int at) const;

private:
    void CloseEvents();

    CLanDevice* m_pDevice;
    HANDLE m_hConnectEvent = nullptr;
    HANDLE m_hReceiveEvent = nullptr;
    HANDLE m_hCloseEvent = nullptr;
    CString m_strHost;
    DWORD m_dwPort = 0;
    DWORD m_dwError = 0;
    std::unique_ptr<char[]> m_strPjlCommand;
    DWORD m_dwConnectTimeOut;
    DWORD m_dwReceiveTimeOut;
    std::unique_ptr<CVqSocket> m_pSocket;
};
