// The printer's 78-byte information record (the answer to the information request,
// also sent as hexadecimal text over the LAN) and its 8-byte log entry.
#pragma once

#include <windows.h>

#include <cstddef>

#pragma pack(push, 1)
struct DeviceInformationRecord {
    BYTE Reserved1[4];
    WORD VendorId;
    WORD ProductId;
    CHAR Serial[16];          // NUL-padded
    CHAR FirmwareVersion[8];  // NUL-padded
    CHAR BootVersion[8];      // NUL-padded
    CHAR FirmwareCheck[4];    // four characters, no terminator
    CHAR BootCheck[4];        // likewise
    DWORD PhotoCounter1;
    DWORD PhotoCounter2;
    CHAR HeadResistor[4];  // four characters, no terminator
    DWORD InternalCounter1;
    WORD InternalCounter2;
    WORD InternalCounter3;
    WORD InternalCounter4;
    BYTE Reserved2[8];
};

struct DeviceLogEntry {
    DWORD Pages;
    WORD Event;
    WORD Flash;
};
#pragma pack(pop)

static_assert(sizeof(DeviceInformationRecord) == 78);
static_assert(offsetof(DeviceInformationRecord, VendorId) == 4);
static_assert(offsetof(DeviceInformationRecord, Serial) == 8);
static_assert(offsetof(DeviceInformationRecord, FirmwareVersion) == 24);
static_assert(offsetof(DeviceInformationRecord, BootVersion) == 32);
static_assert(offsetof(DeviceInformationRecord, FirmwareCheck) == 40);
static_assert(offsetof(DeviceInformationRecord, BootCheck) == 44);
static_assert(offsetof(DeviceInformationRecord, PhotoCounter1) == 48);
static_assert(offsetof(DeviceInformationRecord, HeadResistor) == 56);
static_assert(offsetof(DeviceInformationRecord, InternalCounter1) == 60);
static_assert(offsetof(DeviceInformationRecord, InternalCounter4) == 68);
static_assert(sizeof(DeviceLogEntry) == 8);
