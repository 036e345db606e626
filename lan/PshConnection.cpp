/*
 * Runs one push from construction to destruction. The constructor calls Open(), which makes the
 * SMTP connection, parses the stored mail into a message and starts a thread that works on both
 * through plain pointers. Those pointers set the order of release everywhere: thread first, then
 * message and SMTP connection.
 */
#include "PshConnection.h"

#include <new>

#include "EmlParser.h"
#include "PushMessage.h"
#include "PushThread.h"
#include "SMTPConnection.h"
#include "Trace.h"

CPshConnection::CPshConnection(CConnectionList* pOwner, LPCSTR lpszLink, LPCSTR lpszFile,
                               HANDLE hCompletionEvent)
    : CLanDeviceConnection(pOwner, lpszLink),
      m_strFile(lpszFile),
      m_hCompletionEvent(hCompletionEvent) {
    const DWORD dwError = Open();
    if (dwError != 0) {
        NettroveTrace("CPshConnection::CPshConnection() : Open() failed. GetLastError() = %d\n",
                      static_cast<int>(dwError));
        // A throwing constructor skips the destructor, so Close() is called by hand. The file is
        // deleted only in the destructor, so a push that failed to open leaves it on disk.
        Close();
        throw CExcep(dwError);
    }
}

CPshConnection::~CPshConnection() {
    // The push is ended before its file is deleted.
    Close();
    if (!DeleteFileA(m_strFile))
        NettroveTrace(
            "CPshConnection::~CPshConnection() : Unable to remove file '%s'. GetLastError() = %d\n",
            static_cast<LPCSTR>(m_strFile), static_cast<int>(GetLastError()));
}

DWORD CPshConnection::Open() {
    DWORD dwError = CLanDeviceConnection::Open();
    if (dwError != 0) return dwError;
    // Parts made so far go in reverse order when a later one fails.
    auto fail = [this](DWORD dwCode) {
        m_pThread.reset();
        m_pMessage.reset();
        m_pSmtp.reset();
        CLanDeviceConnection::Close();
        return dwCode;
    };
    m_pSmtp.reset(new (std::nothrow) CSMTPConnection);
    if (!m_pSmtp) return fail(ERROR_NOT_ENOUGH_MEMORY);
    try {
        CEmlParser parser(m_strFile);
        m_pMessage.reset(new (std::nothrow) CPushMessage);
        if (!m_pMessage) return fail(ERROR_NOT_ENOUGH_MEMORY);
        if (!m_pMessage->BuildFromEml(parser)) {
            NettroveTrace("CPshConnection::Open() : BuildFromEml() failed\n");
            return fail(ERROR_GEN_FAILURE);
        }
    } catch (const CEmlParser::CExcept& e) {
        // Both parser and message errors become return codes here, so the constructor reports
        // every failure of Open() that it receives as one type, CExcep.
        return fail(e.m_dwError);
    } catch (const CPushMessage::CExcept& e) {
        return fail(e.m_dwError);
    }
    try {
        m_pThread.reset(new (std::nothrow) CPushThread(GetLink(), this, m_pSmtp.get(),
                                                       m_pMessage.get(), m_hCompletionEvent));
    } catch (const CThread::CExcept& e) {
        return fail(e.GetError());
    }
    if (!m_pThread) return fail(ERROR_NOT_ENOUGH_MEMORY);
    // GetLastError() is evaluated as the argument, before fail() releases anything, so the
    // clean-up cannot overwrite the code.
    if (m_pThread->Resume() == static_cast<DWORD>(-1)) return fail(GetLastError());
    return 0;
}

void CPshConnection::Close() {
    // Destroying the thread object stops the thread and may still call Disconnect() on the SMTP
    // connection, which therefore has to outlive it.
    m_pThread.reset();
    m_pMessage.reset();
    m_pSmtp.reset();
    CLanDeviceConnection::Close();
}

DWORD CPshConnection::GetResult() const {
    return m_pThread ? m_pThread->GetResult() : static_cast<DWORD>(ERROR_IO_PENDING);
}
