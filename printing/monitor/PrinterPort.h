// One port that a language monitor opened: its name, the port monitor's handle of
// it, and the job being printed on it. As an observer it turns the printer's error
// status into the spooler's printer status.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "PrintJob.h"
#include "StatusObserver.h"

// The spooler printer status for a printer's VqStatus, compared whole. FALSE for a
// value that leaves the spooler's status as it is.
BOOL GetSpoolerPrinterStatus(DWORD vqStatus, DWORD* pPrinterStatus);

class CPrinterPort : public CStatusObserver {
public:
    explicit CPrinterPort(LPCTSTR pszPortName);
    ~CPrinterPort() override;
    CPrinterPort(const CPrinterPort&) = delete;
    CPrinterPort& operator=(const CPrinterPort&) = delete;

    BOOL IsValid() const { return m_Tag == MONVALE_TAG; }
    LPCTSTR GetName() const { return m_Name.c_str(); }
    HANDLE GetHandle() const { return m_hPort; }
    void SetHandle(HANDLE hPort) { m_hPort = hPort; }

    // The port's job, made for the printer and dropped by Close.
    CPrintJob* CreateJob(LPCTSTR pszPrinterName);
    CPrintJob* GetJob() const { return m_pJob.get(); }
    BOOL Open();
    void Close();
    BOOL SetPrinterStatus(DWORD status);
    void Update(const DeviceStatusRecord& record) override;

private:
    DWORD m_Tag = MONVALE_TAG;
    std::basic_string<TCHAR> m_Name;
    HANDLE m_hPort = nullptr;
    std::unique_ptr<CPrintJob> m_pJob;
};

// A port handle that the language monitor may use: present and tagged as ours.
inline BOOL IsValidPort(const CPrinterPort* pPort) { return pPort != nullptr && pPort->IsValid(); }
