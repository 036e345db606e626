// The agent's worker-thread base: a thread made suspended that, once resumed,
// calls DoWork every period until its stop event is signalled.
//
// The LAN device interface builds this source in with CTHREAD_LAN_FORM defined,
// which gives that library's form of the class: its exception is CExcept, Resume
// answers the previous suspend count, and Stop (signal, wait, close) takes the
// place of RequestStop and Join.
#pragma once

#include <windows.h>

class CThread {
public:
    // What the constructor throws: the Win32 code of the failed creation.
    class CError {
    public:
        explicit CError(DWORD error) : m_error(error) {}
        DWORD GetError() const { return m_error; }

    private:
        DWORD m_error;
    };
#ifdef CTHREAD_LAN_FORM
    using CExcept = CError;
#else
    using CExcep = CError;
#endif

    // Makes the stop event and the suspended thread; throws the exception with the
    // error.
    explicit CThread(DWORD period);
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

#ifdef CTHREAD_LAN_FORM
    // The thread's previous suspend count, (DWORD)-1 on failure.
    DWORD Resume();
    // Signals the stop event, waits for the thread to end and closes both handles;
    // the result of closing the thread's. FALSE without a thread.
    BOOL Stop();
#else
    BOOL Resume();
    void RequestStop();
    void Join();
#endif

    DWORD GetPeriod() const { return m_period; }
    DWORD GetThreadId() const { return m_threadId; }

protected:
    virtual void Run();
    virtual BOOL DoWork() = 0;
    virtual BOOL OnBegin() = 0;
    virtual void OnEnd() = 0;

private:
    static DWORD WINAPI ThreadProc(LPVOID self);

    HANDLE m_hThread = nullptr;
    HANDLE m_hStop = nullptr;
    DWORD m_threadId = 0;
    DWORD m_period;
};
