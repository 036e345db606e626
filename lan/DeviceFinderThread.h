// The asynchronous search's worker: one discovery broadcast when it begins, then
// at most one answer taken every 100 ms until the search connection stops it.
#pragma once

#include <afxsock.h>

#include "Thread.h"

class CDevConnection;

class CDeviceFinderThread : public CThread {
public:
    // Throws CThread::CExcept when the thread cannot be made.
    CDeviceFinderThread(CAsyncSocket* pSocket, WORD wSearchParam, DWORD dwTimeSpanMs,
                        CDevConnection* pConnection);
    // Stops the thread while its work is still this class's.
    ~CDeviceFinderThread() override;

protected:
    BOOL DoWork() override;
    BOOL OnBegin() override;
    void OnEnd() override {}

private:
    CAsyncSocket* m_pSocket;
    WORD m_wSearchParam;
    // Kept as the search's nominal end; the thread does not stop on it.
    DWORD m_dwEndTime;
    CDevConnection* m_pConnection;
};
