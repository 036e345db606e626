// String tables of modules, standing in for the string resources of a module's
// resource section until the layer has a resource system: a program, library or
// test registers a module's table, and LoadString (CString::LoadString) reads it.
// Tables are process-wide and kept per module handle (null means the program).
#pragma once

#include <map>
#include <string>

#include "win32/types.h"

namespace plat {

// Replaces the module's table.
PLATFORM_API void RegisterStringTable(HINSTANCE module, std::map<UINT, std::u16string> table);
PLATFORM_API void UnregisterStringTable(HINSTANCE module);
// False when the module has no such string.
PLATFORM_API bool LookUpString(HINSTANCE module, UINT id, std::u16string* text);
// Reset hook for tests: forgets every table.
PLATFORM_API void ResetStringTables();

}  // namespace plat
