// Private profile (INI) files, read and written as text of the ANSI code page:
// "[section]" lines open sections, "key=value" lines are entries, lines starting
// with ';' are comments. Sections and keys match without regard to case (A-Z);
// the first section or entry of a name is the one found. Used by the
// private-profile calls and by the framework's profile settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/types.h"

namespace plat {

// A bare file name (no '\', '/' or ':') lives in the Windows folder, as private
// profile files do; a null or empty name is "win.ini" there.
PLATFORM_API std::u16string IniFilePath(std::u16string_view name);

// The value of entry in section, blanks around it dropped, and one pair of matching
// quotes (" or ') around it; nothing when the file, the section or the entry is
// missing.
PLATFORM_API std::optional<std::string> IniRead(std::u16string_view path, std::string_view section,
                                                std::string_view entry);
// The names of the sections, or of the entries of one section, in file order,
// each once; nothing when the file (or the section) is missing.
PLATFORM_API std::optional<std::vector<std::string>> IniSectionNames(std::u16string_view path);
PLATFORM_API std::optional<std::vector<std::string>> IniEntryNames(std::u16string_view path,
                                                                   std::string_view section);
// Sets entry to value in section, creating the file, the section and the entry as
// needed; entry null removes the section, value null the entry. The rest of the
// file keeps its lines. False (last error set) when the file cannot be read or
// written, or is too large to be a settings file.
PLATFORM_API bool IniWrite(std::u16string_view path, std::string_view section,
                           const std::string* entry, const std::string* value);

// A value read as an INI integer: decimal, or hexadecimal after "0x", up to the
// first other character; a negative number reads as 0.
PLATFORM_API UINT IniNumber(std::string_view text);

}  // namespace plat
