// Control codes of the NDIS user-mode I/O device ("\\.\\Ndisuio"), which lets a
// program open one adapter and query or set its objects.
//
// - IOCTL_NDISUIO_OPEN_DEVICE: input "\DEVICE\<adapter GUID>" in UTF-16 without
//   terminator; no output. ERROR_BUSY (170) while the adapter is not ready.
// - IOCTL_NDISUIO_QUERY_OID_VALUE: one buffer for input and output, at least 8
//   bytes: the OID (u32), then the value the adapter answers.
// - IOCTL_NDISUIO_SET_OID_VALUE: input the OID (u32) followed by the value.
// - IOCTL_NDISUIO_BIND_WAIT: no input or output; returns once the device is bound.
// An adapter that is not Wi-Fi answers every 802.11 query or set with
// ERROR_NOT_SUPPORTED (50). A machine root whose setting "absentdevices" names
// "Ndisuio" has no such device: CreateFile fails with ERROR_FILE_NOT_FOUND.
#pragma once

#define IOCTL_NDISUIO_OPEN_DEVICE 0x0012C800u
#define IOCTL_NDISUIO_QUERY_OID_VALUE 0x0012C804u
#define IOCTL_NDISUIO_BIND_WAIT 0x0012C810u
#define IOCTL_NDISUIO_SET_OID_VALUE 0x0012C814u

#define NDISUIO_DEVICE_NAME "\\\\.\\\\Ndisuio"
