// A printer on USB: its status, information record and logs are asked for with
// vendor requests on its printing interface, and cancel and resume go to the
// language monitor while it prints on the port, else to the printer itself.
#pragma once

#include <memory>

#include "Device.h"

class CStatusThread;

class CUsbDevice : public CDevice {
public:
    // Holds the port's status mutex, when it exists, for the length of one request:
    // while the language monitor prints on the port the agent does not talk to the
    // printer.
    class CClocker {
    public:
        explicit CClocker(LPCSTR port);
        ~CClocker();
        CClocker(const CClocker&) = delete;
        CClocker& operator=(const CClocker&) = delete;
        BOOL IsLocked() const { return m_hMutex != nullptr; }

    private:
        HANDLE m_hMutex = nullptr;
    };

    CUsbDevice(CDeviceControl* control, LPCSTR printer, LPCSTR port, LPCSTR link);
    ~CUsbDevice() override;

    void OnConnected(LPCSTR link) override;
    void OnDisconnected() override;
    BOOL GetErrorClass(DWORD* pClass) override { return m_record.Get().GetErrorClass(pClass); }
    DWORD GetStatus() override { return m_record.Get().GetStatus(); }
    BOOL IsPrinting(BOOL* pAlt) override { return m_record.Get().IsPrinting(pAlt); }
    BYTE GetPrintingState() override { return m_record.Get().GetPrintingState(); }
    BYTE GetWifiStatus() override { return m_record.Get().GetWifiStatus(); }
    BYTE GetPassProgress() override { return m_record.Get().GetPassProgress(); }
    BYTE GetState() override { return m_record.Get().GetState(); }
    WORD GetProductId() override { return m_record.Get().GetProductId(); }
    DWORD ReadStatus(CStatusRecord* out) override;
    DWORD ReadInfo(BYTE* out78) override;
    DWORD GetNumberOfLogs(WORD* count) override;
    DWORD GetLogs(WORD index, BYTE* out8) override;
    DWORD OnCancel() override;
    DWORD OnResume() override;
    void PollStatus() override;

    // Opens the interface, reads a first record into *record and starts polling.
    DWORD Start(CStatusRecord* record);
    void Stop();
    CStatusRecord GetRecord() const { return m_record.Get(); }
    BOOL IsStarted() const { return m_pThread != nullptr; }

private:
    // One get request under the port's lock; the answer is copied out only when
    // the request succeeded.
    DWORD Get(LPCSTR operation, BYTE code, WORD value, void* answer, DWORD size);
    DWORD CancelOrResume(BOOL cancel);

    std::unique_ptr<CStatusThread> m_pThread;
    HANDLE m_hDevice = INVALID_HANDLE_VALUE;
    CLockedRecord m_record;
};
