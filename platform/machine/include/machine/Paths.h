// Where a Windows path of the machine lies on the host, for tests, tools and the
// demo that look at what the suite wrote (see the mapping rules of the win32 room).
#pragma once

#include <string>
#include <string_view>

#include "win32/types.h"

namespace plat {

// The host path, or an empty text (with *error set when given).
PLATFORM_API std::string WindowsToHostPath(std::u16string_view path, DWORD* error = nullptr);
// "C:\..." for a host path inside a drive folder of the root; false otherwise.
PLATFORM_API bool HostToWindowsPath(std::string_view host, std::u16string& out);

}  // namespace plat
