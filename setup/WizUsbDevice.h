// The wizard's own handle on the printer's USB printing interface, made for one
// operation: the network record's read, write and reset, and the Wi-Fi status.
// (The status agent has a different class of the same name.)
#pragma once

#include <windows.h>

#include "GlxParam.h"

class CUsbDevice {
public:
    // Thrown by the constructor with the open's Win32 error.
    class CExcept {
    public:
        explicit CExcept(DWORD code) : m_dwCode(code) {}
        DWORD GetCode() const { return m_dwCode; }

    private:
        DWORD m_dwCode;
    };

    explicit CUsbDevice(LPCSTR devicePath);
    ~CUsbDevice();
    CUsbDevice(const CUsbDevice&) = delete;
    CUsbDevice& operator=(const CUsbDevice&) = delete;

    BOOL IsOpen() const { return m_hDevice != INVALID_HANDLE_VALUE; }

    // 0 or a Win32 error; the record is copied only when all 188 bytes arrived.
    DWORD ReadWiFiParameters(GlxParam& record);
    DWORD WriteFiFiParameters(const GlxParam& record);
    DWORD ResetParameters();
    // Byte 33 of the printer's status record; 255 when it cannot be read.
    BYTE GetWifiStatus();

private:
    HANDLE m_hDevice;
};
