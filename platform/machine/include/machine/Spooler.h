// What the spooler's own parts (port monitors, the job runner) and tests use
// beyond the public API: registering ports, adding jobs with their data, and
// moving jobs along as they are printed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win32/types.h"

namespace plat::spool {

// The configuration key of the print system, below HKEY_LOCAL_MACHINE.
inline constexpr const WCHAR* kPrintKey = u"System\\CurrentControlSet\\Control\\Print";

// Registers a port of a monitor (the monitor's key is created if missing), as a
// port monitor's AddPortEx does. A port of the same name: ERROR_ALREADY_EXISTS.
PLATFORM_API DWORD AddPort(std::u16string_view port, std::u16string_view monitor,
                           std::u16string_view description, DWORD portType);
// ERROR_UNKNOWN_PORT when there is no such port.
PLATFORM_API DWORD DeletePort(std::u16string_view port);

// The printer-installation command ("rundll32 printui.dll,PrintUIEntry /if /m model
// /b printer /r port /f inf") is played by the layer inside CreateProcess: it
// checks that the INF names the model, adds the model's driver and the printer on
// the port, and ends with 0 or the error (ERROR_INVALID_PARAMETER for a command
// without those options, the INF's open error, ERROR_UNKNOWN_PRINTER_DRIVER when
// the INF does not name the model, the spooler's error otherwise). The machine
// setting "printui" scripts it: "noprinter" ends with 0 having done nothing, a
// number ends with that exit code having done nothing.

// A job as the spooler keeps it.
struct JobRecord {
    DWORD id = 0;
    std::u16string printer, machine, user, document, datatype, statusText, notifyName;
    DWORD status = 0;
    DWORD priority = 1;  // DEF_PRIORITY
    DWORD position = 0;  // 1-based queue position among the printer's jobs
    DWORD totalPages = 0, pagesPrinted = 0;
    DWORD size = 0;           // bytes of data spooled
    ULONGLONG submitted = 0;  // FILETIME ticks, UTC
    // The process that writes or prints the job, 0 when none does. A job whose
    // holder has ended is taken back when the spooler next meets it: removed when
    // it was being written or deleted, queued again (JOB_STATUS_RESTART) when it
    // was being printed.
    DWORD holder = 0;
};

// Adds a finished (not spooling) job to a printer with its data, stored in the
// machine root; *jobId receives its id. Unknown printer: ERROR_INVALID_PRINTER_NAME.
PLATFORM_API DWORD AddJob(std::u16string_view printer, std::u16string_view document,
                          std::u16string_view datatype, const void* data, size_t size,
                          DWORD* jobId);
// The job's record; ERROR_INVALID_PARAMETER for an unknown job.
PLATFORM_API DWORD GetJobRecord(DWORD jobId, JobRecord* out);
// The printer's jobs in queue order.
PLATFORM_API std::vector<JobRecord> ListJobs(std::u16string_view printer);
// The host path of the job's data file.
PLATFORM_API std::string JobDataPath(DWORD jobId);
// The runner's updates: status bits and pages printed.
PLATFORM_API DWORD UpdateJobProgress(DWORD jobId, DWORD status, DWORD pagesPrinted,
                                     DWORD totalPages);
// Removes the job with its data (a finished or deleted job).
PLATFORM_API DWORD RemoveJob(DWORD jobId);
// The job's status bits in words, as a queue window shows them ("printing, error");
// "queued" for none.
PLATFORM_API std::string JobStatusWords(DWORD status);

// Empties the spooler as a fresh root has it: every printer with its jobs, every
// driver, monitor and port goes. For tests that share one root; the language
// monitors this process loaded stay loaded (see ResetLanguageMonitors).
PLATFORM_API void ResetSpooler();

}  // namespace plat::spool
