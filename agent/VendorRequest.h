// How a vendor request reaches a printer of the family through the USB printing
// class driver: a 3-byte header (code, 16-bit value high byte first) in one
// DeviceIoControl on the printing interface, with the get control for requests
// that answer and the set control for those that carry data or nothing.
#pragma once

#include <windows.h>

#include <usbprint.h>

#pragma pack(push, 1)
struct VendorRequest {
    BYTE code;
    BYTE valueHigh;
    BYTE valueLow;
};
#pragma pack(pop)
static_assert(sizeof(VendorRequest) == 3);

// Request codes of the whole system.
constexpr BYTE VQ_REQUEST_STATUS = 0x14;          // get: 44-byte DeviceStatusRecord
constexpr BYTE VQ_REQUEST_CANCEL = 0x15;          // set: cancel the job in progress
constexpr BYTE VQ_REQUEST_RESUME = 0x1D;          // set: resume the job
constexpr BYTE VQ_REQUEST_LOG_COUNT = 0x1E;       // get: 4 bytes, u16 count first
constexpr BYTE VQ_REQUEST_LOG_ENTRY = 0x1F;       // get: 8-byte DeviceLogEntry
constexpr BYTE VQ_REQUEST_INFORMATION = 0x20;     // get: 78-byte DeviceInformationRecord
constexpr BYTE VQ_REQUEST_IDENTIFICATION = 0x23;  // get: up to 1024 bytes
constexpr BYTE VQ_REQUEST_PREPARE_UPDATE = 0x24;  // set: prepare for a firmware update
constexpr BYTE VQ_REQUEST_NETWORK_GET = 0x25;     // get: 188-byte network parameters
constexpr BYTE VQ_REQUEST_NETWORK_SET = 0x26;     // set: 188-byte network parameters
constexpr BYTE VQ_REQUEST_NETWORK_RESET = 0x28;   // set: reset the network parameters

constexpr DWORD VQ_STATUS_ANSWER_SIZE = 44;
constexpr DWORD VQ_LOG_COUNT_ANSWER_SIZE = 4;
constexpr DWORD VQ_LOG_ENTRY_ANSWER_SIZE = 8;
constexpr DWORD VQ_INFORMATION_ANSWER_SIZE = 78;

VendorRequest MakeVendorRequest(BYTE code, WORD value);

// One get request: the header as input, the answer into `answer` (at most `size`
// bytes; *pReturned gets what the driver returned). Win32 error code, 0 for success.
DWORD SendVendorGet(HANDLE device, BYTE code, WORD value, void* answer, DWORD size,
                    DWORD* pReturned);
// One set request: the header followed by `size` bytes of data, no output.
DWORD SendVendorSet(HANDLE device, BYTE code, WORD value, const void* data, DWORD size);
