/*
 * Packs a request code and value into the 3-byte header and sends it to the driver in one blocking
 * call. The header is the whole input of a get and the front of the input of a set.
 */
#include "VendorRequest.h"

#include <cstring>
#include <vector>

VendorRequest MakeVendorRequest(BYTE code, WORD value) {
    // The value 0x0102 becomes the bytes 01 and 02, whatever the byte order of the machine.
    return VendorRequest{code, static_cast<BYTE>(value >> 8), static_cast<BYTE>(value & 0xFF)};
}

DWORD SendVendorGet(HANDLE device, BYTE code, WORD value, void* answer, DWORD size,
                    DWORD* pReturned) {
    VendorRequest header = MakeVendorRequest(code, value);
    DWORD returned = 0;
    BOOL ok = DeviceIoControl(device, IOCTL_USBPRINT_VENDOR_GET_COMMAND, &header, sizeof header,
                              answer, size, &returned, nullptr);
    // The count is set to 0 on failure, so the caller never reads a stale one.
    if (pReturned) *pReturned = ok ? returned : 0;
    return ok ? ERROR_SUCCESS : GetLastError();
}

DWORD SendVendorSet(HANDLE device, BYTE code, WORD value, const void* data, DWORD size) {
    // The data of the system's set requests is at most a few hundred bytes.
    if (size > 0x10000 || (size && !data)) return ERROR_INVALID_PARAMETER;
    // Header and data must lie in one block. The limit checked above also keeps this sum from
    // wrapping.
    std::vector<BYTE> input(sizeof(VendorRequest) + size);
    VendorRequest header = MakeVendorRequest(code, value);
    std::memcpy(input.data(), &header, sizeof header);
    if (size) std::memcpy(input.data() + sizeof header, data, size);
    DWORD returned = 0;
    BOOL ok = DeviceIoControl(device, IOCTL_USBPRINT_VENDOR_SET_COMMAND, input.data(),
                              static_cast<DWORD>(input.size()), nullptr, 0, &returned, nullptr);
    return ok ? ERROR_SUCCESS : GetLastError();
}
