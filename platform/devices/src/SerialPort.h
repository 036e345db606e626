// The virtual serial port's handles, for the devices room's opener.
#pragma once

#include <string_view>

#include "DeviceCommon.h"
#include "win32/devio.h"

namespace plat {

// Opens "\\.\COM<n>" when an emulated device published a terminal for port n;
// nullptr for other names and for ports without a device.
HANDLE OpenSerialPort(std::u16string_view path, DWORD access);

}  // namespace plat
