// The top-level windows of every process of the machine root, as the others see
// them: one table in a file of the root that each process maps, guarded by one
// robust process-shared mutex (a holder that dies does not block the others).
// The table is that of the root in force (a test may switch roots); windows
// listed before a switch stay in the old root's table until destroyed. It gives
// window handles that are unique across the root, and lists each process's
// top-level windows with their owner thread, process and title, and how many
// times another process asked to bring each to the foreground. Windows of a
// process that has ended are dropped the next time the table is read, whether
// or not it destroyed them.
//
// Messages reach another process's window through that process's port
// (WindowPorts.cpp). Private to the platform library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/windows_ui.h"

namespace plat::ui {

// What another process's window shows of itself.
struct ForeignWindow {
    HWND hwnd = nullptr;
    DWORD pid = 0;
    DWORD tid = 0;
    uint64_t start = 0;  // its process's start time
    uint64_t order = 0;  // larger: listed later
    std::u16string title;
};

// Titles kept in the table are cut to this many UTF-16 units.
constexpr size_t kListedTitleMax = 259;

// A new window handle unique across the root (the desktop's, which every process
// shares, is never given); null when the table cannot be used, and the caller
// then numbers its windows itself.
HWND NewSharedHandle();
// Lists a top-level window of this process, or forgets it; false when the table
// is full or cannot be used (the window then stays this process's alone).
bool ListWindow(HWND h, DWORD tid, std::u16string_view title);
void UnlistWindow(HWND h);
// Forgets every window of this process (it is ending).
void UnlistProcess();
void SetListedTitle(HWND h, std::u16string_view title);
// The listed windows of the other processes that still run, the newest first.
std::vector<ForeignWindow> OtherProcessesWindows();
// One listed window of another process that still runs.
std::optional<ForeignWindow> FindOtherWindow(HWND h);
// Counts a request to bring the listed window h to the foreground; false when h
// is not listed. Its process reads the count to learn of it.
bool RequestForeground(HWND h);
// How many such requests the listed window h has had (0 when it is not listed).
uint32_t ForegroundRequestCount(HWND h);

}  // namespace plat::ui
