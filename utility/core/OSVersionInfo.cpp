#include "OSVersionInfo.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// The module-wide record and its read flag. The record is written only under the
// lock and only while the flag is 0; the flag is published after the record, so a
// test that sees 1 reads a complete record without taking the lock.
OSVERSIONINFOEX g_osVersionInfo;
std::atomic<BOOL> g_osVersionRead{0};
std::atomic<LONG> g_osVersionFills{0};
std::mutex g_osVersionLock;

BOOL AskSystem(OSVERSIONINFOEX* info) {
    std::memset(info, 0, sizeof *info);
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOEX);
    if (GetVersionEx(reinterpret_cast<LPOSVERSIONINFO>(info))) return TRUE;
    // The 9x family knows only the short form; what the first call may have written
    // is overwritten by the second.
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFO);
    return GetVersionEx(reinterpret_cast<LPOSVERSIONINFO>(info)) ? TRUE : FALSE;
}

// Called with the lock held and the flag 0.
BOOL FillRecord() {
    OSVERSIONINFOEX info;
    if (!AskSystem(&info)) return FALSE;
    g_osVersionInfo = info;
    g_osVersionFills.fetch_add(1, std::memory_order_relaxed);
    return TRUE;
}

// The first look of every test: fills the record once, however many threads ask at
// the same time; a failed read leaves the flag at 0 so that the next test tries again.
BOOL EnsureRead() {
    if (g_osVersionRead.load(std::memory_order_acquire)) return TRUE;
    std::lock_guard<std::mutex> lock(g_osVersionLock);
    if (g_osVersionRead.load(std::memory_order_relaxed)) return TRUE;
    BOOL read = FillRecord();
    g_osVersionRead.store(read, std::memory_order_release);
    return read;
}

}  // namespace

BOOL ReadOSVersionInfo() {
    std::lock_guard<std::mutex> lock(g_osVersionLock);
    if (!g_osVersionRead.load(std::memory_order_relaxed)) return FillRecord();
    // The record is never refreshed once filled; the answer still tells whether the
    // system can be asked now.
    OSVERSIONINFOEX info;
    return AskSystem(&info);
}

BOOL IsWin2000OrLater() {
    if (!EnsureRead()) return FALSE;
    return g_osVersionInfo.dwPlatformId == VER_PLATFORM_WIN32_NT &&
           g_osVersionInfo.dwMajorVersion > 4;
}

BOOL IsWinXPOrLater() {
    if (!EnsureRead()) return FALSE;
    return g_osVersionInfo.dwPlatformId == VER_PLATFORM_WIN32_NT &&
           (g_osVersionInfo.dwMajorVersion > 5 ||
            (g_osVersionInfo.dwMajorVersion == 5 && g_osVersionInfo.dwMinorVersion != 0));
}

BOOL IsWin98() {
    if (!EnsureRead()) return FALSE;
    return g_osVersionInfo.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS &&
           g_osVersionInfo.dwMajorVersion == 4 && g_osVersionInfo.dwMinorVersion == 10;
}

BOOL IsWinMe() {
    if (!EnsureRead()) return FALSE;
    return g_osVersionInfo.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS &&
           g_osVersionInfo.dwMajorVersion == 4 && g_osVersionInfo.dwMinorVersion == 90;
}

BOOL IsWin2000() {
    if (!EnsureRead()) return FALSE;
    return g_osVersionInfo.dwPlatformId == VER_PLATFORM_WIN32_NT &&
           g_osVersionInfo.dwMajorVersion == 5 && g_osVersionInfo.dwMinorVersion == 0;
}

const OSVERSIONINFOEX* CachedOSVersionInfo() { return EnsureRead() ? &g_osVersionInfo : nullptr; }

void ResetOSVersionInfo() {
    std::lock_guard<std::mutex> lock(g_osVersionLock);
    g_osVersionRead.store(0, std::memory_order_release);
    g_osVersionFills.store(0, std::memory_order_relaxed);
}

LONG OSVersionInfoFills() { return g_osVersionFills.load(std::memory_order_relaxed); }
