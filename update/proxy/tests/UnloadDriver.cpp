// A module of a program that uses the proxy, loaded by name by the unload test:
// each call runs one firmware update on the in-process emulated devices, with the
// proxy's get-ready and upload threads, and ends with the proxy gone.
#include <vector>

#include "DeviceProxy.h"
#include "GetReadyRecorder.h"
#include "UploadRecorder.h"

extern "C" __attribute__((visibility("default"))) BOOL RunEmulatedUpdate() {
    CDeviceProxy proxy;
    proxy.SetUseEmulator(true);
    if (proxy.CallWhoAreYou() != DE_OK) return FALSE;
    CGetReadyRecorder ready;
    if (!proxy.CallGetReadyForUpdate(&ready)) return FALSE;
    ready.WaitAnswer();
    if (ready.Ok() != 1) return FALSE;
    const std::vector<BYTE> image(3000, 0x5A);
    CUploadRecorder upload;
    if (!proxy.StartFWUpload(image.data(), static_cast<long>(image.size()), &upload)) return FALSE;
    upload.WaitFinished();
    return proxy.UploadSucceded() && proxy.CallReboot();
}
