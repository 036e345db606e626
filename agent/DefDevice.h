// The device of a printer whose port is neither USB nor the maker's TCP/IP port:
// no status to read (its record stays all zero), but cancel and resume still reach
// the language monitor through the port's console.
#pragma once

#include "Device.h"

class CDefDevice : public CDevice {
public:
    // Throws CDevice::CExcept when the console cannot be opened.
    CDefDevice(CDeviceControl* control, LPCSTR printer, LPCSTR port, LPCSTR link);

    BOOL GetErrorClass(DWORD* pClass) override { return m_record.GetErrorClass(pClass); }
    DWORD GetStatus() override { return m_record.GetStatus(); }
    BOOL IsPrinting(BOOL* pAlt) override { return m_record.IsPrinting(pAlt); }
    BYTE GetPrintingState() override { return m_record.GetPrintingState(); }
    BYTE GetWifiStatus() override { return m_record.GetWifiStatus(); }
    BYTE GetPassProgress() override { return m_record.GetPassProgress(); }
    BYTE GetState() override { return m_record.GetState(); }
    WORD GetProductId() override { return m_record.GetProductId(); }
    DWORD ReadStatus(CStatusRecord*) override { return ERROR_SUCCESS; }
    DWORD ReadInfo(BYTE*) override { return ERROR_NOT_SUPPORTED; }
    DWORD GetNumberOfLogs(WORD*) override { return ERROR_NOT_SUPPORTED; }
    DWORD GetLogs(WORD, BYTE*) override { return ERROR_NOT_SUPPORTED; }
    DWORD OnCancel() override;
    DWORD OnResume() override;
    void PollStatus() override {}

private:
    CStatusRecord m_record;  // never written: nothing to lock
};

// Cancel or resume through a console: signalled only while a job runs on the
// port, so that no signal waits in the event for the next job. Shared by the
// devices that keep a console.
DWORD SignalConsole(CConsole* console, LPCSTR port, BOOL cancel, LPCSTR who);
