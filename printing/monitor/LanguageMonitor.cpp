/*
 * Stands between the spooler and the port monitor below: it passes the port calls on and adds the
 * printer's job language around the data. OpenPortEx must come first, since it creates the
 * CPortMonitor and CPrinterPort that the other calls need. StartDocPort then sets up the job's
 * objects and thread and sends the job header, WritePort holds data back until the printer reports
 * room, and EndDocPort ends the job and reports whether the printer confirmed it. The port is
 * shared under the m_hAccess mutex, and m_bBetweenPages, m_bHoldRest and m_Parser carry the
 * position in the job from one write to the next.
 */
#include "LanguageMonitor.h"

#include <tchar.h>

#include <algorithm>
#include <cstring>

#include "MonitorTrace.h"

namespace {

constexpr DWORD kEnumBufferSize = 2048;

// The lambda turns the function pointers, which differ in type, into the void pointers that %p
// expects.
void TraceMonitor2(const MONITOR2& m) {
    auto p = [](auto fn) { return reinterpret_cast<void*>(fn); };
    MonitorTrace(_T("-->pMonitor2->cbSize\t\t\t= %d\n"), m.cbSize);
    MonitorTrace(_T("-->pMonitor2->pfnEnumPorts\t\t= %p\n"), p(m.pfnEnumPorts));
    MonitorTrace(_T("-->pMonitor2->pfnOpenPort\t\t= %p\n"), p(m.pfnOpenPort));
    MonitorTrace(_T("-->pMonitor2->pfnOpenPortEx\t\t= %p\n"), p(m.pfnOpenPortEx));
    MonitorTrace(_T("-->pMonitor2->pfnStartDocPort\t\t= %p\n"), p(m.pfnStartDocPort));
    MonitorTrace(_T("-->pMonitor2->pfnWritePort\t\t= %p\n"), p(m.pfnWritePort));
    MonitorTrace(_T("-->pMonitor2->pfnReadPort\t\t= %p\n"), p(m.pfnReadPort));
    MonitorTrace(_T("-->pMonitor2->pfnEndDocPort\t\t= %p\n"), p(m.pfnEndDocPort));
    MonitorTrace(_T("-->pMonitor2->pfnClosePort\t\t= %p\n"), p(m.pfnClosePort));
    MonitorTrace(_T("-->pMonitor2->pfnAddPort\t\t= %p\n"), p(m.pfnAddPort));
    MonitorTrace(_T("-->pMonitor2->pfnAddPortEx\t\t= %p\n"), p(m.pfnAddPortEx));
    MonitorTrace(_T("-->pMonitor2->pfnConfigurePort\t\t= %p\n"), p(m.pfnConfigurePort));
    MonitorTrace(_T("-->pMonitor2->pfnDeletePort\t\t= %p\n"), p(m.pfnDeletePort));
    MonitorTrace(_T("-->pMonitor2->pfnGetPrinterDataFromPort\t= %p\n"),
                 p(m.pfnGetPrinterDataFromPort));
    MonitorTrace(_T("-->pMonitor2->pfnSetPortTimeOuts\t= %p\n"), p(m.pfnSetPortTimeOuts));
    MonitorTrace(_T("-->pMonitor2->pfnXcvOpenPort\t\t= %p\n"), p(m.pfnXcvOpenPort));
    MonitorTrace(_T("-->pMonitor2->pfnXcvDataPort\t\t= %p\n"), p(m.pfnXcvDataPort));
    MonitorTrace(_T("-->pMonitor2->pfnXcvClosePort\t\t= %p\n"), p(m.pfnXcvClosePort));
    MonitorTrace(_T("-->pMonitor2->pfnShutdown\t\t= %p\n"), p(m.pfnShutdown));
    MonitorTrace(_T("-->pMonitor2->pfnSendRecvBidiDataFromPort= %p\n"),
                 p(m.pfnSendRecvBidiDataFromPort));
}

// Serves the trace only: if the enumeration fails, for instance because the buffer is too small,
// the function just returns and opening the port goes on.
void TracePorts(CPortMonitor& portMonitor, HANDLE hMonitorPort) {
    MonitorTrace(_T("** Enumerates the ports **\n"));
    // Aligned for PORT_INFO_2, because the raw bytes are read as an array of that structure below.
    alignas(PORT_INFO_2) BYTE buffer[kEnumBufferSize];
    DWORD needed = 0;
    DWORD returned = 0;
    if (!portMonitor.EnumPorts(hMonitorPort, nullptr, 2, buffer, sizeof buffer, &needed,
                               &returned)) {
        return;
    }
    // The count comes from the monitor below: never walk past the buffer.
    returned = std::min<DWORD>(returned, sizeof buffer / sizeof(PORT_INFO_2));
    const auto* ports = reinterpret_cast<const PORT_INFO_2*>(buffer);
    for (DWORD i = 0; i < returned; ++i) {
        MonitorTrace(_T("->Port[%d] Name : %s:\n"), i, ports[i].pPortName);
        MonitorTrace(_T("->Port[%d] Monitor : %s:\n"), i, ports[i].pMonitorName);
        MonitorTrace(_T("->Port[%d] Monitor description : %s:\n"), i, ports[i].pDescription);
        static constexpr struct {
            DWORD bit;
            LPCTSTR name;
        } kTypes[] = {{PORT_TYPE_WRITE, _T("PORT_TYPE_WRITE")},
                      {PORT_TYPE_READ, _T("PORT_TYPE_READ")},
                      {PORT_TYPE_REDIRECTED, _T("PORT_TYPE_REDIRECTED")},
                      {PORT_TYPE_NET_ATTACHED, _T("PORT_TYPE_NET_ATTACHED")}};
        // fPortType is a set of bits, so one port can give several capability lines.
        for (const auto& type : kTypes) {
            if (ports[i].fPortType & type.bit)
                MonitorTrace(_T("->Port[%d] capability : %s\n"), i, type.name);
        }
    }
}

// Takes plain pointers so that both OpenPortEx overloads can share the test, although MONITOR2 and
// MONITOR are different structures.
bool HasNeededEntries(const void* open, const void* close, const void* start, const void* end,
                      const void* write, const void* read) {
    return open && close && start && end && write && read;
}

}  // namespace

// The mutex starts unowned, so the first GetAccess gets it without waiting.
CLanguageMonitor::CLanguageMonitor() { m_hAccess = CreateMutex(nullptr, FALSE, nullptr); }

CLanguageMonitor::~CLanguageMonitor() {
    // A spooler that closes without ending the job still gets its thread stopped.
    StopJobThread();
    if (m_hAccess != nullptr) CloseHandle(m_hAccess);
}

// Gives the port opened last, or nullptr when none is open. m_Ports keeps ownership, so the
// pointer is good only until ClosePort erases the port.
CPrinterPort* CLanguageMonitor::GetPort() const {
    return m_Ports.empty() ? nullptr : m_Ports.back().get();
}

// Waits without a time limit, so a path that leaves without ReleaseAccess would block the next
// thread for ever. A Windows mutex must be released by the thread that took it.
void CLanguageMonitor::GetAccess() {
    MonitorTrace(_T("-->CLanguageMonitor::GetAccess\n"));
    WaitForSingleObject(m_hAccess, INFINITE);
}

// Tracing and releasing may change the last error, so callers that need the error of their port
// call read it before they come here.
void CLanguageMonitor::ReleaseAccess() {
    MonitorTrace(_T("-->CLanguageMonitor::ReleaseAccess\n"));
    if (!ReleaseMutex(m_hAccess)) {
        MonitorTrace(_T("-->ReleaseMutex faile/GetLastError = %d\n"), GetLastError());
    }
}

// The path is relative to HKEY_LOCAL_MACHINE. A printer named Photo gives
// System\CurrentControlSet\Control\Print\Printers\Photo\PrinterDriverData.
std::basic_string<TCHAR> CLanguageMonitor::PrinterDataKey(LPCTSTR pszPrinterName) {
    return std::basic_string<TCHAR>(_T("System\\CurrentControlSet\\Control\\Print\\Printers\\")) +
           (pszPrinterName != nullptr ? pszPrinterName : _T("")) + _T("\\PrinterDriverData");
}

BOOL CLanguageMonitor::OpenPortEx(HANDLE /*hMonitor*/, HANDLE hMonitorPort, LPWSTR pPortName,
                                  LPWSTR pPrinterName, PHANDLE pHandle, LPMONITOR2 pMonitor2) {
    MonitorTrace(_T("CLanguageMonitor::OpenPortEx\n"));
    MonitorTrace(_T("-->pPortName = %s , pPrinterName = %s\n"), pPortName, pPrinterName);
    MonitorTrace(_T("-->Check the parameters\n"));
    // The printer name is not among the required parameters: a null one is stored as an empty name
    // below.
    if (pMonitor2 == nullptr || pPortName == nullptr || pHandle == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    m_PrinterName = pPrinterName != nullptr ? pPrinterName : _T("");
    TraceMonitor2(*pMonitor2);
    // Tested before any object is created, so a monitor without these entries leaves
    // m_pPortMonitor and m_Ports as they were.
    if (!HasNeededEntries(reinterpret_cast<void*>(pMonitor2->pfnOpenPort),
                          reinterpret_cast<void*>(pMonitor2->pfnClosePort),
                          reinterpret_cast<void*>(pMonitor2->pfnStartDocPort),
                          reinterpret_cast<void*>(pMonitor2->pfnEndDocPort),
                          reinterpret_cast<void*>(pMonitor2->pfnWritePort),
                          reinterpret_cast<void*>(pMonitor2->pfnReadPort))) {
        SetLastError(ERROR_INVALID_PRINT_MONITOR);
        return FALSE;
    }
    MonitorTrace(_T("-->Instanciates the PortMonitor\n"));
    m_pPortMonitor = std::make_unique<CPortMonitor>(*pMonitor2);
    MonitorTrace(_T("-->Instanciate and store the PrinterPort\n"));
    m_Ports.push_back(std::make_unique<CPrinterPort>(pPortName));
    CPrinterPort* pPort = m_Ports.back().get();

    MonitorTrace(_T("-->Call the PortMonitor's implementation of OpenPort\n"));
    HANDLE hPort = nullptr;
    BOOL result = m_pPortMonitor->OpenPort(hMonitorPort, pPortName, &hPort);
    // Kept at once, because the traces and the port enumeration that follow may overwrite it; it
    // is set again just before the return.
    DWORD error = GetLastError();
    MonitorTrace(_T("-->Set the hPort\n"));
    pPort->SetHandle(hPort);

    TracePorts(*m_pPortMonitor, hMonitorPort);

    MonitorTrace(_T("-->Give a value to the Handle\n"));
    *pHandle = pPort;
    // ClosePort undoes this with Detach before it destroys the port.
    Attach(pPort);
    MonitorTrace(_T("CLanguageMonitor::OpenPortEx returns %d\n"), result);
    SetLastError(error);
    return result;
}

// The variant for the older MONITOR structure, whose OpenPort takes no monitor handle. It follows
// the same steps as the other overload but traces neither the entry table nor the ports.
BOOL CLanguageMonitor::OpenPortEx(LPWSTR pPortName, LPWSTR pPrinterName, PHANDLE pHandle,
                                  LPMONITOR pMonitor) {
    MonitorTrace(_T("CLanguageMonitor::OpenPortEx\n"));
    MonitorTrace(_T("-->pPortName = %s , pPrinterName = %s\n"), pPortName, pPrinterName);
    MonitorTrace(_T("-->Check the parameters\n"));
    if (pMonitor == nullptr || pPortName == nullptr || pHandle == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    m_PrinterName = pPrinterName != nullptr ? pPrinterName : _T("");
    if (!HasNeededEntries(reinterpret_cast<void*>(pMonitor->pfnOpenPort),
                          reinterpret_cast<void*>(pMonitor->pfnClosePort),
                          reinterpret_cast<void*>(pMonitor->pfnStartDocPort),
                          reinterpret_cast<void*>(pMonitor->pfnEndDocPort),
                          reinterpret_cast<void*>(pMonitor->pfnWritePort),
                          reinterpret_cast<void*>(pMonitor->pfnReadPort))) {
        SetLastError(ERROR_INVALID_PRINT_MONITOR);
        return FALSE;
    }
    MonitorTrace(_T("-->Instanciate the PortMonitor\n"));
    m_pPortMonitor = std::make_unique<CPortMonitor>(*pMonitor);
    MonitorTrace(_T("-->Instanciate and store the PrinterPort\n"));
    m_Ports.push_back(std::make_unique<CPrinterPort>(pPortName));
    CPrinterPort* pPort = m_Ports.back().get();

    MonitorTrace(_T("-->Call the PortMonitor's implementation of OpenPort\n"));
    HANDLE hPort = nullptr;
    BOOL result = m_pPortMonitor->OpenPort(pPortName, &hPort);
    DWORD error = GetLastError();
    MonitorTrace(_T("-->Set the hPort\n"));
    pPort->SetHandle(hPort);
    MonitorTrace(_T("-->Give a value to the Handle\n"));
    *pHandle = pPort;
    Attach(pPort);
    MonitorTrace(_T("CLanguageMonitor::OpenPortEx returns %d\n"), result);
    SetLastError(error);
    return result;
}

// Builds the job up in a fixed order: printer access, job, thread, the port's own start, job
// header, hand-over. A failure from the thread onwards saves the error, takes everything down
// through CleanUpFailedStart and sets the error again, because the clean-up may change it.
BOOL CLanguageMonitor::StartDocPort(CPrinterPort* pPort, LPWSTR pPrinterName, DWORD JobId,
                                    DWORD Level, LPBYTE pDocInfo) {
    MonitorTrace(_T("CLanguageMonitor::StartDocPort\n"));
    MonitorTrace(_T("-->Check the parameters\n"));
    // The null test on the name has to stand before the look at its first character.
    if (!IsValidPort(pPort) || pDocInfo == nullptr || pPrinterName == nullptr ||
        pPrinterName[0] == 0 || m_pPortMonitor == nullptr) {
        MonitorTrace(
            _T("-->!!! Bad parameter : pPrinterPort = %p ; pDocInfo = %p ; ")
            _T("pszPrinterName = %s\n"),
            static_cast<void*>(pPort), static_cast<void*>(pDocInfo), pPrinterName);
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A job that was never ended leaves its thread and objects behind: end them first.
    if (m_pPrinterAccess != nullptr) CleanUpFailedStart(pPort);

    // Attached here and detached in EndDocPort or CleanUpFailedStart, in both cases before the
    // object is destroyed. A non-null m_pPrinterAccess also marks a job that has not been ended,
    // which is what StartDocPort and ClosePort test.
    m_pPrinterAccess = std::make_unique<CPrinterAccess>(pPort->GetName());
    Attach(m_pPrinterAccess.get());

    MonitorTrace(_T("-->Create the job\n"));
    MonitorTrace(_T("-->%s\n"), pPrinterName);
    CPrintJob* pJob = pPort->CreateJob(pPrinterName);
    MonitorTrace(_T("-->Set the Job ID\n"));
    pJob->SetJobId(JobId);
    MonitorTrace(_T("-->Open the Printer\n"));
    pPort->Open();

    // Cleared before the thread starts, so that a cancellation noted while the thread runs is not
    // wiped out.
    m_bCancelled = false;
    if (!StartJobThread(pPort)) {
        DWORD error = GetLastError();
        MonitorTrace(_T("The Command FAILED"));
        CleanUpFailedStart(pPort);
        SetLastError(error);
        return FALSE;
    }

    MonitorTrace(_T("-->Call the PortMonitor's implementation of StartDocPort\n"));
    GetAccess();
    // Made under the mutex so that it cannot mix with port traffic from another thread that uses
    // GetAccess.
    BOOL started =
        m_pPortMonitor->StartDocPort(pPort->GetHandle(), pPrinterName, JobId, Level, pDocInfo);
    DWORD error = GetLastError();
    ReleaseAccess();
    if (!started) {
        MonitorTrace(_T("The Command FAILED"));
        CleanUpFailedStart(pPort);
        SetLastError(error);
        return FALSE;
    }

    MonitorTrace(_T("-->Send the START_JOB command\n"));
    MonitorTrace(_T("-->START_JOB = %hs\n"), JOB_HEADER);
    GetAccess();
    // Goes out before any job data, because it is what switches the printer into the language the
    // data are written in.
    BOOL written = WriteRequest(pPort, JOB_HEADER);
    error = GetLastError();
    ReleaseAccess();
    if (!written) {
        MonitorTrace(_T("The START_JOB Command FAILED"));
        CleanUpFailedStart(pPort);
        SetLastError(error);
        return FALSE;
    }

    UpdatePrinterProperties(pPort, pPrinterName);

    // Signalled only after the port has started the document and the header has been written; the
    // failure paths above reach the same event through CleanUpFailedStart.
    SetEvent(m_hHandOver);
    // A job begins between pages, so its first write asks the printer for room.
    m_bBetweenPages = TRUE;
    m_bHoldRest = false;
    // A record left half walked by an earlier job would otherwise swallow the start of this one.
    m_Parser.Reset();
    MonitorTrace(_T("End of CLanguageMonitor::StartDocPort\n"));
    return TRUE;
}

// Takes down a job at whatever stage it stands, for a failed start as well as for a job that was
// never ended, so the event and the printer access may be missing. The event is set before the
// stop so that a thread waiting on it is woken.
void CLanguageMonitor::CleanUpFailedStart(CPrinterPort* pPort) {
    if (m_hHandOver != nullptr) SetEvent(m_hHandOver);
    StopJobThread();
    if (m_pPrinterAccess != nullptr) {
        Detach(m_pPrinterAccess.get());
        m_pPrinterAccess.reset();
    }
    pPort->Close();
}

// The flag is looked at first and settles the matter. Otherwise the job of the port opened last is
// asked whether it was deleted; with no port or no job the answer is no.
BOOL CLanguageMonitor::IsJobCancelled() {
    if (m_bCancelled) return TRUE;
    CPrinterPort* pPort = GetPort();
    CPrintJob* pJob = pPort != nullptr ? pPort->GetJob() : nullptr;
    return pJob != nullptr && pJob->IsDeleted();
}

// Returns FALSE only for bad parameters or a cancelled job. Otherwise it returns TRUE, even when
// the port failed: *pcbWritten then tells how much was taken and the last error tells why it was
// not more.
BOOL CLanguageMonitor::WritePort(CPrinterPort* pPort, LPBYTE pBuffer, DWORD cbBuf,
                                 LPDWORD pcbWritten) {
    MonitorTrace(_T("CLanguageMonitor::WritePort\n"));
    MonitorTrace(_T("-->Check the parameters\n"));
    if (!IsValidPort(pPort) || m_pPortMonitor == nullptr || (pBuffer == nullptr && cbBuf > 0)) {
        MonitorTrace(_T("!!! Bad parameters\n"));
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD dummy = 0;
    // Lets the code below store the count without testing the pointer each time.
    if (pcbWritten == nullptr) pcbWritten = &dummy;
    *pcbWritten = 0;
    // The printer was told to drop the job: the rest of it has nowhere to go.
    if (m_bCancelled) {
        SetLastError(ERROR_PRINT_CANCELLED);
        return FALSE;
    }

    // What goes to the port: the whole buffer, unless the printer's input buffer
    // cannot take it at all (below).
    DWORD cbToWrite = cbBuf;
    // The room is asked for only at a page boundary or for the rest of a cut write; other writes
    // within a page go straight to the port.
    if ((m_bBetweenPages || m_bHoldRest) && cbBuf > 0) {
        MonitorTrace(_T("-->ulSize = %d\n"), 0);
        DWORD accepted = 0;
        int polls = 0;
        // The printer is asked at once; only a printer that reported no room at all
        // is given a pause before it is asked again.
        bool noRoom = false;
        // The room of the hold's first answer, and whether every answer reported
        // that room and no error.
        DWORD firstRoom = 0;
        bool steady = true;
        // Asks until the reported room covers the whole write. With 8000 bytes offered and a
        // constant, error-free answer of 5000, the poll limit cuts the write to 5000; the
        // remaining 3000 come in a later call and fit at the first answer.
        while (m_bRun && accepted < cbBuf) {
            if (IsJobCancelled()) {
                SetLastError(ERROR_PRINT_CANCELLED);
                return FALSE;
            }
            // Stands before the plain give-up below, which has the same poll limit. The room must
            // be above zero, or the write would be cut to nothing.
            if (polls >= MAX_HOLD_POLLS && steady && accepted > 0) {
                // The printer reports no error and the same room all through the
                // hold: it is not emptying its input buffer, it has emptied it, and
                // the buffer is smaller than the write. Waiting for more room would
                // wait for ever: the printer is sent as much as it has room for, and
                // the spooler offers the rest, which is held in its turn.
                MonitorTrace(_T("-->Room for %d bytes only, the write is cut to it\n"), accepted);
                cbToWrite = accepted;
                break;
            }
            if (polls >= MAX_HOLD_POLLS) {
                // The printer answers but never has room: let the spooler offer the
                // data again, when the wait starts afresh.
                MonitorTrace(_T("-->No room, return TRUE and *pcbWritten = 0\n"));
                // Clears any error left by earlier calls, so that the zero count does not look
                // like a port failure.
                SetLastError(ERROR_SUCCESS);
                return TRUE;
            }
            ++polls;
            if (noRoom) {
                MonitorTrace(_T("-->Waiting 1000 ms\n"));
                Sleep(HOLD_PAUSE);
            }
            MonitorTrace(_T("-->GetStatus\n"));
            // Taken anew for each poll and not held during the pause, so other threads can reach
            // the port between two questions.
            GetAccess();
            BOOL ok = GetStatus(pPort, m_HoldRecord);
            DWORD error = GetLastError();
            ReleaseAccess();
            if (ok) {
                Notify(m_HoldRecord);
                accepted = m_HoldRecord.VqFlowControl;
                // Only an answer of zero brings the pause; a room that is merely too small is
                // asked about again at once.
                noRoom = accepted == 0;
                if (polls == 1) firstRoom = accepted;
                // Once false it stays false for this hold: answers of 4096, 4096 and 5000 show a
                // buffer that is still emptying, so the write is not cut and ends with a count of
                // zero if the room never suffices.
                if (accepted != firstRoom || m_HoldRecord.VqStatus != 0) steady = false;
                continue;
            }
            MonitorTrace(_T("-->Can't get status\n"));
            if (error == ERROR_SUCCESS) {
                // The printer answered with nothing that reads as its status: it can
                // no more be told about room than one that does not answer, and the
                // spooler must hear so instead of waiting for room as if asked to.
                MonitorTrace(_T("-->No status in the reply, return TRUE and *pcbWritten = 0\n"));
                error = ERROR_INVALID_DATA;
            }
            // Comes before SetLastError, because the notification may change the last error.
            PublishUnreachable(m_HoldRecord);
            SetLastError(error);
            return TRUE;
        }
    }

    MonitorTrace(_T("-->Call the PortMonitor's implementation of WritePort\n"));
    GetAccess();
    DWORD written = 0;
    BOOL ok = m_pPortMonitor->WritePort(pPort->GetHandle(), pBuffer, cbToWrite, &written);
    DWORD error = GetLastError();
    ReleaseAccess();
    // A monitor below that claims more than it was given took the buffer, no more.
    written = std::min(written, cbToWrite);
    if (ok) {
        MonitorTrace(_T("-->Command SUCCEED\n"));
        *pcbWritten = written;
        // Only the bytes the port took are walked. The others are offered again, and walking them
        // now would count them twice.
        m_Parser.ParseData(pBuffer, written, m_bBetweenPages);
        // The rest of a cut write usually lies inside a page, where m_bBetweenPages no longer asks
        // for room; this flag makes the next write ask all the same. A write that was not cut
        // clears it.
        m_bHoldRest = cbToWrite < cbBuf;
        return TRUE;
    }
    // Bytes that reached the printer before the write failed cannot be taken back:
    // offered again, they would reach it twice.
    *pcbWritten = written;
    if (written > 0) m_Parser.ParseData(pBuffer, written, m_bBetweenPages);
    // A time-out may only mean a busy printer, so it is passed to the caller without reporting the
    // printer as unreachable.
    if (error != ERROR_SUCCESS && error != ERROR_TIMEOUT) PublishUnreachable(m_HoldRecord);
    SetLastError(error);
    return TRUE;
}

// Changes the given record in place, so observers get its other fields as last filled in.
void CLanguageMonitor::PublishUnreachable(DeviceStatusRecord& record) {
    MakeUnreachable(record);
    Notify(record);
}

// Adds nothing to the read itself: the result, the count and the last error are those of the
// monitor below.
BOOL CLanguageMonitor::ReadPort(CPrinterPort* pPort, LPBYTE pBuffer, DWORD cbBuffer,
                                LPDWORD pcbRead) {
    MonitorTrace(_T("CLanguageMonitor::ReadPort\n"));
    MonitorTrace(_T("-->Check the parameters\n"));
    if (!IsValidPort(pPort) || m_pPortMonitor == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MonitorTrace(_T("-->Call the PortMonitor' implementation of ReadPort\n"));
    return m_pPortMonitor->ReadPort(pPort->GetHandle(), pBuffer, cbBuffer, pcbRead);
}

// Ends the job in order: stop the thread, close the document on the port, report the last page,
// release the printer. The clean-up runs to its end even when the printer did not confirm the job,
// and only then is the failure returned.
BOOL CLanguageMonitor::EndDocPort(CPrinterPort* pPort) {
    MonitorTrace(_T("CLanguageMonitor::EndDocPort\n"));
    MonitorTrace(_T("-->Check the parameters\n"));
    if (!IsValidPort(pPort) || m_pPortMonitor == nullptr) {
        MonitorTrace(_T("-->Bad parameters\n"));
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Data that end inside a page or a record leave the printer waiting for the rest
    // of that page, and reporting that it prints, for as long as the job lasts: it
    // becomes ready only once it hears that the job is over. It is told so first,
    // and the wait for it to be ready follows.
    const bool bEndsInsidePage = !m_bBetweenPages || m_Parser.InsideRecord();
    if (bEndsInsidePage) {
        MonitorTrace(_T("-->The data end inside a page: END_JOB before the wait\n"));
        SendJobEnd(pPort);
    }
    MonitorTrace(_T("-->Wait for the thread to terminate\n"));
    StopJobThread();

    MonitorTrace(_T("-->Find the job\n"));
    // The counterpart of the early send above, so the command goes out once per call. For complete
    // data it waits until the thread has been stopped.
    if (!bEndsInsidePage) SendJobEnd(pPort);

    MonitorTrace(_T("-->Call the PortMonitor's implementation of EndDocPort\n"));
    m_pPortMonitor->EndDocPort(pPort->GetHandle());

    // A printer that stopped answering before it reported the job done has not
    // ejected its last page as far as anyone knows: the spooler must not count the
    // job printed.
    const DWORD unconfirmed = m_EndError;
    if (unconfirmed == ERROR_SUCCESS) {
        MonitorTrace(_T("-->Send last page ejected\n"));
        // The job is reached through the port, so this is done before the port is closed below. A
        // port without a job is passed over.
        if (CPrintJob* pJob = pPort->GetJob()) pJob->SetLastPageEjected();
    } else {
        MonitorTrace(_T("-->The printer did not confirm the end of the job\n"));
    }
    MonitorTrace(_T("-->Close the printer\n"));
    pPort->Close();

    if (m_pPrinterAccess != nullptr) {
        Detach(m_pPrinterAccess.get());
        m_pPrinterAccess.reset();
    }
    // The error is set last, since closing and detaching may have changed it.
    if (unconfirmed != ERROR_SUCCESS) {
        SetLastError(unconfirmed);
        return FALSE;
    }
    return TRUE;
}

// JOB_END first leaves the language that JOB_HEADER entered, then sends the end-of-job line and
// leaves the job language again. The result of the write is not passed on, so a failure here does
// not stop the caller's clean-up.
void CLanguageMonitor::SendJobEnd(CPrinterPort* pPort) {
    MonitorTrace(_T("-->Send the END_JOB command\n"));
    MonitorTrace(_T("-->END_JOB = %hs\n"), JOB_END);
    GetAccess();
    WriteRequest(pPort, JOB_END);
    ReleaseAccess();
}

// The order matters: a job still open is taken down while the port and the monitor below exist,
// then the port is closed and detached, and only then destroyed. The caller's pPort is invalid
// once this returns TRUE.
BOOL CLanguageMonitor::ClosePort(CPrinterPort* pPort) {
    MonitorTrace(_T("CLanguageMonitor::ClosePort\n"));
    MonitorTrace(_T("-->Check the parameters\n"));
    if (!IsValidPort(pPort)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A job the spooler never ended must not outlive its port.
    if (m_pPrinterAccess != nullptr) CleanUpFailedStart(pPort);
    if (m_pPortMonitor != nullptr) {
        MonitorTrace(_T("-->Call the PortMonitor's implementation of ClosePort\n"));
        m_pPortMonitor->ClosePort(pPort->GetHandle());
    }
    // Must come before the erase, which destroys the object that was attached.
    Detach(pPort);
    auto found = std::find_if(m_Ports.begin(), m_Ports.end(),
                              [pPort](const auto& p) { return p.get() == pPort; });
    MonitorTrace(_T("-->Release the PrinterPort\n"));
    if (found != m_Ports.end()) m_Ports.erase(found);
    MonitorTrace(_T("-->Release the PortMonitor\n"));
    // From here until the next OpenPortEx the document, read and write calls find no port monitor
    // and answer ERROR_INVALID_PARAMETER.
    m_pPortMonitor.reset();
    return TRUE;
}

// Answers from the registry without asking the printer, under the name stored by the latest
// OpenPortEx. Only FirmwareVersion and SerialNumber are served; any other value name is refused as
// a bad parameter.
BOOL CLanguageMonitor::GetPrinterDataFromPort(CPrinterPort* pPort, DWORD /*ControlID*/,
                                              LPWSTR pValueName, LPWSTR /*lpInBuffer*/,
                                              DWORD /*cbInBuffer*/, LPWSTR lpOutBuffer,
                                              DWORD cbOutBuffer, LPDWORD lpcbReturned) {
    MonitorTrace(_T("CLanguageMonitor::GetPrinterDataFromPort\n"));
    MonitorTrace(_T("-->Value Name = %s\n"), pValueName);
    MonitorTrace(_T("-->Check the parameters\n"));
    if (!IsValidPort(pPort) || pValueName == nullptr ||
        (_tcscmp(pValueName, _T("FirmwareVersion")) != 0 &&
         _tcscmp(pValueName, _T("SerialNumber")) != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HKEY hKey = nullptr;
    LSTATUS status = RegOpenKeyEx(HKEY_LOCAL_MACHINE, PrinterDataKey(m_PrinterName.c_str()).c_str(),
                                  0, KEY_READ, &hKey);
    if (status != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(status));
        return FALSE;
    }
    DWORD size = 0;
    // Without a data buffer this query brings only the value's size in bytes.
    status = RegQueryValueEx(hKey, pValueName, nullptr, nullptr, nullptr, &size);
    // A 16-byte value offered a 10-byte buffer, or none, ends here: the caller gets FALSE,
    // ERROR_MORE_DATA and 16 as the size to provide.
    if (status == ERROR_SUCCESS && (lpOutBuffer == nullptr || size > cbOutBuffer)) {
        status = ERROR_MORE_DATA;
    } else if (status == ERROR_SUCCESS) {
        // The full capacity is passed, not the size just found, because the value may have changed
        // between the two queries. If it has outgrown the buffer, the registry call itself returns
        // ERROR_MORE_DATA.
        size = cbOutBuffer;
        status = RegQueryValueEx(hKey, pValueName, nullptr, nullptr,
                                 reinterpret_cast<LPBYTE>(lpOutBuffer), &size);
    }
    RegCloseKey(hKey);
    // Stored before the status is judged, so that the caller learns the needed size when the
    // buffer was too small.
    if (lpcbReturned != nullptr) *lpcbReturned = size;
    if (status == ERROR_MORE_DATA) MonitorTrace(_T("-->Error: ERROR_MORE_DATA\n"));
    if (status != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(status));
        return FALSE;
    }
    // The value is 8-bit text of the printer's; trace no more of it than was read.
    MonitorTrace(_T("-->Value returned = %.*hs\n"), static_cast<int>(size),
                 reinterpret_cast<LPCSTR>(lpOutBuffer));
    return TRUE;
}
