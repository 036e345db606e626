// What ShellExecute was asked to open, for tests and the demo. Process-wide.
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

namespace plat {

struct ShellExecuteRecord {
    HWND hwnd;
    std::u16string verb;  // empty for the default verb
    std::u16string file;
    std::u16string parameters;
    std::u16string directory;
    INT show;
    std::string kind;  // "url", "folder", "program", "document", or "" when refused
    INT_PTR result;    // > 32 on success, SE_ERR_* otherwise
};

PLATFORM_API std::vector<ShellExecuteRecord> ShellExecuteRecords();
// Reset hook for tests.
PLATFORM_API void ResetShellExecuteRecords();

}  // namespace plat
