// The maker's TCP/IP port monitor inside the spooler: the configuration handles
// that OpenPrinter hands out, and the monitor's printing tables.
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

// The monitor's printing tables (raw TCP to the port's printer) for the job
// runner; null for another monitor's name.
LPMONITOR2 MakerTcpPortMonitor2(std::u16string_view monitor, HANDLE* hMonitor);
LPMONITOR MakerTcpPortMonitor(std::u16string_view monitor);

}  // namespace plat::spool
