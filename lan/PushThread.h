// The worker thread of one push: connects to the device's mail server, sends the
// mail once, says goodbye and sets the caller's completion event.
#pragma once

#include <afx.h>

#include <atomic>

#include "Thread.h"

class CSMTPConnection;
class CPushMessage;
class CPshConnection;

class CPushThread : public CThread {
public:
    static constexpr DWORD kPeriod = 250;

    // Throws CThread::CExcept when the thread cannot be made.
    CPushThread(LPCSTR lpszLink, CPshConnection* pConnection, CSMTPConnection* pSmtp,
                CPushMessage* pMessage, HANDLE hCompletionEvent);
    ~CPushThread() override;

    // ERROR_IO_PENDING (997) until the push has ended, then its Win32 code.
    DWORD GetResult() const { return m_dwResult.load(); }

protected:
    BOOL OnBegin() override;
    BOOL DoWork() override;
    void OnEnd() override;

private:
    CString m_strLink;
    std::atomic<DWORD> m_dwResult{ERROR_IO_PENDING};
    HANDLE m_hCompletionEvent;
    [[maybe_unused]] CPshConnection* m_pConnection;  // kept as given; the thread does not call it
    CSMTPConnection* m_pSmtp;
    CPushMessage* m_pMessage;
    BOOL m_bConnected = FALSE;
};
