/*
 * Exchanges the network record and the Wi-Fi status with the printer through vendor requests on
 * its USB printing interface. The constructor opens the handle, the operations send their requests
 * over it through Request, and the destructor closes it. Request puts a three-byte header before
 * the data and turns the outcome into a Win32 error, which the operations log. Nothing is tried
 * again here, so repeating a failed read is left to the caller.
 */
#include "WizUsbDevice.h"

#include <usbprint.h>

#include <cstring>

#include "MonitorAgentContract.h"
#include "WizmoraLog.h"

namespace {

constexpr BYTE kRequestGetNetwork = 0x25;
constexpr BYTE kRequestSetNetwork = 0x26;
constexpr BYTE kRequestResetNetwork = 0x28;
constexpr BYTE kRequestStatus = 0x14;
constexpr size_t kRequestHeader = 3;  // code, then the value (0) high byte first

// One synchronous vendor request; the Win32 error, 0 on success.
DWORD Request(HANDLE device, DWORD control, BYTE code, const void* data, size_t dataSize,
              void* answer, DWORD answerSize, DWORD* returned) {
    // The buffer has room for the header and one GlxParam, so dataSize must not exceed
    // sizeof(GlxParam). A record write sends 3 + 188 = 191 bytes, a read the 3 header bytes alone.
    BYTE input[kRequestHeader + sizeof(GlxParam)] = {code, 0, 0};
    if (dataSize) std::memcpy(input + kRequestHeader, data, dataSize);
    DWORD got = 0;
    BOOL ok =
        ::DeviceIoControl(device, control, input, static_cast<DWORD>(kRequestHeader + dataSize),
                          answer, answerSize, &got, nullptr);
    // After a failure the count is 0, so a caller's length check cannot take it for an answer.
    if (returned) *returned = ok ? got : 0;
    return ok ? ERROR_SUCCESS : ::GetLastError();
}

}  // namespace

CUsbDevice::CUsbDevice(LPCSTR devicePath) {
    m_hDevice = ::CreateFileA(devicePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_READONLY, nullptr);
    if (m_hDevice == INVALID_HANDLE_VALUE) {
        // Saved before Log runs, since calls made there may change the thread's last error.
        DWORD error = ::GetLastError();
        Log("CUsbDevice::CUsbDevice() : CreateFile(%s) failed. GetLastError() = %d\n",
            devicePath ? devicePath : "", static_cast<int>(error));
        // The destructor does not run after this throw; the open failed, so there is no handle to
        // close.
        if (error != ERROR_SUCCESS) throw CExcept(error);
    }
}

CUsbDevice::~CUsbDevice() {
    if (m_hDevice != INVALID_HANDLE_VALUE) ::CloseHandle(m_hDevice);
}

DWORD CUsbDevice::ReadWiFiParameters(GlxParam& record) {
    // Received in a local buffer so that a failed or short answer, say 100 of 188 bytes, leaves
    // the caller's record as it was.
    BYTE answer[sizeof(GlxParam)] = {};
    DWORD returned = 0;
    DWORD error = Request(m_hDevice, IOCTL_USBPRINT_VENDOR_GET_COMMAND, kRequestGetNetwork, nullptr,
                          0, answer, sizeof answer, &returned);
    // A short answer would leave part of the record made up: it counts as failed.
    if (error == ERROR_SUCCESS && returned < sizeof answer) error = ERROR_INVALID_DATA;
    if (error != ERROR_SUCCESS) {
        Log("CUsbDevice::ReadWiFiParameters() : DeviceIoControl() failed. GetLastError() = %d\n",
            static_cast<int>(error));
        return error;
    }
    std::memcpy(&record, answer, sizeof record);
    return ERROR_SUCCESS;
}

DWORD CUsbDevice::WriteFiFiParameters(const GlxParam& record) {
    DWORD error = Request(m_hDevice, IOCTL_USBPRINT_VENDOR_SET_COMMAND, kRequestSetNetwork, &record,
                          sizeof record, nullptr, 0, nullptr);
    if (error != ERROR_SUCCESS)
        Log("CUsbDevice::WriteFiFiParameters() : DeviceIoControl() failed. GetLastError() = %d\n",
            static_cast<int>(error));
    return error;
}

DWORD CUsbDevice::ResetParameters() {
    DWORD error = Request(m_hDevice, IOCTL_USBPRINT_VENDOR_SET_COMMAND, kRequestResetNetwork,
                          nullptr, 0, nullptr, 0, nullptr);
    if (error != ERROR_SUCCESS)
        Log("CUsbDevice::ResetParameters() : DeviceIoControl() failed. GetLastError() = %d\n",
            static_cast<int>(error));
    return error;
}

BYTE CUsbDevice::GetWifiStatus() {
    DeviceStatusRecord record = {};
    DWORD returned = 0;
    DWORD error = Request(m_hDevice, IOCTL_USBPRINT_VENDOR_GET_COMMAND, kRequestStatus, nullptr, 0,
                          &record, sizeof record, &returned);
    // An answer that stops before the status byte has none to give.
    if (error != ERROR_SUCCESS || returned <= offsetof(DeviceStatusRecord, VqWifiStatus)) {
        Log("CUsbDevice::GetWifiStatus() : DeviceIoControl() failed.\n");
        return 255;
    }
    return record.VqWifiStatus;
}
