// The exchanges with the device's boot loader (update mode): identification,
// reboot and the firmware upload, which runs on a thread of its own and reports
// to the caller's observer.
#pragma once

#include <atomic>

#include "DeviceControl.h"
#include "KernelHandle.h"

class CDeviceControlFU : public CDeviceControl {
public:
    CDeviceControlFU() = default;
    // Waits for a running upload to end: its thread uses this object.
    ~CDeviceControlFU() override;

    bool WhoAreYou(CString& deviceType, CString& firmware, CString& bootloader, DWORD& ulDeviceType,
                   DWORD& ulBootloader, DWORD& ulFirmware, WORD& opCode) override;
    // The boot loader is ready by definition.
    bool GetReadyForUpdate() override;
    // Sends the reboot request and closes the channel; no answer is awaited.
    bool Reboot() override;
    bool StartFWUpload(const BYTE* image, long length, FWUploalObserver* observer) override;
    bool UploadSucceeded() override;

    // The upload thread's entry; the control is its argument.
    static DWORD WINAPI FWUploadThreadProc(LPVOID control);

    // Consecutive failed reads of an acknowledgement, while the channel stays
    // open, after which the upload gives up (each read waits up to 5000 ms).
    static constexpr int kMaxFailedReads = 6;

private:
    // Sends the image and follows the device's acknowledgements; the upload's
    // outcome.
    bool Upload(CChannel* channel);
    void WaitForUploadThread();

    const BYTE* m_image = nullptr;
    long m_length = 0;
    FWUploalObserver* m_observer = nullptr;
    std::atomic<bool> m_uploadResult{false};
    // From the start of an upload to just before its finished call.
    std::atomic<bool> m_uploading{false};
    CKernelHandle m_thread;
};
