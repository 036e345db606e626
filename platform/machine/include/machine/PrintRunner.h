// The spooler's printing side: the two built-in port monitors and the job runner
// that carries a queued job through the driver's language monitor (when it names
// one) onto the printer's port.
//
// Port monitors (in-process, one MONITOR2 and one 9x MONITOR table each):
// - "USB Monitor": port PORT is the Unix stream socket <root>/devices/PORT.sock
//   of an emulated USB printer.
// - "Standard TCP/IP Port": raw TCP to the port's "HostName":"PortNumber" (9100
//   when missing), read from Monitors\Standard TCP/IP Port\Ports\<PORT>.
// OpenPort needs a port registered with that monitor (else ERROR_UNKNOWN_PORT)
// and only remembers it. StartDocPort connects: a missing socket, a refused or
// unreachable peer give ERROR_PORT_UNREACHABLE, a connect time-out ERROR_TIMEOUT,
// anything else ERROR_NOT_READY. WritePort sends everything or fails: FALSE with
// ERROR_TIMEOUT (and *pcbWritten = the bytes that went) when the peer takes
// nothing for the write time-out (5 s of the layer clock; SetPortTimeOuts'
// WriteTotalTimeoutConstant when not 0), ERROR_BROKEN_PIPE when the peer has
// gone. ReadPort waits at most the read time-out (100 ms; SetPortTimeOuts'
// ReadTotalTimeoutConstant when not 0): bytes → TRUE with the count, none →
// TRUE with 0 (the printer has nothing to say yet), a closed connection → FALSE
// ERROR_BROKEN_PIPE. WritePort
// and ReadPort outside StartDocPort/EndDocPort: FALSE ERROR_NOT_READY. ReadPort
// may run on another thread than WritePort. EndDocPort disconnects; ClosePort
// forgets the handle. GetPrinterDataFromPort: FALSE ERROR_NOT_SUPPORTED. Adding,
// configuring and deleting ports through the tables is not offered (null).
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "machine/Spooler.h"
#include "win32/monitor.h"
#include "win32/types.h"

namespace plat::spool {

inline constexpr const WCHAR* kUsbMonitor = u"USB Monitor";
inline constexpr const WCHAR* kTcpMonitor = u"Standard TCP/IP Port";

// Registers the built-in monitors under Monitors\ (their "Driver" values name
// usbmon.dll and tcpmon.dll, which are never loaded: the runner knows them).
PLATFORM_API DWORD RegisterBuiltinMonitors();
// Registers a USB port (e.g. "USB001") of the "USB Monitor".
PLATFORM_API DWORD AddUsbPort(std::u16string_view port);
// Registers a raw TCP/IP port with its peer: HostName, PortNumber, Protocol 1.
PLATFORM_API DWORD AddTcpIpPort(std::u16string_view port, std::u16string_view host,
                                DWORD portNumber);

// A built-in port monitor's tables and its monitor handle (the hMonitor its
// MONITOR2 entries take, and what a language monitor gets as hMonitorPort).
// Null for any other name.
PLATFORM_API LPMONITOR2 BuiltinPortMonitor2(std::u16string_view monitor, HANDLE* hMonitor);
PLATFORM_API LPMONITOR BuiltinPortMonitor(std::u16string_view monitor);

// How long the runner offers a job's data to a printer that does not answer: the
// port's DWORD value TransmissionRetryTimeout (seconds of the layer clock) under
// Monitors\<monitor>\Ports\<port>, 90 when the port has none. A write that took
// nothing counts as no answer when it failed or came back with an error (the
// language monitor could not get or read the printer's status); one that a
// language monitor held without an error is the printer asking to wait, which
// the runner does for as long as it asks. While the printer does not answer the
// job shows JOB_STATUS_ERROR with kJobTextNoAnswer; while it asks to wait,
// kJobTextWaiting. A job that fails so stays queued with JOB_STATUS_ERROR and
// the text, until restarted (JOB_CONTROL_RESTART) or deleted.
inline constexpr const WCHAR* kTransmissionRetryValue = u"TransmissionRetryTimeout";
inline constexpr DWORD kDefaultTransmissionRetrySeconds = 90;
inline constexpr const WCHAR* kJobTextNoAnswer = u"The printer does not answer";
inline constexpr const WCHAR* kJobTextWaiting = u"Waiting for the printer";
// A job whose port would not start (ERROR_PORT_UNREACHABLE or ERROR_TIMEOUT: no
// printer answers there; ERROR_DEVICE_NOT_CONNECTED: its USB printer is unplugged)
// shows this text followed by the port's name, and stays queued in error with that
// code.
inline constexpr const WCHAR* kJobTextNoAnswerOnPort = u"The printer does not answer on port ";
// Once the printer has taken all of a job's data the job shows JOB_STATUS_COMPLETE
// while it waits for the printer to report it done. A printer that stops answering
// then fails the job as above (kJobTextNoAnswer). A job whose printing process ended
// by then is not queued again: its pages are not sent a second time unless the user
// restarts it; it stays queued with JOB_STATUS_ERROR and this text.
inline constexpr const WCHAR* kJobTextSentWhole =
    u"The printer received the whole job; its end was not seen";

// How the runner writes a job.
struct RunnerOptions {
    DWORD chunkBytes = 64 * 1024;
    // Pause before offering data again after a write that took nothing
    // (layer clock).
    DWORD retryPauseMs = 100;
    // Writes in a row that take nothing, answered or not, before the job fails
    // (ERROR_TIMEOUT when the last one carried no error; the job stays queued with
    // JOB_STATUS_ERROR); 0 for no such bound.
    DWORD maxZeroWrites = 0;
};
PLATFORM_API void SetRunnerOptions(const RunnerOptions& options);
PLATFORM_API RunnerOptions GetRunnerOptions();

// The runner and the monitors it calls act as the spooler service, whichever
// program prints the job: while they run (their initialisation and Shutdown
// included), the names they give kernel objects without a prefix or with "Local\"
// are the service session's, in the global namespace, on systems with logon
// sessions (the NT family from 2000 on); so are those of the threads a monitor
// starts with CreateThread meanwhile, for their whole life. Older systems keep
// the printing process's session.
//
// Prints one queued job in the caller's thread: finds the printer's port and
// port monitor, the driver's language monitor (loaded once per process and kept),
// writes the job's data and removes the job once printed (kept with
// JOB_STATUS_PRINTED when the printer keeps printed jobs). Answers ERROR_SUCCESS;
// ERROR_PRINT_CANCELLED when the job was cancelled or deleted on the way (it is
// then removed); ERROR_INVALID_PARAMETER for an unknown job;
// ERROR_INVALID_PRINTER_STATE for a job still spooling or being printed (by this
// process or another); ERROR_UNKNOWN_PRINT_MONITOR when the port's monitor is not
// a built-in one or the language monitor cannot be loaded or initialised;
// ERROR_CANCELLED when *interrupt became true: the runner stops offering data at
// its next write and the job is queued again from its start (JOB_STATUS_RESTART);
// an interrupt after the last write stops nothing, and the job ends as it would;
// otherwise the monitors' error, with the job left queued and marked
// JOB_STATUS_ERROR. A job whose printing process ended before it is printed
// afresh, unless the printer had received all of it (kJobTextSentWhole).
PLATFORM_API DWORD PrintJob(DWORD jobId, const std::atomic<bool>* interrupt = nullptr);

// Whether the runner would print the job now: it is neither spooling, paused, in
// error, printed, being printed nor being deleted.
PLATFORM_API bool IsReadyToPrint(const JobRecord& job);

// The background runner: a thread that prints, printer by printer, the first
// queued job that is ready to print, and looks again at least every 100 ms (jobs
// may come from other processes of the root); each look first takes back the jobs
// of the root whose writing or printing process has ended. StopRunner lets the job
// in hand finish.
PLATFORM_API void StartRunner();
PLATFORM_API void StopRunner();
// Waits (layer clock) until the runner has finished the job, printed or not;
// answers true with the job's outcome (as PrintJob's) in *result.
PLATFORM_API bool WaitForJobOutcome(DWORD jobId, DWORD timeoutMs, DWORD* result);

// Forgets the loaded language monitors (their Shutdown is called); for tests.
PLATFORM_API void ResetLanguageMonitors();

}  // namespace plat::spool
