#include "machine/Clock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

#include "plat/Errno.h"
#include "win32/errors.h"
#include "win32/time.h"

namespace plat {
namespace {

using Steady = std::chrono::steady_clock;

// Emulated time is a line through (realBase, emulatedBase) with slope speed, so
// changing the speed never makes the clock jump or run backwards.
struct ClockState {
    std::mutex lock;
    Steady::time_point realBase = Steady::now();
    double emulatedBase = 0;
    double speed = 1.0;
    uint32_t changes = 0;  // futex word
    std::mutex listenersLock;
    std::vector<std::function<void()>> listeners;
    ClockState() {
        // Start where the system's monotonic clock stands (time since boot), so
        // processes of one machine agree on GetTickCount at the default speed.
        emulatedBase =
            std::chrono::duration<double, std::milli>(realBase.time_since_epoch()).count();
        if (const char* s = std::getenv("PLATFORM_CLOCK_SPEED")) {
            double v = std::atof(s);
            if (v > 0) speed = v;
        }
    }
};

// What GetTickCount64 adds to the clock (SetTickCountStart).
std::atomic<uint64_t> tickOffset{0};

ClockState& State() {
    static ClockState* state = new ClockState;
    return *state;
}

double EmulatedNowLocked(ClockState& s) {
    std::chrono::duration<double, std::milli> real = Steady::now() - s.realBase;
    return s.emulatedBase + real.count() * s.speed;
}

}  // namespace

// In 100-nanosecond units, for the performance counter.
int64_t ClockNowTicks() {
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return static_cast<int64_t>(EmulatedNowLocked(s) * 10000.0);
}

uint64_t ClockNowMs() {
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return static_cast<uint64_t>(EmulatedNowLocked(s));
}

double ClockSpeed() {
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.speed;
}

void SetClockSpeed(double speed) {
    if (!(speed > 0)) return;
    ClockState& s = State();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.emulatedBase = EmulatedNowLocked(s);
        s.realBase = Steady::now();
        s.speed = speed;
    }
    // Waits measured their time-outs at the old speed.
    __atomic_fetch_add(&s.changes, 1, __ATOMIC_SEQ_CST);
    syscall(SYS_futex, &s.changes, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
    std::vector<std::function<void()>> listeners;
    {
        std::lock_guard<std::mutex> guard(s.listenersLock);
        listeners = s.listeners;
    }
    for (const auto& listener : listeners) listener();
}

uint32_t* ClockSpeedChanges() { return &State().changes; }

void OnClockSpeedChange(std::function<void()> listener) {
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.listenersLock);
    s.listeners.push_back(std::move(listener));
}

std::chrono::nanoseconds ClockToReal(uint64_t emulatedMs) {
    double speed = ClockSpeed();
    return std::chrono::nanoseconds(static_cast<int64_t>(emulatedMs * 1e6 / speed));
}

void SetTickCountStart(uint32_t ticks) {
    // The next 2^32 boundary above the present count, plus ticks: the low 32 bits
    // read ticks and the 64-bit count only moves forward.
    uint64_t now = ClockNowMs() + tickOffset.load();
    uint64_t target = (((now >> 32) + 1) << 32) | ticks;
    tickOffset.fetch_add(target - now);
}

}  // namespace plat

DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(GetTickCount64()); }

ULONGLONG WINAPI GetTickCount64(void) { return plat::ClockNowMs() + plat::tickOffset.load(); }

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
    if (!lpFrequency) return plat::FailWith(ERROR_INVALID_PARAMETER);
    lpFrequency->QuadPart = 10000000;
    return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
    if (!lpPerformanceCount) return plat::FailWith(ERROR_INVALID_PARAMETER);
    lpPerformanceCount->QuadPart = plat::ClockNowTicks();
    return TRUE;
}
