// INI files for the application's profile settings, read and written as ANSI
// text. Private to the framework.
#pragma once

#include <optional>
#include <string>

#include "framework/AfxDef.h"

namespace afx_detail {

// The value of entry in section, or nothing when either is missing. Surrounding
// blanks are dropped, and one pair of matching quotes around the value.
std::optional<std::string> IniRead(LPCTSTR path, const std::string& section,
                                   const std::string& entry);
// Sets entry to value in section, creating both as needed; entry null removes the
// section, value null the entry. FALSE when the file cannot be read or written.
BOOL IniWrite(LPCTSTR path, const std::string& section, const std::string* entry,
              const std::string* value);

}  // namespace afx_detail
