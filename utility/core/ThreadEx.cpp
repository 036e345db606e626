/*
 * Runs a virtual main on a Windows thread and ends it through a stop event. Thread and CThreadEx
 * share the helpers: StartWorker makes the thread and waits until ThreadProc signals the started
 * event, main then looks for a stop with isStopRequested, and StopWorker signals, waits and, when
 * the time is up, terminates. The thread handle is the state they share: start needs it null or
 * its thread ended, and StopWorker sets it back to null.
 */
#include "ThreadEx.h"

#include <cmath>

namespace {

// Seconds as a wait's milliseconds: negative waits without limit; the product is
// truncated and kept below INFINITE.
DWORD WaitTime(double milliseconds) {
    if (milliseconds < 0) return INFINITE;
    // 5,000,000 seconds make 5e9 ms, more than a DWORD holds; the cap keeps such a time a limited
    // wait.
    if (milliseconds >= double(INFINITE - 1)) return INFINITE - 1;
    return DWORD(milliseconds);
}

// Makes the thread and waits for its first act, the signal that it runs. A stop
// signal left in the stop event (a stop asked of a thread that had ended on its
// own) is cleared first, or it would stop the new thread.
bool StartWorker(HANDLE stopEvent, HANDLE startedEvent, HANDLE& thread, LPTHREAD_START_ROUTINE proc,
                 LPVOID self) {
    if (!stopEvent || !startedEvent) return false;
    if (thread) {
        // A zero wait only tests the handle: a time-out means the old thread still runs, while the
        // handle of a thread that ended by itself is closed and replaced.
        if (WaitForSingleObject(thread, 0) == WAIT_TIMEOUT) return false;
        CloseHandle(thread);
        thread = nullptr;
    }
    ResetEvent(stopEvent);
    ResetEvent(startedEvent);
    DWORD id = 0;
    HANDLE made = CreateThread(nullptr, 0, proc, self, 0, &id);
    if (!made) return false;
    thread = made;
    // Waiting on the thread too keeps the caller from hanging if it ends before it signals.
    HANDLE either[2] = {startedEvent, thread};
    WaitForMultipleObjects(2, either, FALSE, INFINITE);
    return true;
}

void StopWorker(HANDLE stopEvent, HANDLE& thread, DWORD milliseconds) {
    if (!thread) return;
    SetEvent(stopEvent);
    if (WaitForSingleObject(thread, milliseconds) != WAIT_OBJECT_0) {
        TerminateThread(thread, 0);
        WaitForSingleObject(thread, INFINITE);
        ResetEvent(stopEvent);
    }
    CloseHandle(thread);
    thread = nullptr;
}

bool StopRequested(HANDLE stopEvent, double seconds) {
    if (!stopEvent) return true;
    // A true result uses the request up, so main must act on it: the next call waits for a new
    // signal.
    return WaitForSingleObject(stopEvent, WaitTime(seconds * 1000)) == WAIT_OBJECT_0;
}

}  // namespace

// ---- Waitable ---------------------------------------------------------------

Waitable::~Waitable() = default;

bool Waitable::wait(double seconds) {
    HANDLE handle = getEvent();
    if (!handle) return false;
    return WaitForSingleObject(handle, WaitTime(seconds * 1000)) == WAIT_OBJECT_0;
}

// ---- Thread -----------------------------------------------------------------

Thread::Thread()
    : m_hStopEvent(CreateEvent(nullptr, FALSE, FALSE, nullptr)),
      m_hStartedEvent(CreateEvent(nullptr, FALSE, FALSE, nullptr)) {}

Thread::~Thread() {
    // The thread must be gone before the events close, as main may be waiting on one.
    StopWorker(m_hStopEvent, m_hThread, 1000);
    if (m_hStopEvent) CloseHandle(m_hStopEvent);
    if (m_hStartedEvent) CloseHandle(m_hStartedEvent);
}

HANDLE Thread::getEvent() { return m_hThread; }

bool Thread::start() {
    return StartWorker(m_hStopEvent, m_hStartedEvent, m_hThread, ThreadProc, this);
}

// Neither waits nor closes the handle, so start returns false until the thread has ended.
bool Thread::stop() { return SetEvent(m_hStopEvent) != FALSE; }

bool Thread::stop(int milliseconds) {
    StopWorker(m_hStopEvent, m_hThread, milliseconds < 0 ? INFINITE : DWORD(milliseconds));
    return true;
}

bool Thread::isStopRequested(double seconds) { return StopRequested(m_hStopEvent, seconds); }

bool Thread::main() { return false; }

DWORD WINAPI Thread::ThreadProc(LPVOID self) {
    auto* thread = static_cast<Thread*>(self);
    SetEvent(thread->m_hStartedEvent);
    return thread->main() ? 1 : 0;
}

// ---- CThreadEx --------------------------------------------------------------

CThreadEx::CThreadEx()
    : m_hStopEvent(CreateEvent(nullptr, FALSE, FALSE, nullptr)),
      m_hStartedEvent(CreateEvent(nullptr, FALSE, FALSE, nullptr)) {}

CThreadEx::~CThreadEx() {
    stop(1);
    if (m_hStopEvent) CloseHandle(m_hStopEvent);
    if (m_hStartedEvent) CloseHandle(m_hStartedEvent);
}

bool CThreadEx::start() {
    return StartWorker(m_hStopEvent, m_hStartedEvent, m_hThread, ThreadProc, this);
}

// A time below one second, such as 0.9, truncates to 0: a thread that has not ended yet is then
// terminated without a wait.
bool CThreadEx::stop(double seconds) {
    // Whole seconds only: 2.5 waits 2 seconds.
    StopWorker(m_hStopEvent, m_hThread, WaitTime(std::trunc(seconds) * 1000));
    return true;
}

bool CThreadEx::isStopRequested(double seconds) { return StopRequested(m_hStopEvent, seconds); }

DWORD WINAPI CThreadEx::ThreadProc(LPVOID self) {
    auto* thread = static_cast<CThreadEx*>(self);
    SetEvent(thread->m_hStartedEvent);
    return thread->main() ? 1 : 0;
}

// ---- CWinThreadEx -----------------------------------------------------------

IMPLEMENT_DYNCREATE(CWinThreadEx, CWinThread)

CWinThreadEx::CWinThreadEx() = default;

CWinThreadEx::~CWinThreadEx() = default;
