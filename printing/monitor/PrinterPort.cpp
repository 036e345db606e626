/*
 * Keeps a port's current job and passes the printer's condition on to the spooler. A record that
 * arrives in Update is looked up in a fixed table, and a match goes out through SetPrinterStatus
 * on the job's printer handle. CreateJob must come before Open, and without an open printer a
 * status is dropped with FALSE.
 */
#include "PrinterPort.h"

#include <tchar.h>

namespace {

struct StatusMapping {
    DWORD vqStatus;
    DWORD printerStatus;
};
// The printer's conditions that the spooler has a status for; the rest are left to
// the agent, which knows them all.
constexpr StatusMapping kSpoolerStatus[] = {
    {0, 0},
    {0x80000001, PRINTER_STATUS_PAPER_OUT},
    {0x80000002, PRINTER_STATUS_NO_TONER},
    {0x80000100, PRINTER_STATUS_NO_TONER},
    {0x80000004, PRINTER_STATUS_TONER_LOW},
    {0x80000008, PRINTER_STATUS_PAPER_JAM},
    {0x80000400, PRINTER_STATUS_DOOR_OPEN},
    {0x80000800, PRINTER_STATUS_OFFLINE},
    {0x20000002, PRINTER_STATUS_OUT_OF_MEMORY},
    {0x40000008, PRINTER_STATUS_USER_INTERVENTION},
    {0x40000010, PRINTER_STATUS_USER_INTERVENTION},
    {0x40000080, PRINTER_STATUS_USER_INTERVENTION},
    {0x40000100, PRINTER_STATUS_USER_INTERVENTION},
    {0x80000200, PRINTER_STATUS_USER_INTERVENTION},
};

}  // namespace

BOOL GetSpoolerPrinterStatus(DWORD vqStatus, DWORD* pPrinterStatus) {
    for (const StatusMapping& entry : kSpoolerStatus) {
        // Bits are not tested singly: 0x80000003, which joins the first two error values, matches
        // no entry and returns FALSE.
        if (entry.vqStatus == vqStatus) {
            if (pPrinterStatus != nullptr) *pPrinterStatus = entry.printerStatus;
            return TRUE;
        }
    }
    return FALSE;
}

CPrinterPort::CPrinterPort(LPCTSTR pszPortName)
    : m_Name(pszPortName != nullptr ? pszPortName : _T("")) {}

CPrinterPort::~CPrinterPort() { m_Tag = 0; }

CPrintJob* CPrinterPort::CreateJob(LPCTSTR pszPrinterName) {
    // An earlier job is destroyed here, which closes its printer; the returned pointer stays the
    // port's and ends with the next CreateJob or Close.
    m_pJob = std::make_unique<CPrintJob>(pszPrinterName);
    return m_pJob.get();
}

BOOL CPrinterPort::Open() { return m_pJob != nullptr && m_pJob->Open(); }

void CPrinterPort::Close() { m_pJob.reset(); }

BOOL CPrinterPort::SetPrinterStatus(DWORD status) {
    if (m_pJob == nullptr || m_pJob->GetPrinter() == nullptr) return FALSE;
    return SetPrinter(m_pJob->GetPrinter(), 0, reinterpret_cast<LPBYTE>(&status),
                      PRINTER_CONTROL_SET_STATUS);
}

void CPrinterPort::Update(const DeviceStatusRecord& record) {
    DWORD status = 0;
    if (GetSpoolerPrinterStatus(record.VqStatus, &status)) SetPrinterStatus(status);
}
