// The language monitor's status channel: the job thread, and the job-language
// exchanges with the printer through the port that carries the job.
#include <tchar.h>

#include <cstring>

#include "LanguageMonitor.h"
#include "MonitorTrace.h"
#include "SharedNames.h"

namespace {

// The local time is read anew on every call, so each request carries the moment it was built.
std::string RequestNow(TJobRequest request) {
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    return BuildJobRequest(request, now);
}

// The precisions in the text formats, such as %.16hs, bound the read: a field filled to its last
// byte has no NUL to stop at.
void TraceRecord(const DeviceStatusRecord& r) {
    MonitorTrace(_T("VqStatus.VqVeskId\t\t= %.4hs\n"), r.VqVeskId);
    MonitorTrace(_T("VqStatus.VqVendorId\t\t= 0x%04x\n"), r.VqVendorId);
    MonitorTrace(_T("VqStatus.VqProductId\t\t= 0x%04x\n"), r.VqProductId);
    MonitorTrace(_T("VqStatus.VqSerial\t\t= %.16hs\n"), r.VqSerial);
    MonitorTrace(_T("VqStatus.VqFirmwareVersion\t= %.8hs\n"), r.VqFirmwareVersion);
    MonitorTrace(_T("VqStatus.VqState\t\t= %d\n"), r.VqState);
    MonitorTrace(_T("VqStatus.VqWifiStatus\t\t= %d\n"), r.VqWifiStatus);
    MonitorTrace(_T("VqStatus.VqPrintingState\t= %d\n"), r.VqPrintingState);
    MonitorTrace(_T("VqStatus.VqPrintingPassProgress\t= %d\n"), r.VqPrintingPassProgress);
    MonitorTrace(_T("VqStatus.VqStatus\t\t= 0x%08x\n"), r.VqStatus);
    MonitorTrace(_T("VqStatus.VqFlowControl\t\t= %u\n"), r.VqFlowControl);
}

// The record's text field as the printer data keeps it: at most its size, up to a
// NUL, and a NUL added.
std::string FieldText(const CHAR* field, size_t size) {
    // The size is tested before the byte, so a field without a NUL is never read past its end.
    size_t n = 0;
    while (n < size && field[n] != 0) ++n;
    return std::string(field, n);
}

}  // namespace

// Sets the shared state before the thread exists, then waits for its first signal. TRUE means only
// that the thread was started: it may have failed to get the status mutex and still runs the job.
BOOL CLanguageMonitor::StartJobThread(CPrinterPort* pPort) {
    m_bRun = true;
    m_PollInterval = JOB_POLL_INTERVAL;
    m_EndError = ERROR_SUCCESS;
    // All three events are auto-reset, so one wait uses a signal up. The stop request therefore
    // hurries a single poll, and later ones follow at the stop interval.
    m_hThreadReady = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_hHandOver = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_hStopRequest = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // The thread deletes this argument when it ends; if no thread is created, the failure branch
    // below does.
    auto* pArgument = new ThreadArgument{this, pPort};
    if (m_hThreadReady != nullptr && m_hHandOver != nullptr && m_hStopRequest != nullptr) {
        m_hThread = CreateThread(nullptr, 0, ThreadProc, pArgument, 0, &m_ThreadId);
    }
    if (m_hThread == nullptr) {
        // Read before the cleanup, whose own calls could replace the error.
        DWORD error = GetLastError();
        delete pArgument;
        m_bRun = false;
        StopJobThread();
        SetLastError(error != ERROR_SUCCESS ? error : ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // Until the thread owns the status mutex, or has ended without it.
    HANDLE waits[2] = {m_hThreadReady, m_hThread};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    return TRUE;
}

// Ends the job thread and frees its handles; it also serves a start that failed halfway, hence the
// null tests. The thread waits for m_hHandOver without a limit before it looks at the stop
// request, so that event must be signalled first or the wait here does not return.
void CLanguageMonitor::StopJobThread() {
    // The flag and the shorter interval are set before the event, so that the poll it wakes
    // already finds them.
    m_bRun = false;
    m_PollInterval = STOP_POLL_INTERVAL;
    if (m_hThread != nullptr) {
        SetEvent(m_hStopRequest);
        // The handles below are closed only after the thread has ended, because it waits on them.
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    if (m_hThreadReady != nullptr) CloseHandle(m_hThreadReady);
    if (m_hHandOver != nullptr) CloseHandle(m_hHandOver);
    if (m_hStopRequest != nullptr) CloseHandle(m_hStopRequest);
    m_hThreadReady = nullptr;
    m_hHandOver = nullptr;
    m_hStopRequest = nullptr;
}

DWORD WINAPI CLanguageMonitor::ThreadProc(LPVOID pArgument) {
    auto* pThreadArgument = static_cast<ThreadArgument*>(pArgument);
    pThreadArgument->pMonitor->RunJobThread(pThreadArgument->pPort);
    delete pThreadArgument;
    return 0;
}

// The job thread's whole life: take the status mutex, wait for the hand-over, then serve resume,
// cancel and stop requests and poll the printer in between. The loop ends on a cancel, on a
// deleted job, or, once a stop was asked for, on a ready printer, a failed poll or too many polls.
void CLanguageMonitor::RunJobThread(CPrinterPort* pPort) {
    CPrinterAccess* pAccess = m_pPrinterAccess.get();
    // A mutex belongs to the thread that waited for it, so both the acquire and the release have
    // to happen on this thread.
    BOOL bOwned = pAccess != nullptr && pAccess->Acquire();
    // Signalled even without the mutex, since StartJobThread is waiting for this thread to get
    // past the attempt.
    SetEvent(m_hThreadReady);
    MonitorTrace(_T("Wait for the StartDocPort to be finished"));
    WaitForSingleObject(m_hHandOver, INFINITE);

    MonitorTrace(_T("Starting CLanguageMonitor::ThreadProc"));
    TCHAR szName[SHARED_NAME_SIZE] = {};
    FormatMonitorName(SharedResumeEvent, pPort->GetName(), szName, SHARED_NAME_SIZE);
    MonitorTrace(_T("Event name : %s"), szName);
    HANDLE hResume = CreatePortEvent(SharedResumeEvent, pPort->GetName());
    FormatMonitorName(SharedCancelEvent, pPort->GetName(), szName, SHARED_NAME_SIZE);
    MonitorTrace(_T("Event name : %s"), szName);
    HANDLE hCancel = CreatePortEvent(SharedCancelEvent, pPort->GetName());
    // The stop request last: the agent's requests come first when both are set.
    HANDLE events[3] = {hResume, hCancel, m_hStopRequest};
    // One missing event is enough to give up both, because a null handle would make the joint wait
    // fail each time.
    const bool bEvents = hResume != nullptr && hCancel != nullptr;

    // A request left from before this job is not for it.
    if (bEvents) WaitForMultipleObjects(2, events, FALSE, 0);

    int finalPolls = 0;
    for (;;) {
        DWORD interval = m_PollInterval;
        DWORD result = WAIT_TIMEOUT;
        if (bEvents) {
            result = WaitForMultipleObjects(3, events, FALSE, interval);
        } else {
            // Without the agent's events only the polls remain.
            result = WaitForSingleObject(m_hStopRequest, interval);
            // A single wait reports its only object as index 0, which below would mean resume;
            // moving it to 2 gives it the stop request's meaning.
            if (result == WAIT_OBJECT_0) result = WAIT_OBJECT_0 + 2;
        }
        // The request to stop brings the next poll forward; it is the poll of a
        // time-out in every other way.
        if (result == WAIT_OBJECT_0 + 2) result = WAIT_TIMEOUT;
        if (result == WAIT_OBJECT_0) {
            MonitorTrace(_T("CLanguageMonitor::ThreadProc ==> RESUME_EVENT"));
            GetAccess();
            ResumeJob(pPort);
            ReleaseAccess();
            // A stop request that was set at the same time is not lost: the wait resets only the
            // event it reports, so the next round finds it.
            continue;
        }
        if (result == WAIT_OBJECT_0 + 1) {
            MonitorTrace(_T("CLanguageMonitor::ThreadProc ==> CANCEL_EVENT"));
            GetAccess();
            CancelJob(pPort);
            ReleaseAccess();
            m_bCancelled = true;
            // The printer was told by CancelJob; this removes the job from the spooler as well.
            if (CPrintJob* pJob = pPort->GetJob()) pJob->Delete();
            break;
        }
        if (result != WAIT_TIMEOUT) {
            Sleep(interval);  // a failing wait must not turn into a busy loop
            continue;
        }
        MonitorTrace(_T("CLanguageMonitor::ThreadProc ==> WAIT_TIMEOUT"));
        GetAccess();
        CPrintJob* pJob = pPort->GetJob();
        if (pJob != nullptr && pJob->IsDeleted()) {
            MonitorTrace(_T("CLanguageMonitor::ThreadProc ==> Job is canceled"));
            // Only written, unlike CancelJob, which also waits for the printer's reply.
            WriteRequest(pPort, RequestNow(JobRequestCancel));
            ReleaseAccess();
            m_bCancelled = true;
            break;
        }
        BOOL ok = GetStatus(pPort, m_ThreadRecord);
        // Saved at once, because ReleaseAccess may change the last error before it is used.
        const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
        // Read once, so that all the tests below judge this poll by the same value even if
        // StopJobThread clears the flag in the meantime.
        const bool bRun = m_bRun;
        if (ok) Notify(m_ThreadRecord);
        ReleaseAccess();
        // A ready printer is no reason to leave while the job is still running; it counts only
        // after the stop request.
        if (ok && m_ThreadRecord.VqState == VQ_READY && !bRun) {
            MonitorTrace(_T("VqStatus.VqState == VQ_READY\n"));
            break;
        }
        // While the job runs, a failed poll is simply followed by the next one.
        if (!ok && !bRun) {
            // The printer fell silent, or answered what cannot be read, before it
            // reported the job done: whether it printed the job is not known.
            m_EndError = error != ERROR_SUCCESS ? error : ERROR_INVALID_DATA;
            break;
        }
        // A printer that keeps answering without ever becoming ready must not keep the
        // end of the job waiting for ever.
        if (!bRun && ++finalPolls >= MAX_FINAL_POLLS) {
            MonitorTrace(_T("-->The printer did not become ready\n"));
            break;
        }
    }

    // Clears the status that Update may have left in the spooler. It needs the job's printer
    // handle, so the port's job has to stay open until this thread has ended.
    pPort->SetPrinterStatus(0);
    // Only the owner can release the mutex, so a failed acquire skips this.
    if (bOwned) pAccess->Release();
    MonitorTrace(_T("Stopping CLanguageMonitor::ThreadProc"));
    if (hResume != nullptr) CloseHandle(hResume);
    if (hCancel != nullptr) CloseHandle(hCancel);
}

// Loops until the port has taken every byte. On failure the last error is always set to something
// other than success, which callers rely on to report the cause.
BOOL CLanguageMonitor::WriteRequest(CPrinterPort* pPort, const std::string& request) {
    if (m_pPortMonitor == nullptr) {
        SetLastError(ERROR_PORT_UNREACHABLE);
        return FALSE;
    }
    // A request is sent whole: half a request would leave the printer waiting for
    // the rest inside the job's data.
    auto* pData = reinterpret_cast<LPBYTE>(const_cast<char*>(request.data()));
    DWORD left = static_cast<DWORD>(request.size());
    while (left > 0) {
        DWORD written = 0;
        if (!m_pPortMonitor->WritePort(pPort->GetHandle(), pData, left, &written)) {
            if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_GEN_FAILURE);
            return FALSE;
        }
        // A successful write of nothing would repeat without end, so it is treated as a time-out.
        if (written == 0) {
            SetLastError(ERROR_TIMEOUT);
            return FALSE;
        }
        // Guards the unsigned count: with 10 bytes left and 12 reported, left would wrap to a huge
        // number instead of reaching 0.
        written = written < left ? written : left;
        pData += written;
        left -= written;
    }
    return TRUE;
}

// Collects bytes over several reads until they hold a complete frame. The caller must have checked
// the port monitor and the port. The limit bounds the number of attempts, not the time spent: a
// limit of three READ_STEPs allows three reads.
BOOL CLanguageMonitor::ReadReply(CPrinterPort* pPort, CReplyBuffer& reply, DWORD limit,
                                 LPCTSTR pszTrace) {
    reply.Clear();
    int attempt = 0;
    for (DWORD counter = 0; counter < limit;) {
        MonitorTrace(_T("-->Boucle n\260 %d\n"), ++attempt);
        // A reply that fills the buffer without its frame is not one.
        if (reply.FreeSize() == 0) return FALSE;
        DWORD read = 0;
        BOOL ok = m_pPortMonitor->ReadPort(pPort->GetHandle(), reply.FreeSpace(), reply.FreeSize(),
                                           &read);
        counter += READ_STEP;
        if (!ok) {
            // The pause grows with the counter: one READ_STEP after a failed first read, two after
            // a failed second. A read that succeeds adds no pause, even if it brought nothing.
            Sleep(counter);
            continue;
        }
        reply.Commit(read);
        MonitorTrace(pszTrace, reply.Text());
        if (FindReplyFrame(reply.Data(), reply.Held()).found >= 2) return TRUE;
    }
    return FALSE;
}

// One full exchange: write the request, read the reply, decode it into the record. The last error
// tells failures apart: the write's own error, ERROR_TIMEOUT for no complete reply, and
// ERROR_SUCCESS for a reply that did not decode, which RunJobThread turns into ERROR_INVALID_DATA.
BOOL CLanguageMonitor::GetStatus(CPrinterPort* pPort, DeviceStatusRecord& record) {
    MonitorTrace(_T("-->Get the printer status\n"));
    if (m_pPortMonitor == nullptr || !IsValidPort(pPort)) {
        MonitorTrace(_T("-->No Port monitor\n"));
        SetLastError(ERROR_PORT_UNREACHABLE);
        return FALSE;
    }
    MonitorTrace(_T("-->Send the MONITOR_STATUS command\n"));
    std::string request = RequestNow(JobRequestStatus);
    MonitorTrace(_T("-->MONITOR_STATUS = \n%hs\n"), request.c_str());
    if (!WriteRequest(pPort, request)) {
        DWORD error = GetLastError();
        MonitorTrace(_T("-->Write failed\n"));
        // Only a failed write publishes the printer as unreachable; after a missing reply the
        // observers keep the record they had.
        MakeUnreachable(record);
        Notify(record);
        // Restored because Notify runs observers whose calls may overwrite it.
        SetLastError(error);
        return FALSE;
    }
    MonitorTrace(_T("-->Read the MONITOR_STATUS result\n"));
    CReplyBuffer reply;
    if (!ReadReply(pPort, reply, STATUS_READ_LIMIT, _T("-->MONITOR_STATUS result = %hs\n"))) {
        SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    ReplyFrame frame = FindReplyFrame(reply.Data(), reply.Held());
    MonitorTrace(_T("Found the full buffer; size = %d octets\n"),
                 static_cast<int>(frame.second - frame.first));
    TStatusDecode decoded = DecodeStatusReply(reply.Data(), reply.Held(), record);
    // A record with a bad signature is traced for diagnosis, yet the function still returns FALSE
    // for it.
    if (decoded == StatusDecoded || decoded == StatusBadSignature) TraceRecord(record);
    // The printer answered, but not with a record: no error to publish.
    SetLastError(ERROR_SUCCESS);
    return decoded == StatusDecoded;
}

void CLanguageMonitor::SendCommand(CPrinterPort* pPort, TJobRequest request) {
    const bool bCancel = request == JobRequestCancel;
    MonitorTrace(bCancel ? _T("CLanguageMonitor::CancelJob") : _T("CLanguageMonitor::ResumeJob"));
    if (m_pPortMonitor == nullptr || !IsValidPort(pPort)) return;
    if (!WriteRequest(pPort, RequestNow(request))) return;
    MonitorTrace(bCancel ? _T("-->Read the CANCEL_COMMAND result\n")
                         : _T("-->Read the RESUME_COMMAND result\n"));
    CReplyBuffer reply;
    // The result is ignored: the reply is only traced, and a silent printer costs no more than the
    // read attempts.
    ReadReply(
        pPort, reply, COMMAND_READ_LIMIT,
        bCancel ? _T("-->CANCEL_COMMAND result = %hs\n") : _T("-->RESUME_COMMAND result = %hs\n"));
}

void CLanguageMonitor::CancelJob(CPrinterPort* pPort) { SendCommand(pPort, JobRequestCancel); }

void CLanguageMonitor::ResumeJob(CPrinterPort* pPort) { SendCommand(pPort, JobRequestResume); }

// Waits for the printer to report ready, then stores its firmware version and serial number in the
// printer's registry data. If the wait runs out, the job is deleted or a status exchange fails,
// the registry is left as it was.
void CLanguageMonitor::UpdatePrinterProperties(CPrinterPort* pPort, LPCTSTR pszPrinterName) {
    MonitorTrace(_T("CLanguageMonitor::UpdatePrinterProperties ; PrinterName = %s\n"),
                 pszPrinterName);
    GetAccess();
    DeviceStatusRecord record = {};
    BOOL ok = TRUE;
    for (int waits = 0; record.VqState != VQ_READY; ++waits) {
        CPrintJob* pJob = pPort->GetJob();
        // Checked before each pause, so at most MAX_READY_WAITS exchanges are made.
        if (waits >= MAX_READY_WAITS || (pJob != nullptr && pJob->IsDeleted())) {
            MonitorTrace(_T("-->The printer did not become ready\n"));
            ok = FALSE;
            break;
        }
        Sleep(READY_PAUSE);
        if (!GetStatus(pPort, record)) {
            ok = FALSE;
            break;
        }
    }
    // Given back before the registry work, which needs only the local record.
    ReleaseAccess();
    if (!ok) return;

    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, PrinterDataKey(pszPrinterName).c_str(), 0, KEY_ALL_ACCESS,
                     &hKey) != ERROR_SUCCESS) {
        return;
    }
    std::string firmware = FieldText(record.VqFirmwareVersion, sizeof record.VqFirmwareVersion);
    MonitorTrace(_T("-->Firmware Version = %hs\n"), firmware.c_str());
    // The added 1 stores the closing NUL too: a version of four characters is written as five
    // bytes.
    RegSetValueEx(hKey, _T("FirmwareVersion"), 0, REG_BINARY,
                  reinterpret_cast<const BYTE*>(firmware.c_str()),
                  static_cast<DWORD>(firmware.size() + 1));
    std::string serial = FieldText(record.VqSerial, sizeof record.VqSerial);
    MonitorTrace(_T("-->Serial Number = %hs\n"), serial.c_str());
    RegSetValueEx(hKey, _T("SerialNumber"), 0, REG_BINARY,
                  reinterpret_cast<const BYTE*>(serial.c_str()),
                  static_cast<DWORD>(serial.size() + 1));
    RegCloseKey(hKey);
}
