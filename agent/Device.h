// The agent's abstract device: one printer reached over USB, over the LAN, through
// the language monitor's shared record, or not at all (the default device). Its
// status thread polls it; what changed is reported to the printer's control.
#pragma once

#include <afx.h>

#include <memory>
#include <mutex>

#include "StatusRecord.h"

class CConsole;
class CDeviceControl;
class CPrinterInfo;

// A device's record, written by its status thread and read by the user-interface
// thread: every read and write moves one whole record under the lock.
class CLockedRecord {
public:
    CStatusRecord Get() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_record;
    }
    void Set(const CStatusRecord& record) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_record = record;
    }

private:
    mutable std::mutex m_lock;
    CStatusRecord m_record;
};

class CDevice {
public:
    class CExcept {};

    // With withConsole the port's console is opened; throws CExcept when it cannot be.
    CDevice(CDeviceControl* control, LPCSTR printer, LPCSTR port, LPCSTR link, BOOL withConsole);
    virtual ~CDevice();
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    virtual BOOL IsConnected();
    virtual void OnConnected(LPCSTR link);
    virtual void OnDisconnected();
    virtual BOOL GetErrorClass(DWORD* pClass) = 0;
    virtual DWORD GetStatus() = 0;
    virtual BOOL IsPrinting(BOOL* pAlt) = 0;
    virtual BYTE GetPrintingState() = 0;
    virtual BYTE GetWifiStatus() = 0;
    virtual BYTE GetPassProgress() = 0;
    virtual BYTE GetState() = 0;
    virtual WORD GetProductId() = 0;
    // Win32 error codes, 0 for success.
    virtual DWORD ReadStatus(CStatusRecord* out) = 0;
    virtual DWORD ReadInfo(BYTE* out78) = 0;
    virtual DWORD GetNumberOfLogs(WORD* count) = 0;
    virtual DWORD GetLogs(WORD index, BYTE* out8) = 0;
    virtual DWORD OnCancel() = 0;
    virtual DWORD OnResume() = 0;
    virtual void PollStatus() = 0;

    BOOL OpenConsole();
    void CloseConsole();
    BOOL IsTessaroModel();

    // The spooler's description and printer data of this device's printer.
    DWORD GetPrinterInfo(CPrinterInfo& out);
    DWORD GetPrinterData(HANDLE printer, LPCSTR name, CString& out);
    static BOOL CheckPrintersInstallation();

    // The status period of the USB and shared-record devices (250 ms). A test that
    // drives PollStatus itself sets INFINITE, so that the thread never polls.
    static DWORD s_dwStatusPeriod;

    const CString& GetPrinterName() const { return m_strPrinter; }
    const CString& GetPortName() const { return m_strPort; }
    const CString& GetLink() const { return m_strLink; }
    CDeviceControl* GetControl() const { return m_pControl; }

protected:
    // Tells the control what changed between two records read in a row: printing
    // beginning or ending, then (for a valid record that changed) an error
    // beginning or ending or another change.
    void ReportChange(const CStatusRecord& oldRecord, const CStatusRecord& newRecord);

    CDeviceControl* m_pControl;
    std::unique_ptr<CConsole> m_pConsole;
    CString m_strPort;
    CString m_strPrinter;
    CString m_strLink;
    BOOL m_bConnected;
};
