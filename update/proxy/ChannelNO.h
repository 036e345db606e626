// The normal-mode channel over the virtual serial port that the maker's USB
// driver provides: synchronous reads and writes of length-prefixed answers.
#pragma once

#include <windows.h>

#include "DriverChannel.h"
#include "KernelHandle.h"

// The description of the device that the maker's USB driver adds for the port.
inline constexpr TCHAR kUsbitfDeviceDescription[] = _T("Corvane Suite Pro LL F@X activities");

class CChannelNO : public CDriverChannel {
public:
    static constexpr DWORD kReceiveBufferSize = 4096;
    // A silent device fails the read after this long, rather than block.
    static constexpr DWORD kReadTimeoutMs = 5000;
    static constexpr DWORD kWriteTimeoutMs = 5000;
    static constexpr int kMaxWriteCalls = 998;

    // Reads the port number from the serial driver's settings.
    CChannelNO();
    ~CChannelNO() override;

    bool Write(CDeviceMessage* message) override;
    bool PrepareRead() override { return true; }
    bool Read(CDeviceMessage* answer) override;
    DeviceError Open() override;
    bool Close() override;
    bool IsOpen() override { return m_device.IsValid(); }
    bool OnDeviceChange() override;

    // Whether a present device has the driver's description.
    static bool isUsbitfDriverPresent();

    // The port's names for the NT family and for the 9x family; empty without a
    // port number.
    const CString& GetPortNameNT() const { return m_portNameNT; }
    const CString& GetPortName9x() const { return m_portName9x; }

private:
    // Reads exactly count bytes; false (traced) on a failed or short read.
    bool ReadExactly(BYTE* to, DWORD count);

    CKernelHandle m_device;
    CString m_portNameNT;
    CString m_portName9x;
};
