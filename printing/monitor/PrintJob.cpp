/*
 * Carries out spooler operations on one job through a printer handle. Open obtains the handle, and
 * the deletion query and the two job controls combine it with the job id, so SetJobId has to come
 * before them. Without a handle these three return FALSE and call nothing, which lets a job whose
 * printer could not be opened go on. The destructor closes whatever handle is left.
 */
#include "PrintJob.h"

#include <tchar.h>

#include "MonitorTrace.h"

CPrintJob::CPrintJob(LPCTSTR pszPrinterName)
    : m_PrinterName(pszPrinterName != nullptr ? pszPrinterName : _T("")) {}

CPrintJob::~CPrintJob() {
    ClosePrinter();
    m_Tag = 0;
}

BOOL CPrintJob::Open() {
    PRINTER_DEFAULTS defaults = {};
    defaults.DesiredAccess = PRINTER_ALL_ACCESS;
    if (!OpenPrinter(const_cast<LPTSTR>(m_PrinterName.c_str()), &m_hPrinter, &defaults)) {
        // Null is what the other methods test, so a failed open must leave exactly that.
        m_hPrinter = nullptr;
        MonitorTrace(_T("CPrinterPort::Open() : OpenPrinter(%s) failed. GetLastError() = %d\n"),
                     m_PrinterName.c_str(), GetLastError());
        return FALSE;
    }
    MonitorTrace(_T("CPrinterPort::Open() : OpenPrinter(%s) SUCCEEDED\n"), m_PrinterName.c_str());
    return TRUE;
}

void CPrintJob::ClosePrinter() {
    if (m_hPrinter == nullptr) return;
    ::ClosePrinter(m_hPrinter);
    m_hPrinter = nullptr;
}

BOOL CPrintJob::SetLastPageEjected() {
    if (m_hPrinter == nullptr) return FALSE;
    return SetJob(m_hPrinter, m_JobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
}

BOOL CPrintJob::Delete() {
    if (m_hPrinter == nullptr) return FALSE;
    return SetJob(m_hPrinter, m_JobId, 0, nullptr, JOB_CONTROL_DELETE);
}

BOOL CPrintJob::IsDeleted() {
    if (m_hPrinter == nullptr) return FALSE;
    // Level 1 with its texts fits easily; a job whose texts do not is not ours to judge.
    alignas(JOB_INFO_1) BYTE buffer[1024];
    DWORD needed = 0;
    if (!GetJob(m_hPrinter, m_JobId, 1, buffer, sizeof buffer, &needed)) return FALSE;
    DWORD status = reinterpret_cast<const JOB_INFO_1*>(buffer)->Status;
    return (status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) != 0;
}
