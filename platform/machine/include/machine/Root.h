// The machine root: the folder that holds one emulated machine (registry and
// spooler databases, drive folders, shared kernel objects, emulator sockets).
// It is PLATFORM_ROOT from the environment, else a per-user default.
#pragma once

#include <string>

#include "win32/types.h"

namespace plat {

// Absolute path of the machine root, created on first use. Never ends in '/'.
PLATFORM_API std::string RootPath();
// The path RootPath() answers, without making the folder: for tools that must not
// make a root by looking at it.
PLATFORM_API std::string RootLocation();
// A stable name for the root, usable in shared-memory names (a hash of the path).
PLATFORM_API std::string RootId();

// Machine settings kept in "<root>/machine.conf" as "key=value" lines:
//   version   = 95 | 98 | me | nt4 | 2000 | xp | xpsp2 | vista | 2003 | win32s
//               (default xpsp2)
//   codepage  = ANSI code page (default 1252)
//   oemcodepage = OEM code page (default 437)
//   langid    = user default language id, decimal or 0x-hex (default 0x0409)
//   syslangid = system default language id (default: langid)
//   session   = logon session of processes started without PLATFORM_SESSION (default 1)
//   timezone  = a zone name or POSIX TZ rule for local time (default: the host's)
//   debuglog  = 1 to append the debugger output of every process to "<root>/debug.log"
//   programfolder, computername, username, env.NAME: see win32/module.h, system.h
//   absentmodules, absententrypoints: see win32/module.h
//   admingroup: see win32/security.h
//   printui: see machine/Spooler.h
PLATFORM_API std::string GetSetting(const std::string& key, const std::string& fallback);
PLATFORM_API DWORD GetSettingNumber(const std::string& key, DWORD fallback);
// Writes the setting into machine.conf (creating it) and drops the cached values.
PLATFORM_API bool SetSetting(const std::string& key, const std::string& value);

// The logon session of this process: PLATFORM_SESSION, else the "session" setting.
PLATFORM_API DWORD CurrentSession();

// Everything in a machine root is its owner's alone, whatever the umask: folders
// are made 0700 and files 0600, so no other user of the host opens, reads or lists
// anything of the machine (its named objects included).
//
// Makes the folder and any missing folders above it; true when it is a folder now,
// else false with errno telling why (ENOTDIR when something else has its name).
PLATFORM_API bool MakeOwnerFolder(const std::string& path);
// open(2) of a file of the root: flags plus O_CREAT and O_CLOEXEC, a new file made
// 0600. The descriptor, or -1 with errno set.
PLATFORM_API int OpenOwnerFile(const std::string& path, int flags);

// Forgets cached root state (path and settings); for tests that switch roots.
PLATFORM_API void ResetRootCache();

}  // namespace plat
