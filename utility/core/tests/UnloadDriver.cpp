// A module of a program that uses Basewerk, loaded by name by the unload test:
// each call runs a task whose worker thread counts the ticks of its timer, and
// stops it.
#include <atomic>

#include "Task.h"

namespace {

constexpr int kTicks = 3;

class CTickCounter : public CTask {
public:
    CTickCounter() : m_hCounted(::CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}
    ~CTickCounter() override {
        Stop();
        ::CloseHandle(m_hCounted);
    }

    bool WaitCounted() { return ::WaitForSingleObject(m_hCounted, 10000) == WAIT_OBJECT_0; }

protected:
    bool InitInstance() override {
        m_nTimer = CreateTimer(10);
        return m_nTimer != 0;
    }
    bool OnTimer(unsigned int) override {
        if (++m_nTicks == kTicks) ::SetEvent(m_hCounted);
        return true;
    }
    int ExitInstance() override {
        if (m_nTimer) DestroyTimer(m_nTimer);
        return 0;
    }

private:
    HANDLE m_hCounted;
    unsigned int m_nTimer = 0;
    std::atomic<int> m_nTicks{0};
};

}  // namespace

extern "C" __attribute__((visibility("default"))) BOOL RunTimerTask() {
    CTickCounter task;
    task.Run();
    const bool counted = task.WaitCounted();
    task.Stop();
    return counted ? TRUE : FALSE;
}
