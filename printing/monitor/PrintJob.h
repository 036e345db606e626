// The spooler's job that a port is printing, reached through its printer.
#pragma once

#include <windows.h>

#include <string>

constexpr DWORD MONVALE_TAG = 0x4F4A;

class CPrintJob {
public:
    explicit CPrintJob(LPCTSTR pszPrinterName);
    virtual ~CPrintJob();
    CPrintJob(const CPrintJob&) = delete;
    CPrintJob& operator=(const CPrintJob&) = delete;

    BOOL IsValid() const { return m_Tag == MONVALE_TAG; }
    // Opens the job's printer with full access; the job goes on without it on failure.
    BOOL Open();
    void ClosePrinter();
    BOOL SetLastPageEjected();
    BOOL Delete();
    // The job is being or has been deleted; FALSE when the spooler cannot say.
    BOOL IsDeleted();

    LPCTSTR GetPrinterName() const { return m_PrinterName.c_str(); }
    HANDLE GetPrinter() const { return m_hPrinter; }
    DWORD GetJobId() const { return m_JobId; }
    void SetJobId(DWORD jobId) { m_JobId = jobId; }

private:
    DWORD m_Tag = MONVALE_TAG;
    // Our own copy: the spooler's text need not outlive the call that gave it.
    std::basic_string<TCHAR> m_PrinterName;
    HANDLE m_hPrinter = nullptr;
    DWORD m_JobId = 0;
};
