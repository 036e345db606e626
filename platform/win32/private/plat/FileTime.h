// FILETIME arithmetic: 100-nanosecond intervals since 1601-01-01 00:00 UTC.
#pragma once

#include <time.h>

#include "win32/types.h"

namespace plat {

// 1970-01-01 00:00 UTC as a FILETIME value.
inline constexpr uint64_t kUnixEpochFileTime = 116444736000000000ull;
inline constexpr uint64_t kFileTimeTicksPerSecond = 10000000ull;

inline uint64_t FileTimeValue(const FILETIME& ft) {
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

inline FILETIME MakeFileTime(uint64_t value) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(value);
    ft.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return ft;
}

// Host times before 1601 become 0.
inline FILETIME TimespecToFileTime(const timespec& ts) {
    // Computed in 128 bits because a large tv_sec times ten million overflows 64. Nanoseconds
    // below a full tick are dropped: 250 ns adds 2 ticks.
    __int128 v = static_cast<__int128>(ts.tv_sec) * kFileTimeTicksPerSecond + ts.tv_nsec / 100 +
                 kUnixEpochFileTime;
    if (v < 0) v = 0;
    return MakeFileTime(static_cast<uint64_t>(v));
}

inline timespec FileTimeToTimespec(const FILETIME& ft) {
    // For times before 1970 the unsigned difference wraps, and the cast makes it negative.
    int64_t rel = static_cast<int64_t>(FileTimeValue(ft) - kUnixEpochFileTime);
    timespec ts;
    ts.tv_sec = rel / static_cast<int64_t>(kFileTimeTicksPerSecond);
    int64_t rest = rel % static_cast<int64_t>(kFileTimeTicksPerSecond);
    // Division rounds toward zero, but tv_nsec must not be negative. One tick before 1970 gives
    // rest -1, which becomes tv_sec -1 and tv_nsec 999999900.
    if (rest < 0) {
        rest += kFileTimeTicksPerSecond;
        ts.tv_sec -= 1;
    }
    ts.tv_nsec = rest * 100;
    return ts;
}

}  // namespace plat
