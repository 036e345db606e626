// The exchanges with the device's running firmware (normal mode): identification
// and the request to restart into the boot loader. Normal mode neither uploads
// nor reboots.
#pragma once

#include "DeviceControl.h"

class CDeviceControlNO : public CDeviceControl {
public:
    CDeviceControlNO() = default;

    bool WhoAreYou(CString& deviceType, CString& firmware, CString& bootloader, DWORD& ulDeviceType,
                   DWORD& ulBootloader, DWORD& ulFirmware, WORD& opCode) override;
    // Succeeds unless the device answers that it is busy; the device drops the
    // connection as it restarts, so a missing answer succeeds too and the
    // channel is closed.
    bool GetReadyForUpdate() override;
    // Sends nothing: the running firmware restarts by itself.
    bool Reboot() override;
    bool StartFWUpload(const BYTE* image, long length, FWUploalObserver* observer) override;
    bool UploadSucceeded() override;

private:
    // Writes a six-character command.
    bool WriteCommand(const char* command);
};
