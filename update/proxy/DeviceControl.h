// Runs the exchanges of one device mode (identification, get-ready, reboot and
// the firmware upload) over the channel the proxy binds to it. A control whose
// channel is missing fails every exchange.
#pragma once

#include <afx.h>

#include "FWUploalObserver.h"
#include "TraceModule.h"

class CChannel;
class CWhoAreYouAnswer;

class CDeviceControl {
public:
    virtual ~CDeviceControl();

    // The identification: device-type, firmware and boot-loader texts, device
    // type, boot-loader and main-firmware versions and the op-code.
    virtual bool WhoAreYou(CString& deviceType, CString& firmware, CString& bootloader,
                           DWORD& ulDeviceType, DWORD& ulBootloader, DWORD& ulFirmware,
                           WORD& opCode) = 0;
    virtual bool GetReadyForUpdate() = 0;
    virtual bool Reboot() = 0;
    // The image stays the caller's and must stay valid until the observer is
    // told that the upload finished.
    virtual bool StartFWUpload(const BYTE* image, long length, FWUploalObserver* observer) = 0;
    virtual bool UploadSucceeded() = 0;

    // The channel is the proxy's; the control only uses it.
    void SetChannel(CChannel* channel) { m_channel = channel; }
    CChannel* GetChannel() const { return m_channel; }

    CDeviceControl(const CDeviceControl&) = delete;
    CDeviceControl& operator=(const CDeviceControl&) = delete;

protected:
    CDeviceControl() = default;

    // Copies the decoded identification into the caller's outputs.
    static void CopyIdentification(const CWhoAreYouAnswer& answer, CString& deviceType,
                                   CString& firmware, CString& bootloader, DWORD& ulDeviceType,
                                   DWORD& ulBootloader, DWORD& ulFirmware, WORD& opCode);

    CChannel* m_channel = nullptr;
};
