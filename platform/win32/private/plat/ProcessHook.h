// Launches that a test or the demo answers instead of a real program, and the
// Windows rules for splitting a command line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/types.h"

namespace plat {

// Called by CreateProcess with the application name (empty when none was given)
// and the command line. An exit code means "launched, and already ended with this
// code": CreateProcess succeeds with handles to an ended process and thread. No
// value lets the real launch go ahead. An empty function removes the hook.
using CreateProcessHook =
    std::function<std::optional<DWORD>(std::u16string_view app, std::u16string_view cmdline)>;
PLATFORM_API void SetCreateProcessHook(CreateProcessHook hook);

// Splits a command line the way a Windows program's start-up code does: blanks
// separate, double quotes group, 2n backslashes before a quote give n and the quote
// groups, 2n+1 give n and a literal quote, "" inside quotes gives a quote, other
// backslashes are literal. The first token (the program) ends at the first blank
// outside quotes and knows no escapes.
PLATFORM_API std::vector<std::u16string> SplitCommandLine(std::u16string_view cmdline);

}  // namespace plat
