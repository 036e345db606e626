// What the actions on OEM files share: the files a pattern names and the names
// of their precompiled twins.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Every entry the pattern ("<folder>\oem*.inf") matches, by its full path, in the
// order the system lists them; "." and ".." are never passed, folders only when
// asked.
void ForEachMatch(LPCSTR pattern, bool folders,
                  const std::function<void(const std::string&)>& action);

// The name with its last three characters replaced; false (and nothing changed)
// for a name too short to have them.
bool ReplaceLastThree(std::string& name, const char* replacement);

// The Windows folder followed by `tail`; empty when the path would not fit a
// 260-byte buffer.
std::string UnderWindowsFolder(const char* tail);
