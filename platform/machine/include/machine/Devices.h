// The machine's device tree as the device-installation functions (SetupDi*, CM_*)
// and the USB printing-class devices see it, and the plugging of emulated devices
// into it. The tree lives in the machine root ("<root>/devices/tree.conf"), so
// every process of the root sees the same devices; a process sees another's change
// at its next search.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win32/types.h"

namespace plat {

struct DeviceInterfaceEntry {
    std::string classGuid;  // "{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}"
    std::string path;       // "\\?\usb#vid_1a5c&pid_003c#sn#{28d78fad-...}"
};

// One device node. Texts are UTF-8; an empty text is a property the device does
// not have (SetupDiGetDeviceRegistryProperty answers ERROR_INVALID_DATA for it).
struct DeviceNode {
    std::string instanceId;  // "USB\VID_1A5C&PID_003C\VQ0000000001"; unique, any case
    std::string parent;      // the parent's instance id; empty: a child of the root
    std::string className;   // "USB", "Printer", "Unknown", ...
    std::string classGuid;   // "{36FC9E60-C465-11CF-8056-444553540000}"
    std::string service;
    std::vector<std::string> hardwareIds;
    std::vector<std::string> compatibleIds;
    std::string description;
    std::string friendlyName;
    std::string manufacturer;
    std::string driver;  // "{class guid}\0001"
    std::string location;
    bool present = true;
    // The emulated USB printer behind the device: the port name of its sockets
    // in "<root>/devices" ("USB001"); empty for devices without one.
    std::string usbPort;
    // Counts the device's arrivals; a handle opened before an unplug stays dead
    // after the device comes back.
    uint64_t generation = 0;
    // The process that serves the device (an emulator): "<pid>:<start time>", as
    // the plugs below write it for heldByThisProcess. Once that process has ended,
    // however it ended, the node reads as not present; empty: the node stays as
    // plugged, whoever plugged it.
    std::string holder;
    std::vector<DeviceInterfaceEntry> interfaces;
};

// The tree in instance-id order (case-insensitive), as stored, except that a node
// whose holder has ended reads as not present. Never fails: a
// missing store is an empty tree, and so is one that cannot be read or is
// damaged, which the device-installation functions and the changes below report
// (ERROR_FILE_CORRUPT) and never replace.
PLATFORM_API std::vector<DeviceNode> ReadDeviceTree();
// Adds a node or replaces the one with the same instance id. A node that arrives
// (present now, not before) gets the next generation and its interfaces are
// announced with WM_DEVICECHANGE. ERROR_INVALID_PARAMETER for an empty id or
// texts with line breaks; ERROR_INVALID_DATA when the parent is not in the tree.
PLATFORM_API DWORD AddDeviceNode(const DeviceNode& node);
// Several nodes in one change, parents before their children; announced together.
PLATFORM_API DWORD AddDeviceNodes(const std::vector<DeviceNode>& nodes);
// Marks the node and every node below it not present and announces the removal of
// their interfaces. ERROR_NOT_FOUND (1168) when the id is not in the tree.
PLATFORM_API DWORD UnplugDevice(std::string_view instanceId);
// Takes the node and everything below it out of the tree (as an uninstall does).
PLATFORM_API DWORD RemoveDeviceNode(std::string_view instanceId);
// Empties the tree (tests).
PLATFORM_API void ClearDeviceTree();

// An emulated USB printer as the USB printing class driver shows it: the USB node
// (service usbprint, description "USB Printing Support", the printing interface)
// below the root hub, and its printer child whose instance id ends in the port.
struct UsbPrinterPlug {
    uint16_t vendorId = 0x1A5C;
    uint16_t productId = 0x2A;
    std::string serial = "VQ0000000001";
    std::string firmware = "1.00";  // becomes the REV_ of the hardware ids
    std::string port = "USB001";    // the emulated printer's socket port
    std::string manufacturer = "Kovel";
    std::string model = "Tessaro Alpha";
    std::string printerClass = "Printer";  // "Unknown" for a badly installed one
    // The nodes are present only while this process runs (an emulator serving the
    // printer): a printer whose process is killed is gone, as if unplugged.
    bool heldByThisProcess = false;
};
struct PluggedUsbPrinter {
    std::string usbInstanceId;      // "USB\VID_1A5C&PID_002A\VQ0000000001"
    std::string printerInstanceId;  // "USBPRINT\KOVELTESSARO_ALPHA\7&...&0&USB001"
    std::string interfacePath;      // what CreateFile opens
};
// "USB\VID_1A5C&PID_002A\VQ0000000001": the USB node's instance id.
PLATFORM_API std::string UsbPrinterInstanceId(const UsbPrinterPlug& plug);
// Plugs (or plugs again) the printer: the nodes are made or made present again.
PLATFORM_API DWORD PlugUsbPrinter(const UsbPrinterPlug& plug, PluggedUsbPrinter* out = nullptr);
// The printer child's model hardware id: maker and model run together, upper
// case, spaces as '_', then four hex digits ("KOVELTESSARO_ALPHA1C2D").
PLATFORM_API std::string ModelHardwareId(std::string_view manufacturer, std::string_view model);
// The IEEE 1284 identifier an emulated printer of that maker and model reports.
PLATFORM_API std::string Ieee1284Id(std::string_view manufacturer, std::string_view model);
// The interface's device path of a USB printing-class device.
PLATFORM_API std::string UsbPrintInterfacePath(std::string_view usbInstanceId);

// The sockets of an emulated USB printer in "<root>/devices": the print stream
// ("<port>.sock", one client at a time) and the control requests
// ("<port>.ctl.sock", one request per exchange, see UsbControlRequest).
PLATFORM_API std::string UsbStreamSocketPath(std::string_view port);
PLATFORM_API std::string UsbControlSocketPath(std::string_view port);

// One control transfer on the control socket: the 8-byte setup packet
// (bmRequestType, bRequest, wValue, wIndex, wLength, little-endian), followed for
// a host-to-device request by wLength data bytes. The answer is one byte (0 taken,
// 1 stalled), a u16 little-endian length (at most wLength) and that many bytes.
constexpr size_t kUsbSetupSize = 8;
constexpr uint8_t kUsbAnswerOk = 0;
constexpr uint8_t kUsbAnswerStall = 1;
constexpr uint8_t kUsbVendorOut = 0x40;
constexpr uint8_t kUsbVendorIn = 0xC0;
constexpr uint8_t kUsbClassOut = 0x21;
constexpr uint8_t kUsbClassIn = 0xA1;
// Printer class requests.
constexpr uint8_t kUsbGetDeviceId = 0;
constexpr uint8_t kUsbGetPortStatus = 1;
constexpr uint8_t kUsbSoftReset = 2;

// ---- The firmware-update device --------------------------------------------------------
// A device in update mode (its boot loader runs) shows the interface of the maker's
// firmware-update driver. CreateFile on the interface path opens it; ReadFile and
// WriteFile on a handle opened with FILE_FLAG_OVERLAPPED are real overlapped
// requests (see win32/devio.h): ERROR_IO_PENDING until they complete, the
// OVERLAPPED's event reset when one starts and set when it ends.
inline constexpr const char* kUpdateDeviceInterfaceClass = "{12186308-9114-47DB-B25E-F5EB7211C9FE}";
struct UpdateDevicePlug {
    uint16_t vendorId = 0x1A5C;
    uint16_t productId = 0x56;
    std::string serial = "VQ0000000001";
    std::string port = "FU001";  // the emulated device's socket port
    // Present only while this process runs (see UsbPrinterPlug).
    bool heldByThisProcess = false;
};
struct PluggedUpdateDevice {
    std::string instanceId;     // "FWUPDATE\VID_1A5C&PID_0056\VQ0000000001"
    std::string interfacePath;  // what CreateFile opens
};
PLATFORM_API std::string UpdateDeviceInstanceId(const UpdateDevicePlug& plug);
// Plugs (or plugs again) the node below the root hub; UnplugDevice with its
// instance id takes it away again. Two plugs with different serials give two
// devices.
PLATFORM_API DWORD PlugUpdateDevice(const UpdateDevicePlug& plug,
                                    PluggedUpdateDevice* out = nullptr);
// Several update devices plugged in one change: a search sees all of them or none.
PLATFORM_API DWORD PlugUpdateDevices(const std::vector<UpdateDevicePlug>& plugs,
                                     std::vector<PluggedUpdateDevice>* out = nullptr);
// "<root>/devices/<port>.fu.sock": the emulated device listens there (a Unix
// stream socket). Each handle the host opens is one connection, made when
// CreateFile opens the device (it fails with ERROR_GEN_FAILURE when nobody
// listens). Both ways the bytes go in frames: a u32 little-endian length, then
// that many bytes. Each WriteFile sends its bytes as one frame and completes when
// the frame is out; each frame the device sends completes one ReadFile, with at
// most the read's size (the rest of a longer frame is dropped). Frames wait in the
// connection until a read takes them, so an answer nobody read is still there for
// the next read, which then completes at once. The device closing the connection fails the handle's
// requests (ERROR_GEN_FAILURE), as unplugging the node does (ERROR_DEVICE_NOT_CONNECTED).
PLATFORM_API std::string UpdateDeviceSocketPath(std::string_view port);
constexpr size_t kUpdateFrameHeaderSize = 4;

// ---- The virtual serial port -------------------------------------------------------------
// The maker's USB driver shows a normal-mode device as a serial port "\\.\COM<n>".
// Here the port is a real pseudo-terminal: the emulated device holds its master
// end (SerialPortPeer), and CreateFile("\\.\COM<n>") opens the terminal end,
// whose path the peer publishes in "<root>/devices/COM<n>.pty". ReadFile and
// WriteFile keep to the port's SetCommTimeouts (overlapped requests on a handle
// opened with FILE_FLAG_OVERLAPPED); the terminal is raw (bytes pass unchanged)
// and the port's settings (SetCommState) are the terminal's, which the peer sees.
inline constexpr const char* kSerialDeviceDescription = "Corvane Suite Pro LL F@X activities";
// The driver's keys under HKEY_LOCAL_MACHINE; each holds the port number as the
// REG_DWORD named "7".
inline constexpr const char* kSerialDriverKeyNt =
    "SYSTEM\\CurrentControlSet\\Services\\dqvnt\\parameters";
inline constexpr const char* kSerialDriverKey9x = "SYSTEM\\CurrentControlSet\\Services\\VxD\\dqv9x";
inline constexpr const char* kSerialDriverPortValue = "7";
// "<root>/devices/COM<n>.pty": a text file with the terminal end's host path.
PLATFORM_API std::string SerialPortPeerPath(int portNumber);
// "ROOT\DQVNT\0000": the serial device's node.
PLATFORM_API std::string SerialDeviceInstanceId();
// Plugs the serial device: its node with the description above (present again if
// it was unplugged) and the port number under both driver keys. UnplugDevice with
// its instance id takes the node away; the driver keys stay, as a driver's
// settings do. ERROR_INVALID_PARAMETER for a port outside 1 to 255. Held by this
// process when asked (see UsbPrinterPlug).
PLATFORM_API DWORD PlugSerialDevice(int portNumber, bool heldByThisProcess = false);

// The device's end of a virtual serial port: a pseudo-terminal master, raw, non
// blocking. Made by Open, which publishes the terminal's path; the destructor
// closes the master (the host's reads and writes then fail) and takes the
// published path away.
class PLATFORM_API SerialPortPeer {
public:
    SerialPortPeer() = default;
    ~SerialPortPeer();
    SerialPortPeer(const SerialPortPeer&) = delete;
    SerialPortPeer& operator=(const SerialPortPeer&) = delete;
    // ERROR_SUCCESS, or the error making the terminal or publishing its path.
    DWORD Open(int portNumber);
    void Close();
    // The master descriptor (-1 when closed); read and write it with poll.
    int Fd() const { return fd_; }
    int PortNumber() const { return port_; }

private:
    int fd_ = -1;
    int terminal_ = -1;
    int port_ = 0;
};

}  // namespace plat
