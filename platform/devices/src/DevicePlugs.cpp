// Plugging the firmware-update device and the virtual serial port into the
// machine, and the device's end of the serial port (a pseudo-terminal master).
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "DeviceCommon.h"
#include "devguid.h"
#include "machine/Root.h"
#include "win32/errors.h"
#include "win32/registry.h"

namespace plat {
namespace {

// These characters have a meaning in ids, interface paths or file names: a backslash parts an
// instance id, '#' parts an interface path, and a slash in a port would lead the socket path into
// another folder.
bool PlugText(const std::string& text) {
    return !text.empty() && text.find_first_of("\\/#&\r\n ") == std::string::npos;
}

// Writes text to path through a complete new file renamed into place, so a
// reader never sees half of it.
bool PublishFile(const std::string& path, const std::string& text) {
    std::string temporary = path + ".new";
    int fd = OpenOwnerFile(temporary, O_WRONLY | O_TRUNC);
    if (fd < 0) return false;
    // A short write counts as failure, and the unfinished file is then removed, leaving the one at
    // path as it was.
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (ok) ok = rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

// Creates the key when it is missing and opens it otherwise. Answers a Win32 error code, with 0
// for success, which the caller's loop relies on.
DWORD SetPortValue(const char* keyName, DWORD port) {
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    rc = RegSetValueExA(key, kSerialDriverPortValue, 0, REG_DWORD,
                        reinterpret_cast<const BYTE*>(&port), sizeof port);
    RegCloseKey(key);
    return static_cast<DWORD>(rc);
}

}  // namespace

// ---- the firmware-update device -------------------------------------------------------

std::string UpdateDeviceInstanceId(const UpdateDevicePlug& plug) {
    char vidPid[32];
    std::snprintf(vidPid, sizeof vidPid, "VID_%04X&PID_%04X", plug.vendorId, plug.productId);
    return "FWUPDATE\\" + std::string(vidPid) + "\\" + plug.serial;
}

namespace {

DeviceNode UpdateDeviceNode(const UpdateDevicePlug& plug, const DeviceNode& hub) {
    char vidPid[32];
    std::snprintf(vidPid, sizeof vidPid, "VID_%04X&PID_%04X", plug.vendorId, plug.productId);
    DeviceNode device;
    device.instanceId = UpdateDeviceInstanceId(plug);
    device.parent = hub.instanceId;
    device.className = "USB";
    device.classGuid = hub.classGuid;
    device.service = "fwupdate";
    device.hardwareIds = {"USB\\" + std::string(vidPid) + "&BOOT", "USB\\" + std::string(vidPid)};
    device.description = "Firmware Update Device";
    device.manufacturer = "Corvane";
    // The driver key's number follows from the instance id, so every process
    // that plugs the device writes the same node.
    uint32_t hash = 2166136261u;
    // Unsigned arithmetic wraps by definition, so the result is the same in each process. The
    // remainder keeps the key within 5000 to 5999: a remainder of 42 gives "5042".
    for (unsigned char c : device.instanceId) hash = (hash ^ c) * 16777619u;
    char key[8];
    std::snprintf(key, sizeof key, "%04u", 5000u + hash % 1000u);
    device.driver = device.classGuid + "\\" + key;
    device.usbPort = plug.port;
    // A node with a holder stops counting as present once that process has ended, without an
    // unplug.
    if (plug.heldByThisProcess) device.holder = ThisProcessHolder();
    device.interfaces = {{kUpdateDeviceInterfaceClass,
                          InterfacePathOf(device.instanceId, kUpdateDeviceInterfaceClass)}};
    return device;
}

}  // namespace

// One plug gives one entry on success, so front() is there to read.
DWORD PlugUpdateDevice(const UpdateDevicePlug& plug, PluggedUpdateDevice* out) {
    std::vector<PluggedUpdateDevice> plugged;
    if (DWORD rc = PlugUpdateDevices({plug}, &plugged)) return rc;
    if (out) *out = plugged.front();
    return ERROR_SUCCESS;
}

// All plugs are checked before anything is stored, and the nodes go in as one change, so a bad
// serial or port leaves the tree alone. With no plugs, only the hub is stored.
DWORD PlugUpdateDevices(const std::vector<UpdateDevicePlug>& plugs,
                        std::vector<PluggedUpdateDevice>* out) {
    for (const UpdateDevicePlug& plug : plugs)
        if (!PlugText(plug.serial) || !PlugText(plug.port)) return ERROR_INVALID_PARAMETER;
    DeviceNode hub = UsbRootHubNode();
    // The hub must come first, since AddDeviceNodes refuses a node whose parent is not yet in the
    // tree.
    std::vector<DeviceNode> nodes{hub};
    for (const UpdateDevicePlug& plug : plugs) nodes.push_back(UpdateDeviceNode(plug, hub));
    if (DWORD rc = AddDeviceNodes(nodes)) return rc;
    if (out) {
        out->clear();
        // Starts at 1 to pass over the hub, so the entries come out in the order of the plugs.
        for (size_t i = 1; i < nodes.size(); ++i)
            out->push_back({nodes[i].instanceId, nodes[i].interfaces.front().path});
    }
    return ERROR_SUCCESS;
}

std::string UpdateDeviceSocketPath(std::string_view port) {
    return RootPath() + "/devices/" + std::string(port) + ".fu.sock";
}

// ---- the virtual serial port ----------------------------------------------------------

std::string SerialPortPeerPath(int portNumber) {
    return RootPath() + "/devices/COM" + std::to_string(portNumber) + ".pty";
}

// A fixed id, so a tree holds one such serial device; plugging it with another port number
// replaces the node.
std::string SerialDeviceInstanceId() { return "ROOT\\DQVNT\\0000"; }

DWORD PlugSerialDevice(int portNumber, bool heldByThisProcess) {
    if (portNumber < 1 || portNumber > 255) return ERROR_INVALID_PARAMETER;
    // The port number is written under both driver keys before the node is added, so a program
    // that finds the device can already read its port. The first failure ends the call with no
    // node added.
    for (const char* keyName : {kSerialDriverKeyNt, kSerialDriverKey9x})
        if (DWORD rc = SetPortValue(keyName, static_cast<DWORD>(portNumber))) return rc;
    DeviceNode device;
    device.instanceId = SerialDeviceInstanceId();
    device.className = "Ports";
    device.classGuid = GuidText(GUID_DEVCLASS_PORTS);
    device.service = "dqvnt";
    device.hardwareIds = {"DQVNT\\USBITF"};
    device.description = kSerialDeviceDescription;
    device.friendlyName =
        std::string(kSerialDeviceDescription) + " (COM" + std::to_string(portNumber) + ")";
    device.manufacturer = "Corvane";
    device.driver = device.classGuid + "\\0007";
    if (heldByThisProcess) device.holder = ThisProcessHolder();
    return AddDeviceNode(device);
}

SerialPortPeer::~SerialPortPeer() { Close(); }

// Closes what was open first, even when the new number is then refused. The members are set only
// at the end, so a failed call leaves the peer closed.
DWORD SerialPortPeer::Open(int portNumber) {
    Close();
    if (portNumber < 1 || portNumber > 255) return ERROR_INVALID_PARAMETER;
    // O_NOCTTY keeps the terminal from becoming the process's controlling one, and O_NONBLOCK
    // makes reads return at once when there is no data.
    int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return ERROR_NOT_ENOUGH_MEMORY;
    termios raw{};
    char name[128] = {};
    // The terminal end can be opened by name only after it has been granted and unlocked.
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0 ||
        tcgetattr(fd, &raw) != 0) {
        close(fd);
        return ERROR_GEN_FAILURE;
    }
    // Raw mode turns off echo, line editing and the translation of line ends, so binary data
    // passes unchanged in both directions.
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    // The peer holds the terminal end open itself, so that the master does not
    // report a hang-up while no host has the port open.
    int terminal = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (terminal < 0) {
        close(fd);
        return ERROR_GEN_FAILURE;
    }
    // The file with the terminal's name is published last, when both ends are open, so a host that
    // reads it finds a terminal that works.
    if (!MakeOwnerFolder(RootPath() + "/devices") ||
        !PublishFile(SerialPortPeerPath(portNumber), name)) {
        close(terminal);
        close(fd);
        return ERROR_WRITE_FAULT;
    }
    fd_ = fd;
    terminal_ = terminal;
    port_ = portNumber;
    return ERROR_SUCCESS;
}

// May be called repeatedly, as a closed peer returns at once. The published name goes before the
// descriptors, so that no host is led to a terminal that has already closed.
void SerialPortPeer::Close() {
    if (fd_ < 0) return;
    unlink(SerialPortPeerPath(port_).c_str());
    close(terminal_);
    close(fd_);
    fd_ = terminal_ = -1;
    port_ = 0;
}

}  // namespace plat
