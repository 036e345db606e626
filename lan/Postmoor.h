// The local mail server that the devices mail their reports to, started on the
// configured port; it stores each mail in the mail folder and calls back.
#pragma once

#include <afx.h>

#include "postmoor/SmtpServer.h"

class CPostmoor {
public:
    // What the constructor throws when the server does not start.
    class CExcept {
    public:
        explicit CExcept(DWORD dwError) : m_dwError(dwError) {}
        DWORD m_dwError;
    };

    CPostmoor(LPCSTR lpszMailFolder, SMTP_RECEIVE_CALLBACK pfnCallback, void* pContext);
    ~CPostmoor();
    CPostmoor(const CPostmoor&) = delete;
    CPostmoor& operator=(const CPostmoor&) = delete;

    BOOL IsRunning() const { return m_hServer != 0; }
    BOOL GetSockName(CString& strAddress, int& nPort) const;

private:
    DWORD m_hServer = 0;
    WORD m_wPort = 0xFFFF;
    SMTP_RECEIVE_CALLBACK m_pfnCallback;
};
