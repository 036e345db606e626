// The maker's TCP/IP port monitor inside the spooler: the configuration handles
// that OpenPrinter hands out (its printing side is with the built-in monitors).
#pragma once

#include <string_view>

#include "win32/monitor.h"
#include "win32/types.h"

namespace plat::spool {

// Whether a printer name asks for a configuration handle (",XcvPort <port>" or
// ",XcvMonitor <monitor>").
bool IsXcvName(std::u16string_view name);
// Opens one: FALSE with ERROR_INVALID_PRINTER_NAME for an unknown port or monitor.
BOOL OpenXcv(std::u16string_view name, LPHANDLE out);
// The "AddPort" command of a monitor's configuration handle (see win32/xcvdata.h):
// the status it answers.
DWORD XcvAddPort(std::u16string_view monitor, const BYTE* data, DWORD size);

}  // namespace plat::spool
