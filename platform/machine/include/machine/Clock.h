// The one clock behind GetTickCount, Sleep and every wait's time-out. A test may
// speed it up: at speed s, one real millisecond counts as s emulated ones, so the
// suite's 5- and 10-second time-outs pass quickly without changing the code.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "win32/types.h"

namespace plat {

// Milliseconds of emulated time since an arbitrary start (monotonic).
PLATFORM_API uint64_t ClockNowMs();
// The speed factor (1 by default; from PLATFORM_CLOCK_SPEED, or set by a test).
PLATFORM_API double ClockSpeed();
PLATFORM_API void SetClockSpeed(double speed);
// A word of this process bumped (and futex-woken, process-private) at each change
// of speed, for waits that sleep on futexes; and listeners called after a change,
// for waits that sleep otherwise. Either way a wait recomputes its time-out.
PLATFORM_API uint32_t* ClockSpeedChanges();
PLATFORM_API void OnClockSpeedChange(std::function<void()> listener);
// Real duration of an emulated interval, for the condition-variable waits.
PLATFORM_API std::chrono::nanoseconds ClockToReal(uint64_t emulatedMs);

// Makes GetTickCount of this process read ticks now and count on from there, so a
// test can run a deadline across the 32-bit wrap. GetTickCount64 moves with it (its
// low 32 bits stay GetTickCount) and never runs backwards. Waits, Sleep and timers
// keep their own time-outs: only the tick counts read by the program move.
PLATFORM_API void SetTickCountStart(uint32_t ticks);

}  // namespace plat
