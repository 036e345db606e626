// The probe's connection to a network printer's raw printing port: a blocking
// framework socket that collects one reply at a time into a fixed buffer and
// signals an event when the reply is complete (it ends with LF and form feed).
#pragma once

#include <afx.h>

#include "BasewerkApi.h"
#include <afxsock.h>

class BASEWERK_API CLanguageSocket : public CSocket {
public:
    static constexpr DWORD kBufferSize = 8192;
    // What one receive notice takes at most.
    static constexpr int kReceiveChunk = 4096;

    class CExcept {
    public:
        explicit CExcept(DWORD code) : m_Code(code) {}
        DWORD GetCode() const { return m_Code; }

    private:
        DWORD m_Code;
    };

    // Throws CExcept(ERROR_NOT_ENOUGH_MEMORY) when the buffer cannot be had.
    explicit CLanguageSocket(HANDLE connectEvent);
    ~CLanguageSocket() override;
    CLanguageSocket(const CLanguageSocket&) = delete;
    CLanguageSocket& operator=(const CLanguageSocket&) = delete;

    void OnConnect(int nErrorCode) override;
    // Appends what fits into the buffer (the rest is dropped) and sets the reply
    // event once the bytes held end with LF and form feed.
    void OnReceive(int nErrorCode) override;

    // Starts a new reply, signalled on this event.
    void ResetReply(HANDLE replyEvent);
    // Copies min(size, bytes held) from the start of the reply.
    DWORD Read(void* buffer, DWORD size) const;
    int Send(const void* bytes, int length, int nFlags = 0) override;

private:
    HANDLE m_hConnectEvent;          // not owned
    HANDLE m_hReplyEvent = nullptr;  // not owned
    BYTE* m_pBuffer = nullptr;
    DWORD m_BufferSize = kBufferSize;
    DWORD m_Received = 0;
};
