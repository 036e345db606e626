// The virtual serial port's handles, for the devices room's opener and the
// cancellation of overlapped requests.
#pragma once

#include <memory>
#include <string_view>

#include "DeviceCommon.h"
#include "win32/devio.h"

namespace plat {

// Opens "\\.\COM<n>" when an emulated device published a terminal for port n;
// nullptr for other names and for ports without a device. FILE_FLAG_OVERLAPPED in
// flags makes its transfers and event waits overlapped requests.
HANDLE OpenSerialPort(std::u16string_view path, DWORD access, DWORD flags);
// Cancels the serial port's requests on overlapped, or with null those of the
// calling thread (all of them with everyone), and waits until they ended; *found
// tells whether there were any. False for other objects.
bool CancelSerialPortIo(const std::shared_ptr<KernelObject>& object, const OVERLAPPED* overlapped,
                        bool everyone, bool* found);

}  // namespace plat
