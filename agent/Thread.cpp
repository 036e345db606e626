#include "Thread.h"

#include "Trace.h"

CThread::CThread(DWORD period) : m_period(period) {
    m_hStop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!m_hStop) {
        DWORD error = GetLastError();
        Trace("CThread::CThread() : CreateEvent() failed. GetLastError() = %d\n", error);
        throw CError(error);
    }
    m_hThread = CreateThread(nullptr, 0, ThreadProc, this, CREATE_SUSPENDED, &m_threadId);
    if (!m_hThread) {
        DWORD error = GetLastError();
        Trace("CThread::CThread() : CreateThread() failed. GetLastError() = %d\n", error);
        CloseHandle(m_hStop);
        throw CError(error);
    }
}

#ifdef CTHREAD_LAN_FORM

// A subclass's destructor must Stop first while its own members still exist: by
// the time this runs they are gone.
CThread::~CThread() {
    if (m_hThread) Stop();
}

DWORD CThread::Resume() { return ResumeThread(m_hThread); }

BOOL CThread::Stop() {
    if (!m_hThread) return FALSE;
    SetEvent(m_hStop);
    // A thread that was never resumed would be waited for for ever; resumed, it
    // sees the stop event at once.
    ResumeThread(m_hThread);
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hStop);
    m_hStop = nullptr;
    const BOOL closed = CloseHandle(m_hThread);
    m_hThread = nullptr;
    return closed;
}

#else

// A subclass's destructor must stop the thread first (RequestStop and Join) while
// its own members still exist: by the time this runs they are gone.
CThread::~CThread() {
    if (m_hStop) SetEvent(m_hStop);
    if (m_hThread) {
        // A thread that was never resumed ends at once: it sees the stop event.
        ResumeThread(m_hThread);
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
    }
    if (m_hStop) CloseHandle(m_hStop);
}

BOOL CThread::Resume() { return ResumeThread(m_hThread) != static_cast<DWORD>(-1); }

void CThread::RequestStop() {
    if (m_hStop) SetEvent(m_hStop);
}

void CThread::Join() {
    if (!m_hThread) return;
    // Joining a thread that was never resumed would wait for ever.
    ResumeThread(m_hThread);
    WaitForSingleObject(m_hThread, INFINITE);
}

#endif

DWORD WINAPI CThread::ThreadProc(LPVOID self) {
    static_cast<CThread*>(self)->Run();
    return 0;
}

void CThread::Run() {
    if (!OnBegin()) return;
    for (;;) {
        DWORD wait = WaitForSingleObject(m_hStop, m_period);
        if (wait == WAIT_OBJECT_0) break;
        if (wait == WAIT_ABANDONED) {
            Trace("Thread abandoned (Handle=0x%08x) (Id=0x%08x)\n",
                  static_cast<unsigned>(reinterpret_cast<UINT_PTR>(m_hThread)), m_threadId);
            break;
        }
        if (!DoWork()) break;
    }
    OnEnd();
}
