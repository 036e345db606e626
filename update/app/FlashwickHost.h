// What the updater's dialogs ask of the program that shows them: the device proxy
// and the firmware-file loader it owns, the update sequence and the connection-error
// box (the application object answers all four).
#pragma once

#include <afx.h>

#include "DeviceError.h"

class CDeviceProxy;
class CFWFileLoader;

class CFlashwickHost {
public:
    virtual CDeviceProxy* GetDeviceProxy() = 0;
    virtual CFWFileLoader* GetFWFileLoader() = 0;
    virtual void UploadFirmware(LPCTSTR file) = 0;
    virtual void ShowConnectError(DeviceError error) = 0;

protected:
    ~CFlashwickHost() = default;
};

// The running program's host; the program supplies it.
CFlashwickHost* FlashwickHost();
