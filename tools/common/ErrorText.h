// How the command-line tools name a system error code.
#pragma once

#include <windows.h>

#include <string>

namespace tool {

// "error N: text", with the system's text of the code when it has one.
std::string ErrorText(DWORD code);

}  // namespace tool
