// The machine root: the folder that holds one emulated machine (registry and
// spooler databases, drive folders, shared kernel objects, emulator sockets).
// It is PLATFORM_ROOT from the environment, else a per-user default.
#pragma once

#include <string>

#include "win32/types.h"

namespace plat {

// Absolute path of the machine root, created on first use. Never ends in '/'.
PLATFORM_API std::string RootPath();
// A stable name for the root, usable in shared-memory names (a hash of the path).
PLATFORM_API std::string RootId();

// Machine settings kept in "<root>/machine.conf" as "key=value" lines:
//   version   = 95 | 98 | me | nt4 | 2000 | xp | xpsp2 | vista   (default xpsp2)
//   codepage  = ANSI code page (default 1252)
//   oemcodepage = OEM code page (default 437)
//   langid    = user default language id, decimal or 0x-hex (default 0x0409)
//   syslangid = system default language id (default: langid)
//   session   = logon session of processes started without PLATFORM_SESSION (default 1)
//   timezone  = a zone name or POSIX TZ rule for local time (default: the host's)
//   debuglog  = 1 to append the debugger output of every process to "<root>/debug.log"
//   programfolder, computername, username, env.NAME: see win32/module.h, system.h
PLATFORM_API std::string GetSetting(const std::string& key, const std::string& fallback);
PLATFORM_API DWORD GetSettingNumber(const std::string& key, DWORD fallback);
// Writes the setting into machine.conf (creating it) and drops the cached values.
PLATFORM_API bool SetSetting(const std::string& key, const std::string& value);

// The logon session of this process: PLATFORM_SESSION, else the "session" setting.
PLATFORM_API DWORD CurrentSession();

// Forgets cached root state (path and settings); for tests that switch roots.
PLATFORM_API void ResetRootCache();

}  // namespace plat
