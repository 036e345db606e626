// One push of a stored mail to a device: the mail read from its file, sent on
// the push's own thread; closing the push deletes the file.
#pragma once

#include <memory>

#include "LanDeviceConnection.h"

class CSMTPConnection;
class CPushMessage;
class CPushThread;

class CPshConnection : public CLanDeviceConnection {
public:
    // Throws CConnection::CExcep when the file cannot be read or the thread made.
    CPshConnection(CConnectionList* pOwner, LPCSTR lpszLink, LPCSTR lpszFile,
                   HANDLE hCompletionEvent);
    ~CPshConnection() override;

    CString GetName() const override { return "CPshConnection"; }
    DWORD Open() override;
    void Close() override;

    // The push's Win32 result, ERROR_IO_PENDING while it runs.
    DWORD GetResult() const;

private:
    CString m_strFile;
    HANDLE m_hCompletionEvent;
    std::unique_ptr<CSMTPConnection> m_pSmtp;
    std::unique_ptr<CPushMessage> m_pMessage;
    std::unique_ptr<CPushThread> m_pThread;
};
