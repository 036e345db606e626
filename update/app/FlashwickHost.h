// What the updater's dialogs ask of the program that shows them: the device proxy
// and the firmware-file loader it owns, the update sequence and the connection-error
// box. The program's application object answers all four.
#pragma once

#include <afx.h>

#include "DeviceError.h"

class CDeviceProxy;
class CFWFileLoader;

class CFlashwickHost {
public:
    virtual CDeviceProxy* GetDeviceProxy() const = 0;
    virtual CFWFileLoader* GetFWFileLoader() const = 0;
    virtual void UploadFirmware(LPCTSTR file) = 0;
    virtual void ShowConnectError(DeviceError error) = 0;

protected:
    ~CFlashwickHost() = default;
};

// The running program's application object as the dialogs' host; null when it is
// none.
CFlashwickHost* FlashwickHost();
