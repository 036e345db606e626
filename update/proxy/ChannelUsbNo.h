// The normal-mode channel over the USB printing class driver: the two commands
// go as the printer's vendor get and set controls, and their answers come back
// from the control's output.
#pragma once

#include <windows.h>

#include <vector>

#include "Channel.h"
#include "KernelHandle.h"

class CNoCommandMessage;

// The maker's USB vendor identifier, a setting of the build.
#ifndef DEVLIFT_USB_VENDOR_ID
#define DEVLIFT_USB_VENDOR_ID 0x1A5C
#endif

class CChannelUsbNo : public CChannel {
public:
    static constexpr WORD kVendorId = DEVLIFT_USB_VENDOR_ID;
    // The products the proxy serves, in the order the searches try them.
    static constexpr WORD kProductIds[] = {0x56, 0x57, 0x58};
    // The vendor requests: identification (get) and get ready for an update (set).
    static constexpr BYTE kWhoAreYouRequest = 0x23;
    static constexpr BYTE kGetReadyRequest = 0x24;
    static constexpr DWORD kAnswerSize = 1024;

    // What ParseCommand tells.
    enum Command { CMD_WHO_ARE_YOU = 0, CMD_GET_READY = 1, CMD_UNRECOGNIZED = 2 };

    CChannelUsbNo() = default;
    ~CChannelUsbNo() override;

    bool Write(CDeviceMessage* message) override;
    bool PrepareRead() override { return true; }
    bool Read(CDeviceMessage* answer) override;
    DeviceError Open() override;
    bool Close() override;
    bool IsOpen() override;
    bool OnDeviceChange() override;

    DeviceError FindDriver();
    static bool IsUsbPrintItfPresent();
    static int ParseCommand(const CNoCommandMessage* command);
    // The device paths of the served printers: through their printing interface
    // (Windows 2000 and later), or over every class (the older systems).
    static void Search(std::vector<CString>& list);
    static void SearchAllClasses(std::vector<CString>& list);

    const CString& GetDevicePath() const { return m_devicePath; }

private:
    CString m_devicePath;
    CKernelHandle m_device;
    // The answer behind room for its 2-byte count.
    BYTE m_answer[2 + kAnswerSize] = {};
    DWORD m_answerCount = 0;
};
