// The firmware-update device's handles, for the devices room's opener.
#pragma once

#include <memory>

#include "DeviceCommon.h"
#include "win32/devio.h"

namespace plat {

// A handle on the device behind the node: one connection to its socket.
// INVALID_HANDLE_VALUE with ERROR_GEN_FAILURE when nobody listens there.
HANDLE OpenUpdateDevice(const DeviceNode& node, DWORD access, DWORD flags);
// Cancels the update device's requests on overlapped, or with null the calling
// thread's; *found tells whether there were any. False for other objects.
bool CancelUpdateDeviceIo(const std::shared_ptr<KernelObject>& object, const OVERLAPPED* overlapped,
                          bool* found);

}  // namespace plat
