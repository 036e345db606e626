// Worker threads that run a virtual main and watch a stop event, and an empty
// framework thread class made by run-time class.
//
// The stop event is unnamed and resets itself; the owner signals it to ask the
// thread to stop. A new thread says it runs on an event of its own: had it used the
// stop event, a main that looks for a stop at once could take the start signal for
// a stop request, and start would wait for ever. A thread that does not stop in time is
// terminated; as the layer ends a thread at its next wait, the owner then waits
// until it has unwound, so no thread runs on after its object is gone.
#pragma once

#include <afxwin.h>

#include "BasewerkApi.h"

class BASEWERK_API Waitable {
public:
    Waitable() = default;
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;
    // The handle to wait on.
    virtual HANDLE getEvent() = 0;
    virtual ~Waitable();
    // True when getEvent() was signalled within the time (negative: no limit);
    // false at once without a handle.
    virtual bool wait(double seconds);
};

class BASEWERK_API Thread : public Waitable {
public:
    Thread();
    // A running thread is asked to stop, given one second and then terminated.
    ~Thread() override;

    // The thread's handle: waiting on it waits for the thread's end.
    HANDLE getEvent() override;
    // False without a stop event, while a thread runs, or when no thread could be
    // made; true once the new thread runs.
    bool start();
    // Signals the stop event; true when that worked.
    bool stop();
    // Asks the thread to stop and waits up to the time; a thread still running
    // then is terminated. The thread is forgotten either way.
    bool stop(int milliseconds);
    bool IsRunning() const { return m_hThread != nullptr; }
    HANDLE GetStopEvent() const { return m_hStopEvent; }

protected:
    // Waits for a stop request (negative: without limit) and consumes it; true
    // without a stop event.
    bool isStopRequested(double seconds);
    // The thread's work; its result is the exit code (1 or 0).
    virtual bool main();

private:
    static DWORD WINAPI ThreadProc(LPVOID self);

    HANDLE m_hThread = nullptr;
    HANDLE m_hStopEvent = nullptr;
    HANDLE m_hStartedEvent = nullptr;
};

class BASEWERK_API CThreadEx {
public:
    CThreadEx();
    CThreadEx(const CThreadEx&) = delete;
    CThreadEx& operator=(const CThreadEx&) = delete;
    // stop(1).
    virtual ~CThreadEx();

    // As Thread::start.
    bool start();
    // Asks the thread to stop and waits the whole seconds of the time (negative:
    // without limit); a thread still running then is terminated. True.
    bool stop(double seconds);
    bool IsRunning() const { return m_hThread != nullptr; }
    HANDLE GetStopEvent() const { return m_hStopEvent; }

protected:
    bool isStopRequested(double seconds);
    virtual bool main() = 0;

private:
    static DWORD WINAPI ThreadProc(LPVOID self);

    HANDLE m_hStopEvent = nullptr;
    HANDLE m_hThread = nullptr;
    HANDLE m_hStartedEvent = nullptr;
};

class BASEWERK_API CWinThreadEx : public CWinThread {
    DECLARE_DYNCREATE(CWinThreadEx)

public:
    CWinThreadEx();
    ~CWinThreadEx() override;
};
