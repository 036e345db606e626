// The plain SMTP dialogue with a device's mail server: greeting, EHLO, replies,
// recipients and QUIT. A message (CSMTPMessage) runs its own mail transaction on
// the connection's socket.
#pragma once

#include <afx.h>

#include "SMTPAddress.h"
#include "SMTPApi.h"
#include "SMTPSocket.h"

class SMTP_API CSMTPConnection {
public:
    // The longest reply accepted, all its lines together: a peer that never ends
    // its line fails the read instead of taking all the memory.
    static constexpr int MAX_REPLY_SIZE = 64 * 1024;

    CSMTPConnection();
    virtual ~CSMTPConnection();
    CSMTPConnection(const CSMTPConnection&) = delete;
    CSMTPConnection& operator=(const CSMTPConnection&) = delete;

    BOOL Connect(LPCTSTR pszHostName, int nPort = 25);
    BOOL Disconnect(bool bNoWait = false);

    CString GetLastCommandResponse() const { return m_sLastCommandResponse; }
    int GetLastCommandResponseCode() const { return m_nLastCommandResponseCode; }
    DWORD GetTimeout() const { return m_dwTimeout; }
    // The longest silence of the server while a reply is read, and the longest a
    // send may wait for the server to take the bytes.
    void SetTimeout(DWORD dwTimeout);
    CString GetReadDuringSend() const { return m_SMTP.GetReadDuringSend(); }

protected:
    friend class CSMTPMessage;

    BOOL SendRCPTForRecipient(CSMTPAddress& recipient);
    virtual BOOL ReadCommandResponse(int nExpectedCode);
    virtual BOOL ReadResponse(LPSTR pszBuffer, int nInitialBufSize, LPCSTR pszTerminator,
                              int nExpectedCode, LPSTR* ppszOverFlowBuffer, int nGrowBy = 4096);

    CSMTPSocket m_SMTP;
    BOOL m_bConnected;
    CString m_sLastCommandResponse;
    DWORD m_dwTimeout;
    int m_nLastCommandResponseCode;
    BYTE m_bWinsockStarted;

private:
    BOOL FailRead(LPCSTR pszText, DWORD dwError);
};
