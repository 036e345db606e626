// The USB printing class driver's device interface and control requests.
#pragma once

#include "winioctl.h"

// {28D78FAD-5A12-11D1-AE5B-0000F803A8C2}: the interface every USB printing-class
// device exposes; its device path is what CreateFile opens.
inline constexpr GUID GUID_DEVINTERFACE_USBPRINT = {
    0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};

#define USBPRINT_IOCTL_INDEX 0x0000

// One status byte as a parallel port reports it.
#define IOCTL_USBPRINT_GET_LPT_STATUS \
    CTL_CODE(FILE_DEVICE_UNKNOWN, USBPRINT_IOCTL_INDEX + 12, METHOD_BUFFERED, FILE_ANY_ACCESS)
// The IEEE 1284 device identifier: a 2-byte big-endian length, then the text.
#define IOCTL_USBPRINT_GET_1284_ID \
    CTL_CODE(FILE_DEVICE_UNKNOWN, USBPRINT_IOCTL_INDEX + 13, METHOD_BUFFERED, FILE_ANY_ACCESS)
// Vendor requests: input byte 0 is the request code, bytes 1-2 the 16-bit value,
// most significant byte first. A set request carries its data after those three
// bytes; a get request returns the device's answer in the output buffer (at most
// its size).
#define IOCTL_USBPRINT_VENDOR_SET_COMMAND \
    CTL_CODE(FILE_DEVICE_UNKNOWN, USBPRINT_IOCTL_INDEX + 14, METHOD_BUFFERED, FILE_ANY_ACCESS)
#define IOCTL_USBPRINT_VENDOR_GET_COMMAND \
    CTL_CODE(FILE_DEVICE_UNKNOWN, USBPRINT_IOCTL_INDEX + 15, METHOD_BUFFERED, FILE_ANY_ACCESS)
#define IOCTL_USBPRINT_SOFT_RESET \
    CTL_CODE(FILE_DEVICE_UNKNOWN, USBPRINT_IOCTL_INDEX + 16, METHOD_BUFFERED, FILE_ANY_ACCESS)

static_assert(IOCTL_USBPRINT_VENDOR_GET_COMMAND == 0x22003C);
static_assert(IOCTL_USBPRINT_VENDOR_SET_COMMAND == 0x220038);
