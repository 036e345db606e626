// Jobs from the application's side (documents written through a printer handle)
// and the queue's view of them (EnumJobs, GetJob, SetJob).
#include "Pack.h"
#include "plat/Paths.h"

namespace plat::spool {
namespace {

// Ties a character type to the job and document structures of the same width, so each template
// below serves both the A and the W entry points. The general template is declared but not
// defined: any character type other than char and WCHAR fails to compile.
template <class Ch>
struct JobRecords;
template <>
struct JobRecords<char> {
    using J1 = JOB_INFO_1A;
    using J2 = JOB_INFO_2A;
    using Doc = DOC_INFO_1A;
};
template <>
struct JobRecords<WCHAR> {
    using J1 = JOB_INFO_1W;
    using J2 = JOB_INFO_2W;
    using Doc = DOC_INFO_1W;
};

// A job together with its printer's settings. Level 2 records mix the two: print processor,
// parameters, driver and the start and until times come from the printer, the rest from the job.
struct JobItem {
    JobRecord job;
    PrinterRecord printer;
};

// Splits the 64-bit tick count into the two halves a FILETIME wants: 0x0000000100000002 gives low
// 2 and high 1. Should the conversion fail, the zeroed st is returned, so the caller gets an empty
// date and not stray memory.
SYSTEMTIME Submitted(ULONGLONG ticks) {
    FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME st{};
    FileTimeToSystemTime(&ft, &st);
    return st;
}

// Picks the structure by level and gives PackRecords a function that fills one record from one
// item, its strings going through the sink. EnumJobsT and GetJobT both end here, so a field added
// to one lambda shows up in both calls.
template <class Ch>
BOOL PackJobs(const std::vector<JobItem>& items, DWORD level, LPBYTE buffer, DWORD cbBuf,
              LPDWORD needed, LPDWORD returned) {
    if (level == 1) {
        return PackRecords<typename JobRecords<Ch>::J1, Ch>(
            items,
            [](auto& r, const JobItem& item, StringSink<Ch>& s) {
                const JobRecord& j = item.job;
                r.JobId = j.id;
                r.pPrinterName = s.Put(j.printer);
                r.pMachineName = s.Put(j.machine);
                r.pUserName = s.Put(j.user);
                r.pDocument = s.Put(j.document);
                r.pDatatype = s.Put(j.datatype);
                r.pStatus = s.Put(j.statusText, true);
                r.Status = j.status;
                r.Priority = j.priority;
                r.Position = j.position;
                r.TotalPages = j.totalPages;
                r.PagesPrinted = j.pagesPrinted;
                r.Submitted = Submitted(j.submitted);
            },
            buffer, cbBuf, needed, returned);
    }
    if (level == 2) {
        return PackRecords<typename JobRecords<Ch>::J2, Ch>(
            items,
            [](auto& r, const JobItem& item, StringSink<Ch>& s) {
                const JobRecord& j = item.job;
                r.JobId = j.id;
                r.pPrinterName = s.Put(j.printer);
                r.pMachineName = s.Put(j.machine);
                r.pUserName = s.Put(j.user);
                r.pDocument = s.Put(j.document);
                // A job without a notify name of its own reports its user there.
                r.pNotifyName = s.Put(j.notifyName.empty() ? j.user : j.notifyName);
                r.pDatatype = s.Put(j.datatype);
                r.pPrintProcessor = s.Put(item.printer.printProcessor);
                r.pParameters = s.Put(item.printer.parameters);
                r.pDriverName = s.Put(item.printer.driver);
                r.pStatus = s.Put(j.statusText, true);
                r.Status = j.status;
                r.Priority = j.priority;
                r.Position = j.position;
                // These hours are the printer's, the same for each job in its queue.
                r.StartTime = item.printer.startTime;
                r.UntilTime = item.printer.untilTime;
                r.TotalPages = j.totalPages;
                r.Size = j.size;
                r.Submitted = Submitted(j.submitted);
                r.PagesPrinted = j.pagesPrinted;
            },
            buffer, cbBuf, needed, returned);
    }
    return Fail(ERROR_INVALID_LEVEL);
}

// Opens a document on the handle: the job is built from the printer's record and the caller's
// document info, then its id and claim are kept in the handle for the page, write and end calls.
// Returns the job id, which callers test against 0 for failure.
template <class Ch>
DWORD StartDocT(HANDLE hPrinter, DWORD level, LPBYTE data) {
    auto h = LivePrinter(hPrinter);
    if (!h) return 0;
    if (level != 1) return Fail(ERROR_INVALID_LEVEL);
    if (!data) return Fail(ERROR_INVALID_PARAMETER);
    const auto& doc = *reinterpret_cast<const typename JobRecords<Ch>::Doc*>(data);
    // Held from the test of docJob until it is assigned. Otherwise two threads starting a document
    // on one handle could both pass the test and create two jobs, one of them lost to the handle.
    std::lock_guard<std::mutex> guard(h->mutex);
    // A handle carries one document at a time. FinishDoc sets docJob back to 0 and so allows the
    // next.
    if (h->docJob) return Fail(ERROR_INVALID_PRINTER_STATE);
    DWORD error = ERROR_SUCCESS;
    auto p = LoadPrinter(h->printer, ERROR_PRINTER_DELETED, &error);
    if (!p) return Fail(error);
    JobRecord job;
    job.printer = p->name;
    job.document = FromWidth(doc.pDocName);
    job.datatype = FromWidth(doc.pDatatype);
    // The datatype is the caller's if given, else the printer's default, else RAW.
    if (job.datatype.empty()) job.datatype = p->datatype.empty() ? u"RAW" : p->datatype;
    job.priority = p->defaultPriority ? p->defaultPriority : DEF_PRIORITY;
    WCHAR name[256];
    DWORD length = 256;
    // The returned length leaves out the terminating null, so it measures the name exactly:
    // PRINTHOST becomes \\PRINTHOST. If the call fails, the machine name stays empty.
    if (GetComputerNameW(name, &length)) job.machine = u"\\\\" + std::u16string(name, length);
    // The call above overwrote length with the name's size, so the full buffer size is set again.
    // The length GetUserNameW returns counts the null, which is why the user name is not built
    // from it.
    length = 256;
    if (GetUserNameW(name, &length)) job.user = std::u16string(WideView(name));
    DWORD id = 0;
    // The claim goes straight into the handle and marks the job as in hand while it is written.
    // docJob is set only after success, so a failed start leaves the handle without a document.
    if (DWORD rc = CreateJob(job, true, &id, &h->docClaim); rc != ERROR_SUCCESS) return Fail(rc);
    h->docJob = id;
    return id;
}

// The handle's current document job, or 0 with ERROR_SPL_NO_STARTDOC.
DWORD DocJob(PrinterHandle& h) {
    // The lock covers only the read of the id. Another thread may end the document before the
    // caller uses it, so the calls that follow must still expect the job to be gone.
    std::lock_guard<std::mutex> guard(h.mutex);
    if (!h.docJob) SetLastError(ERROR_SPL_NO_STARTDOC);
    return h.docJob;
}

// Lists a window of the printer's queue, with first as a zero-based index and count as the upper
// limit. With 5 jobs, first 3 and count 10 give the jobs at 3 and 4; first 5 gives an empty list,
// which is packed like any other.
template <class Ch>
BOOL EnumJobsT(HANDLE hPrinter, DWORD first, DWORD count, DWORD level, LPBYTE buffer, DWORD cbBuf,
               LPDWORD needed, LPDWORD returned) {
    auto h = LivePrinter(hPrinter);
    if (!h) return FALSE;
    if (!needed || !returned) return Fail(ERROR_INVALID_PARAMETER);
    if (level != 1 && level != 2) return Fail(ERROR_INVALID_LEVEL);
    DWORD error = ERROR_SUCCESS;
    auto p = LoadPrinter(h->printer, ERROR_PRINTER_DELETED, &error);
    if (!p) return Fail(error);
    std::vector<JobItem> items;
    std::vector<JobRecord> jobs = ListJobs(p->name);
    for (size_t i = first; i < jobs.size() && items.size() < count; ++i)
        items.push_back({jobs[i], *p});
    return PackJobs<Ch>(items, level, buffer, cbBuf, needed, returned);
}

// The job when it belongs to the handle's printer.
std::optional<JobRecord> PrinterJob(const PrinterHandle& h, DWORD jobId) {
    JobRecord job;
    // The id alone finds a job of any printer, so the name comparison keeps a handle from reaching
    // into another printer's queue. An unknown id and a foreign job look the same to the caller.
    if (GetJobRecord(jobId, &job) != ERROR_SUCCESS || !NamesEqualNoCase(job.printer, h.printer))
        return std::nullopt;
    return job;
}

// Packs a list of one job, so its records are laid out just as EnumJobs lays them out.
template <class Ch>
BOOL GetJobT(HANDLE hPrinter, DWORD jobId, DWORD level, LPBYTE buffer, DWORD cbBuf,
             LPDWORD needed) {
    auto h = LivePrinter(hPrinter);
    if (!h) return FALSE;
    if (!needed) return Fail(ERROR_INVALID_PARAMETER);
    if (level != 1 && level != 2) return Fail(ERROR_INVALID_LEVEL);
    auto job = PrinterJob(*h, jobId);
    if (!job) return Fail(ERROR_INVALID_PARAMETER);
    // Level 1 holds nothing of the printer's settings, and a language monitor asks
    // for it at every page: the printer's record is read for level 2 alone.
    std::optional<PrinterRecord> p = PrinterRecord{};
    if (level == 2) {
        DWORD error = ERROR_SUCCESS;
        p = LoadPrinter(h->printer, ERROR_INVALID_PARAMETER, &error);
        if (!p) return Fail(error);
    }
    // PackJobs wants a place for the count, but GetJob has none to report, so it ends here.
    DWORD returned = 0;
    return PackJobs<Ch>({{*job, *p}}, level, buffer, cbBuf, needed, &returned);
}

// The status change of a command other than deleting.
struct CommandBits {
    DWORD set = 0, clear = 0;
    bool restart = false;  // from the start: no page printed, no word of the last try
};

// Turns a command into status bits. Command 0 is valid and changes nothing, because a level 1 call
// may alter fields without giving a command. Cancel and delete are not known here; SetJobT sorts
// them out first.
DWORD BitsOf(DWORD command, CommandBits* bits) {
    switch (command) {
        case 0:
            return ERROR_SUCCESS;
        case JOB_CONTROL_PAUSE:
            bits->set = JOB_STATUS_PAUSED;
            return ERROR_SUCCESS;
        case JOB_CONTROL_RESUME:
            bits->clear = JOB_STATUS_PAUSED;
            return ERROR_SUCCESS;
        case JOB_CONTROL_RESTART:
            bits->set = JOB_STATUS_RESTART;
            bits->clear = kOutcomeBits;
            bits->restart = true;
            return ERROR_SUCCESS;
        case JOB_CONTROL_SENT_TO_PRINTER:
            bits->set = JOB_STATUS_COMPLETE;
            return ERROR_SUCCESS;
        case JOB_CONTROL_LAST_PAGE_EJECTED:
            bits->set = JOB_STATUS_PRINTED;
            return ERROR_SUCCESS;
        default:
            return ERROR_INVALID_PARAMETER;
    }
}

// A job nobody has in hand goes at once. One being written or printed is marked,
// and goes when its holder lets go (or, should the holder end first, when the
// spooler next meets it).
DWORD DeleteJob(DWORD jobId, DWORD status) {
    if (!(status & (JOB_STATUS_PRINTING | JOB_STATUS_SPOOLING))) {
        JobClaim claim;
        // Any answer but HeldElsewhere leads to removal, and the claim stays in scope until
        // RemoveJob has returned. If somebody does hold the job although its status did not show
        // it, the code falls through to marking.
        if (claim.TryTake(jobId) != ClaimResult::HeldElsewhere) return RemoveJob(jobId);
    }
    JobChange change;
    change.set = JOB_STATUS_DELETING;
    if (DWORD rc = ChangeJob(jobId, change); rc != ERROR_SUCCESS) return rc;
    // The holder may have let go between the two looks.
    SettleJob(jobId);
    // Whether the job went at once or is only marked, the deletion counts as done.
    return ERROR_SUCCESS;
}

// Finds the job, checks the command, settles a job left by its holder, then applies the data and
// command by level. Deleting and moving come last, after the switch, since they act on the job
// itself rather than on its fields.
template <class Ch>
BOOL SetJobT(HANDLE hPrinter, DWORD jobId, DWORD level, LPBYTE data, DWORD command) {
    auto h = LivePrinter(hPrinter);
    if (!h) return FALSE;
    auto job = PrinterJob(*h, jobId);
    if (!job) return Fail(ERROR_INVALID_PARAMETER);
    CommandBits bits;
    bool deleting = command == JOB_CONTROL_CANCEL || command == JOB_CONTROL_DELETE;
    // An unknown command is refused here, before SettleJob can change anything.
    if (!deleting) {
        if (DWORD rc = BitsOf(command, &bits); rc != ERROR_SUCCESS) return Fail(rc);
    }
    // A job whose writer or printer has ended is taken back before the command
    // acts on it.
    switch (SettleJob(jobId)) {
        // A job that is already gone is what a delete asked for; for other commands it no longer
        // exists.
        case Settled::Removed:
            return deleting ? TRUE : Fail(ERROR_INVALID_PARAMETER);
        case Settled::Restarted:
        case Settled::KeptInError:
            // Settling rewrote the stored record, so the copy read earlier is stale. The restart
            // test below relies on its status, and level 1 writes the copy back.
            job = PrinterJob(*h, jobId);
            if (!job) return deleting ? TRUE : Fail(ERROR_INVALID_PARAMETER);
            break;
        case Settled::Untouched:
            break;
    }
    // A job in hand is on its way to the printer and goes there once: marked for a
    // restart it would still print as it goes, and not again. It is restarted once
    // its printer lets go of it (failed, interrupted, or taken back).
    if (bits.restart && (job->status & JOB_STATUS_PRINTING))
        return Fail(ERROR_INVALID_PRINTER_STATE);
    DWORD position = 0;
    switch (level) {
        case 0: {
            // Level 0 carries nothing but the command, so without one there is nothing to do.
            if (command == 0) return Fail(ERROR_INVALID_PARAMETER);
            if (deleting) break;
            JobChange change;
            change.set = bits.set;
            change.clear = bits.clear;
            if (bits.restart) {
                change.pagesPrinted = 0;
                change.statusText = u"";
            }
            if (DWORD rc = ChangeJob(jobId, change); rc != ERROR_SUCCESS) return Fail(rc);
            return TRUE;
        }
        case 1: {
            if (!data) return Fail(ERROR_INVALID_PARAMETER);
            const auto& info = *reinterpret_cast<const typename JobRecords<Ch>::J1*>(data);
            // Priority 0 means leave it as it is; other values must lie within the limits. With
            // the Windows limits of 1 and 99, 0 keeps the present priority and 100 is refused.
            if (info.Priority && (info.Priority < MIN_PRIORITY || info.Priority > MAX_PRIORITY))
                return Fail(ERROR_INVALID_PARAMETER);
            // A null document or user name keeps the stored one.
            if (info.pDocument) job->document = FromWidth(info.pDocument);
            if (info.pUserName) job->user = FromWidth(info.pUserName);
            job->statusText = FromWidth(info.pStatus);
            // The command is applied on top of the caller's status, clearing before setting. A
            // paused status sent with JOB_CONTROL_RESUME thus ends up not paused, and a status of
            // 0 sent with JOB_CONTROL_PAUSE ends up paused.
            job->status = (info.Status & ~bits.clear) | bits.set;
            if (bits.restart) job->pagesPrinted = 0;
            if (info.Priority) job->priority = info.Priority;
            position = info.Position;
            // The fields are stored before any move, so they stay changed even if MoveJob then
            // fails.
            if (DWORD rc = SetJobFields(*job); rc != ERROR_SUCCESS) return Fail(rc);
            break;
        }
        default:
            return Fail(ERROR_INVALID_LEVEL);
    }
    if (deleting) {
        if (DWORD rc = DeleteJob(jobId, job->status); rc != ERROR_SUCCESS) return Fail(rc);
        return TRUE;
    }
    if (position != JOB_POSITION_UNSPECIFIED) {
        if (DWORD rc = MoveJob(jobId, position); rc != ERROR_SUCCESS) return Fail(rc);
    }
    return TRUE;
}

}  // namespace

// Ends the handle's document for both EndDocPrinter and AbortPrinter: an abort removes the job, a
// normal end hands it over to the queue.
BOOL FinishDoc(PrinterHandle& h, bool abort) {
    DWORD id;
    JobClaim claim;
    {
        // The id and claim leave the handle together under the lock. Of two threads ending the
        // same document, one gets the id and the other sees 0. The work on the job then runs
        // without the lock, and the handle can already start another document.
        std::lock_guard<std::mutex> guard(h.mutex);
        id = h.docJob;
        h.docJob = 0;
        claim = std::move(h.docClaim);
    }
    if (!id) return Fail(ERROR_SPL_NO_STARTDOC);
    if (abort) {
        RemoveJob(id);
        return TRUE;
    }
    // The spooling mark must go while the claim is still held. Released first, the job would for a
    // moment look like one whose writer had ended halfway, which SettleJob takes back.
    JobChange change;
    change.clear = JOB_STATUS_SPOOLING;
    change.held = false;
    ChangeJob(id, change);
    claim.Release();
    // A job deleted while it was written goes now.
    SettleJob(id);
    return TRUE;
}

}  // namespace plat::spool

using namespace plat::spool;

DWORD WINAPI StartDocPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
    return StartDocT<char>(hPrinter, Level, pDocInfo);
}
DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
    return StartDocT<WCHAR>(hPrinter, Level, pDocInfo);
}

// Counts the page by reading the job's record, adding one and storing it. A job that vanished in
// the meantime is reported as no document being open.
BOOL WINAPI StartPagePrinter(HANDLE hPrinter) {
    auto h = LivePrinter(hPrinter);
    if (!h) return FALSE;
    DWORD id = DocJob(*h);
    if (!id) return FALSE;
    JobRecord job;
    if (GetJobRecord(id, &job) != ERROR_SUCCESS) return Fail(ERROR_SPL_NO_STARTDOC);
    ++job.totalPages;
    return SetJobFields(job) == ERROR_SUCCESS ? TRUE : Fail(ERROR_SPL_NO_STARTDOC);
}

// Changes nothing, as the page was counted when it started; it only checks that a document is
// open.
BOOL WINAPI EndPagePrinter(HANDLE hPrinter) {
    auto h = LivePrinter(hPrinter);
    if (!h) return FALSE;
    return DocJob(*h) ? TRUE : FALSE;
}

BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
    // Set before any check, so a call that fails reports zero bytes written.
    if (pcWritten) *pcWritten = 0;
    auto h = LivePrinter(hPrinter);
    if (!h) return FALSE;
    // A null buffer is accepted as long as the byte count is 0.
    if (!pcWritten || (cbBuf && !pBuf)) return Fail(ERROR_INVALID_PARAMETER);
    DWORD id = DocJob(*h);
    if (!id) return FALSE;
    // The count is all or nothing: cbBuf is reported only after the whole append succeeded.
    if (DWORD rc = AppendJobData(id, pBuf, cbBuf); rc != ERROR_SUCCESS) return Fail(rc);
    *pcWritten = cbBuf;
    return TRUE;
}

BOOL WINAPI EndDocPrinter(HANDLE hPrinter) {
    auto h = LivePrinter(hPrinter);
    return h ? FinishDoc(*h, false) : FALSE;
}

BOOL WINAPI AbortPrinter(HANDLE hPrinter) {
    auto h = LivePrinter(hPrinter);
    return h ? FinishDoc(*h, true) : FALSE;
}

BOOL WINAPI EnumJobsA(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob,
                      DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
    return EnumJobsT<char>(hPrinter, FirstJob, NoJobs, Level, pJob, cbBuf, pcbNeeded, pcReturned);
}
BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob,
                      DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
    return EnumJobsT<WCHAR>(hPrinter, FirstJob, NoJobs, Level, pJob, cbBuf, pcbNeeded, pcReturned);
}
BOOL WINAPI GetJobA(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                    LPDWORD pcbNeeded) {
    return GetJobT<char>(hPrinter, JobId, Level, pJob, cbBuf, pcbNeeded);
}
BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                    LPDWORD pcbNeeded) {
    return GetJobT<WCHAR>(hPrinter, JobId, Level, pJob, cbBuf, pcbNeeded);
}
// The job data is read at level 1 only; at level 0 the command alone counts.
BOOL WINAPI SetJobA(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
    return SetJobT<char>(hPrinter, JobId, Level, pJob, Command);
}
BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
    return SetJobT<WCHAR>(hPrinter, JobId, Level, pJob, Command);
}
