// The agent's worker-thread base: a thread made suspended that, once resumed,
// calls DoWork every period until its stop event is signalled.
#pragma once

#include <windows.h>

class CThread {
public:
    class CExcep {
    public:
        explicit CExcep(DWORD error) : m_error(error) {}
        DWORD GetError() const { return m_error; }

    private:
        DWORD m_error;
    };

    // Makes the stop event and the suspended thread; throws CExcep with the error.
    explicit CThread(DWORD period);
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    BOOL Resume();
    void RequestStop();
    void Join();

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
