// A persistent worker: a task owns one worker thread with a message loop. The
// owner starts it with Run, talks to it by posting thread messages (WM_USER + 1 to
// WM_USER + 0xFFFF reach OnMessageMap) and ends it with Stop, which posts WM_USER,
// the quit message, and waits for the thread's end before it terminates it. A
// derived task overrides the hooks; thread timers reach OnTimer through one
// process-wide map from timer id to task.
//
// XML form: an element named by the object name with the children
// "TerminateTimeout" and "TerminateSleepTime". Archive form: the two values as
// 4-byte integers, then the base part. Traces go to the debugger output as
// "[<object name>, <tick count>] <text>\r\n".
#pragma once

#include <afxwin.h>

#include "BasewerkApi.h"
#include "CustomObject.h"

class BASEWERK_API CTask : public CCustomObject {
public:
    CTask();
    // A task owns its worker thread: it is not copied.
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;
    ~CTask() override;

    void Serialize(CArchive& ar) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    // A new element of the parent's document, not appended (null without one).
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    // Starts the worker once; returns when its message queue exists (or it has
    // ended), so what is posted next is heard. The task counts as running also
    // when no thread could be made.
    void Run();
    // Posts the quit message, waits up to the terminate timeout (checking every
    // terminate sleep time) and terminates a worker that has not ended.
    void Stop();
    // Stop with another timeout for this call only.
    void Stop(unsigned long milliseconds);
    bool WaitingForThreadEnd(unsigned long milliseconds);
    // Waits for the worker's end; terminates it when it has not ended in time.
    bool WaitingForThreadEnd2(unsigned long milliseconds);
    void Terminate();
    // 0 when not running; otherwise the system's result.
    int PostThreadMessageW(unsigned int message, unsigned int wParam, LONG lParam);
    // 0xFFFF when not running.
    int GetThreadPriority();
    // 0 when not running.
    int SetThreadPriority(int priority);
    // A flag only: the thread goes on running.
    void Suspend() { m_bSuspended = true; }
    void Resume() { m_bSuspended = false; }
    bool IsSuspended() const { return m_bSuspended; }
    bool IsRunning() const { return m_bRunning; }
    HANDLE GetHandle() const { return m_hThread; }
    DWORD GetThreadID() const { return m_dwThreadID; }
    void SetTerminateTimeout(unsigned long milliseconds) { m_dwTerminateTimeout = milliseconds; }
    CString GetPublicDescription() { return GetDescription(); }

protected:
    // In the worker: false ends the thread at once.
    virtual int ExitInstance();
    virtual bool InitInstance();
    // In the caller of Run, before the thread is made.
    virtual bool OnInitialize();
    // In the worker: false means not handled.
    virtual bool OnMessageMap(unsigned int message, unsigned int wParam, LONG lParam);
    virtual bool OnQuit(unsigned int wParam, LONG lParam);
    // In the thread that made the timer.
    virtual bool OnTimer(unsigned int id);
    // In the caller of Stop.
    virtual bool OnUninitialize();
    // In the worker: the message loop.
    virtual bool OnRun();
    virtual CString GetDescription();

    bool InitializeThread();
    bool UninitializeThread();
    bool SetTerminateTimeOut(unsigned long milliseconds);
    // A thread timer of the calling thread, dispatched by its message loop.
    unsigned int CreateTimer(unsigned int milliseconds);
    int DestroyTimer(unsigned int id);
    static void CALLBACK TimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
    void _Debug(LPCTSTR text);

private:
    bool _Initialize();
    bool _Uninitialize();
    static DWORD WINAPI ThreadProc(LPVOID task);
    bool _WaitForThreadEnd(HANDLE thread, unsigned long milliseconds);
    void _WaitForActivity();
    void TraceLastError();

    // The class-wide timer map and its lock, made on first use and never destroyed.
    static CCriticalSection& TimerSection();
    static CMap<unsigned int, unsigned int, CTask*, CTask*&>& TimerMap();

    DWORD m_dwTerminateTimeout = 4000;
    DWORD m_dwTerminateSleepTime = 10;
    bool m_bRunning = false;
    bool m_bSuspended = false;
    HANDLE m_hThread = INVALID_HANDLE_VALUE;
    DWORD m_dwThreadID = 0xFFFFFFFF;
    DWORD m_dwStartTick = 0;
    // Set by the worker once its message queue exists.
    HANDLE m_hQueueReady = nullptr;
};
