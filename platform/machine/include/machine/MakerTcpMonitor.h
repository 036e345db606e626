// The printer maker's own TCP/IP port monitor, as installed with the family's
// printers: ports under Monitors\Corvane TCP/IP Monitor\Ports\<port> keep the
// printer's "IPAddress" (text) and "PortNumber" (DWORD, 9100 when missing), which
// the 9x family reads from the registry; on the NT family its configuration
// channel (OpenPrinter ",XcvPort <port>", XcvDataW) answers "GetConfigInfo" with a
// 276-byte record: bytes 256 to 271 the address as 8-bit text, NUL-padded (a
// longer address is cut to 16 bytes), bytes 272 to 275 the TCP port (u32,
// little-endian), the rest zero. Other queries: status ERROR_INVALID_PARAMETER;
// an output under 276 bytes: status ERROR_INSUFFICIENT_BUFFER with the size needed.
// Jobs print through it as through the standard TCP/IP monitor (raw TCP, the same
// time-outs and error codes), to the port's IPAddress:PortNumber.
#pragma once

#include <string_view>

#include "win32/types.h"

namespace plat::spool {

inline constexpr const WCHAR* kMakerTcpMonitor = u"Corvane TCP/IP Monitor";

// Registers the monitor under Monitors\ ("Driver" names its NT library).
PLATFORM_API DWORD RegisterMakerTcpMonitor();
// Registers a port of the monitor with its printer's address and TCP port.
PLATFORM_API DWORD AddMakerTcpPort(std::u16string_view port, std::u16string_view address,
                                   DWORD portNumber);

}  // namespace plat::spool
