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

// A program that the layer itself plays (a system tool the suite starts): it runs
// inside CreateProcess, in the caller's process, with the command line split as
// below (the program first) and the folder the caller asked for (empty when none),
// and answers the exit code; CreateProcess then succeeds with handles to a process
// that has already ended. The name is the program's file name without ".exe",
// matched ignoring case whatever folder the command line gives; a later
// registration of the same name replaces the earlier one.
using EmulatedProgram =
    std::function<DWORD(const std::vector<std::u16string>& args, std::u16string_view directory)>;
PLATFORM_API void RegisterEmulatedProgram(std::u16string_view name, EmulatedProgram program);
// The program's exit code when the name is an emulated program; no value otherwise.
PLATFORM_API std::optional<DWORD> RunEmulatedProgram(std::u16string_view program,
                                                     const std::vector<std::u16string>& args,
                                                     std::u16string_view directory);

// Splits a command line the way a Windows program's start-up code does: blanks
// separate, double quotes group, 2n backslashes before a quote give n and the quote
// groups, 2n+1 give n and a literal quote, "" inside quotes gives a quote, other
// backslashes are literal. The first token (the program) ends at the first blank
// outside quotes and knows no escapes.
PLATFORM_API std::vector<std::u16string> SplitCommandLine(std::u16string_view cmdline);

}  // namespace plat
