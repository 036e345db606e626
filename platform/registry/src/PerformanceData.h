// The system's performance data as HKEY_PERFORMANCE_DATA answers it: one object,
// "Process" (title index 230), with one counter, "ID Process" (index 784), and one
// instance per running process of the machine root, named by its program name
// without ".exe". The counter names are under HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Windows NT\CurrentVersion\Perflib\009" ("Counters").
#pragma once

#include <string_view>
#include <vector>

#include "win32/types.h"

namespace plat::reg {

constexpr DWORD kProcessObjectIndex = 230;
constexpr DWORD kIdProcessIndex = 784;

// The data block for a value name: "Global", or a list of object indexes
// separated by blanks. Objects not kept here are left out.
std::vector<BYTE> PerformanceData(std::u16string_view valueName);

}  // namespace plat::reg
