// What the device tree, the device-installation functions and the USB printing
// device share inside the devices room.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "machine/Devices.h"
#include "plat/FileObject.h"
#include "win32/types.h"

namespace plat {

// The hook CreateFile calls for device names: opens a device interface path of the
// tree, or answers nullptr when the path is not one (set as the interface opener of plat/Paths.h
// when the library starts).
HANDLE OpenDeviceInterface(std::u16string_view path, DWORD access, DWORD share, DWORD disposition,
                           DWORD flags);

// Makes the device tree's interface paths open through CreateFile; run once when
// the library loads.
void StartDevices();

// A device object that also takes DeviceIoControl requests.
class PLATFORM_API ControlObject : public IoObject {
public:
    // Windows' results: TRUE, or FALSE with the last error set.
    virtual BOOL Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD* returned) = 0;
};

// Instance ids have at most this many characters (MAX_DEVICE_ID_LEN less the
// terminator).
constexpr size_t kMaxInstanceIdLength = 199;
// The root of the tree of present nodes.
inline constexpr const char* kRootInstanceId = "HTREE\\ROOT\\0";

// Instance ids and interface paths compare without regard to ASCII case.
bool EqualIdNoCase(std::string_view a, std::string_view b);
int CompareIdNoCase(std::string_view a, std::string_view b);

std::string GuidText(const GUID& guid);  // "{XXXXXXXX-XXXX-...}"
bool ParseGuid(std::string_view text, GUID* out);
bool SameGuid(const GUID& a, const GUID& b);

// The process's DEVINST numbers: one per instance id for the life of the process
// (the root is 1), so that a number stays valid while its device comes and goes.
DWORD DevInstOf(std::string_view instanceId);
// The instance id of a number handed out before; false for others.
bool InstanceIdOf(DWORD devInst, std::string* instanceId);

// Starts, once per process, the watch that announces with WM_DEVICECHANGE to this
// process's windows the interfaces that other processes of the root plug or
// unplug. The device-installation functions start it, so a program that searches
// for devices hears of later changes as it would on Windows.
void WatchDeviceTreeChanges();

// The holder text (DeviceNode::holder) of this process: "<pid>:<start time>";
// empty where the system tells no start time, and the node is then held by none.
std::string ThisProcessHolder();

// The root hub every emulated USB device hangs below.
DeviceNode UsbRootHubNode();
// "\\?\<instance id, '\' as '#'>#<class guid>", in lower case.
std::string InterfacePathOf(std::string_view instanceId, std::string_view classGuid);

// The tree as stored, for the calls that read it: ERROR_SUCCESS (no store yet is
// an empty tree), or ERROR_FILE_CORRUPT when the store is not a tree this layer
// wrote (damaged, a folder in its place), or the error reading it met; the calls
// fail with it, and no writer replaces such a store. The shared form is not
// copied (for requests that only look at it).
DWORD LoadDeviceTree(std::shared_ptr<const std::vector<DeviceNode>>* nodes);

// Every overlapped request's end, on any device, is announced here (for
// GetOverlappedResult on an OVERLAPPED without an event): the status is stored in
// Internal under the lock, then the signal is notified.
std::mutex& OverlappedEndLock();
std::condition_variable& OverlappedEndSignal();
// Ends an overlapped request: bytes and status into the OVERLAPPED, its event set,
// the signal notified.
void EndOverlapped(OVERLAPPED* overlapped, DWORD error, DWORD bytes);
DWORD LoadDeviceTree(std::vector<DeviceNode>* nodes);

}  // namespace plat
