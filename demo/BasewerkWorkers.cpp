#include "BasewerkWorkers.h"

#include <afx.h>

#include <atomic>
#include <cstdio>

#include "EventObject.h"
#include "Task.h"

namespace demo {
namespace {

constexpr unsigned int kTickMs = 20;
constexpr int kTicks = 5;
constexpr unsigned long kPatienceMs = 10000;

// Counts the ticks of a timer it makes in its worker thread; says so once it has
// counted enough.
class CTickCounter : public CTask {
public:
    CTickCounter() { _SetObjectName(_T("TickCounter")); }
    ~CTickCounter() override { Stop(); }

    CEventObject counted;
    std::atomic<int> ticks{0};
    std::atomic<bool> quitHeard{false};
    std::atomic<DWORD> worker{0};

protected:
    bool InitInstance() override {
        worker = GetCurrentThreadId();
        m_nTimer = CreateTimer(kTickMs);
        return m_nTimer != 0;
    }
    bool OnTimer(unsigned int) override {
        if (++ticks == kTicks) counted.SetEvent();
        return true;
    }
    bool OnQuit(unsigned int, LONG) override {
        quitHeard = true;
        return true;
    }
    int ExitInstance() override {
        if (m_nTimer) DestroyTimer(m_nTimer);
        return 0;
    }
    CString GetDescription() override { return _T("timer ticks"); }

private:
    unsigned int m_nTimer = 0;
};

}  // namespace

bool ShowTask() {
    CTickCounter task;
    task.Run();
    const bool ran = task.IsRunning() && task.GetThreadID() != GetCurrentThreadId();
    std::printf("  task \"TickCounter\" running in a worker thread of its own: %s\n",
                ran ? "yes" : "no");
    const bool counted = task.counted.WaitFor(kPatienceMs) == ewrSignaled;
    std::printf("  its timer (every %u ms) ticked %d times in the worker%s\n", kTickMs, kTicks,
                counted && task.worker != GetCurrentThreadId() ? "" : ": NOT SEEN");
    task.Stop();
    const bool stopped = !task.IsRunning() && task.quitHeard;
    std::printf("  stopped: %s\n", stopped ? "the worker heard the quit message and ended"
                                           : "NOT ended by its quit message");
    return ran && counted && stopped;
}

}  // namespace demo
