// A blocking TCP socket to a mail server that keeps whatever the server says while
// the client is still sending (a busy device answers before the mail is finished).
#pragma once

#include <afx.h>
#include <winsock2.h>

#include <string>

#include "SMTPApi.h"

class SMTP_API CSMTPSocket {
public:
    CSMTPSocket();
    virtual ~CSMTPSocket();
    CSMTPSocket(const CSMTPSocket&) = delete;
    CSMTPSocket& operator=(const CSMTPSocket&) = delete;

    BOOL Create();
    BOOL Connect(LPCTSTR pszHostAddress, int nPort);
    // Hands over all the bytes (a short send goes on with the rest), then looks once
    // more for what the server said meanwhile. Waits for room at most the
    // connection's time-out.
    BOOL Send(const char* pszBuf, int nBuf);
    // Bytes that Send read are given out first, so that a reply that arrived while
    // sending is still read as the reply; else one recv().
    int Receive(char* pszBuf, int nBuf);
    void Close();
    BOOL IsReadible(int& bReadible);
    BOOL IsSendible(int& bSendible);

    void RazReadDuringSend();
    CString GetReadDuringSend() const;

protected:
    BOOL Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen);

private:
    friend class CSMTPConnection;
    // Puts bytes read past the end of a reply back in front of the input; they
    // count as read during sending too.
    void Unread(const char* pData, int nData);
    // The socket alone, without the bytes already read.
    BOOL SocketReadible(int& bReadible);

    SOCKET m_hSocket;
    DWORD m_dwTimeout;  // the connection's: how long a send waits for room
    CString m_sReadDuringSend;
    std::string m_sPending;  // received, not yet given out by Receive
};
