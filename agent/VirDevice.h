// A USB printer watched through the language monitor's shared record instead of
// its own requests: the status is whatever the monitor last published for the
// port, and cancel and resume go to the monitor's events through the console.
#pragma once

#include <memory>

#include "Device.h"

class CStatusThread;

class CVirDevice : public CDevice {
public:
    // Throws CDevice::CExcept when the console cannot be opened.
    CVirDevice(CDeviceControl* control, LPCSTR printer, LPCSTR port, LPCSTR link);
    ~CVirDevice() override;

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
    DWORD ReadInfo(BYTE*) override { return ERROR_NOT_SUPPORTED; }
    DWORD GetNumberOfLogs(WORD*) override { return ERROR_NOT_SUPPORTED; }
    DWORD GetLogs(WORD, BYTE*) override { return ERROR_NOT_SUPPORTED; }
    DWORD OnCancel() override;
    DWORD OnResume() override;
    void PollStatus() override;

    // Opens and maps the port's shared record, reads it and starts polling.
    DWORD Start(LPCSTR port, CStatusRecord* record);
    void Stop();
    CStatusRecord GetRecord() const { return m_record.Get(); }
    BOOL IsStarted() const { return m_pThread != nullptr; }

private:
    CString m_strMappingName;
    const volatile BYTE* m_pView = nullptr;
    HANDLE m_hMapping = nullptr;
    std::unique_ptr<CStatusThread> m_pThread;
    CLockedRecord m_record;
};
