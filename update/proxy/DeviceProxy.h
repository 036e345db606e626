// The device proxy: finds the device, opens its normal-mode or update-mode
// channel, and identifies it, gets it ready for an update, uploads a firmware
// image with progress and reboots it, switching modes as the device restarts
// into its boot loader and back. Every public call that touches the device
// holds the proxy's mutex; the get-ready and upload threads call the caller's
// observers, which must not call back into the proxy synchronously.
#pragma once

#include <afx.h>

#include <atomic>
#include <memory>

#include "DeviceError.h"
#include "DevliftApi.h"
#include "FWGRFUObserver.h"
#include "FWUploalObserver.h"
#include "KernelHandle.h"

class CChannel;
class CDeviceControl;

class DEVLIFT_API CDeviceProxy {
public:
    // The normal-mode channel the caller chooses.
    enum CHANNEL_TYPE {
        CT_COM = 0,   // the virtual serial port
        CT_USB = 1,   // the USB printing class
        CT_NONE = 2,  // none chosen
    };

    CDeviceProxy();
    // Cancels a running get-ready thread, disconnects and frees everything. The
    // proxy must not be destroyed while an upload runs.
    virtual ~CDeviceProxy();
    CDeviceProxy(const CDeviceProxy&) = delete;
    CDeviceProxy& operator=(const CDeviceProxy&) = delete;

    // Both take effect at the next connection.
    void SetUseEmulator(bool use);
    void SetNOChannelType(CHANNEL_TYPE type);

    DeviceError ConnectToDevice();
    void DisconnectFromDevice();

    // Identifies the device, connecting first when needed and reconnecting once
    // when it does not answer. The values below are those of the last
    // identification (cleared when it failed).
    DeviceError CallWhoAreYou();
    const CString& GetDeviceType();
    const CString& GetFirmwareVersion();
    const CString& GetBootloaderVersion();
    DWORD GetULDeviceType();
    DWORD GetULBootloaderVersion();
    DWORD GetULMainFWVersion();
    WORD GetOpCode();

    // Starts the get-ready thread, which asks the device to get ready and then
    // waits for its update-mode channel; false while one still runs.
    bool CallGetReadyForUpdate(FWGRFUObserver* observer);
    // Stops the get-ready thread; false when it could not be stopped.
    bool CancelGetReadyForUpdate();

    // The image stays the caller's until the observer is told the upload finished.
    bool StartFWUpload(const BYTE* image, long length, FWUploalObserver* observer);
    bool UploadSucceded();
    bool CallReboot();

    // Re-checks the channels after the system announced a device change and
    // follows the device into the mode whose channel is open; false when nothing
    // changed, or within 500 ms of the last accepted call of any proxy.
    bool OnDeviceChange();

protected:
    DeviceError DoConnectToDevice();
    void DoDisconnectFromDevice();
    DeviceError OpenDrivers();
    DeviceError SetUpDeviceEmulator(bool use);
    DeviceError openNOChanel();
    DeviceError openFUChanel();
    CDeviceControl* GetCurDevControl();
    void InitDeviceInfo();
    void TakeDeviceOwnership(const char* who);
    void ReleaseDeviceOwnership(const char* who);
    static DWORD WINAPI GRFU_ThreadProc(LPVOID proxy);

    // Deletes both channels (closing them) and unbinds the controls.
    void DeleteChannels();
    void BindControls();
    // Waits for the get-ready thread to end after the cancel flag was set.
    bool StopGetReadyThread();

    CKernelHandle m_hGetReadyThread;
    std::atomic<bool> m_bCancel{false};
    FWGRFUObserver* m_pGetReadyObserver = nullptr;
    std::atomic<CHANNEL_TYPE> m_noChannelType{CT_NONE};
    CString m_strDeviceType;
    CString m_strFirmware;
    CString m_strBootloader;
    DWORD m_ulDeviceType = 0;
    DWORD m_ulBootloader = 0;
    DWORD m_ulFirmware = 0;
    WORD m_opCode = 0;
    std::unique_ptr<CChannel> m_pFUChannel;
    std::unique_ptr<CChannel> m_pNOChannel;
    std::unique_ptr<CDeviceControl> m_pFUControl;
    std::unique_ptr<CDeviceControl> m_pNOControl;
    std::atomic<bool> m_bNormalMode{true};
    bool m_bUseEmulator = false;
    CKernelHandle m_hMutex;
};
