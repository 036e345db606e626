// The job runner: carries a queued job from its spool file through the driver's
// language monitor (or straight) onto the printer's port monitor, in the order
// and with the calls the spooler makes, and moves the job's status along.
//
// No lock of the runner is held while a monitor runs: a language monitor calls
// back into the spooler (OpenPrinter, GetJob, SetJob, SetPrinter) from its own
// threads while the runner waits in WritePort.
//
// The runner and the monitors it loads act as the spooler service, whichever
// program prints the job: the names they make without a prefix are the service's,
// in the global namespace, where the status agent of any session looks for them.
//
// A job in hand is claimed (JobClaim.h) and names this process as its holder, so
// that no other runner of the machine prints it too, and so that the spooler takes
// it back should this process end before the job does.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

#include "CancelSignal.h"
#include "SpoolCore.h"
#include "SpoolFile.h"
#include "SpoolerService.h"
#include "machine/Clock.h"
#include "machine/Services.h"
#include "plat/Paths.h"
#include "plat/ServiceSession.h"
#include "machine/PrintRunner.h"

namespace plat::spool {
namespace {

std::u16string MonitorsPath() { return std::u16string(kPrintKey) + u"\\Monitors"; }
std::u16string DriversPath() {
    return std::u16string(kPrintKey) + u"\\Environments\\" + kEnvironment + u"\\Drivers\\Version-3";
}

// A loaded language monitor, kept for the life of the process (until reset).
struct LanguageMonitor {
    HMODULE module = nullptr;
    bool nt = true;
    LPMONITOR2 table2 = nullptr;
    HANDLE hMonitor = nullptr;
    MONITOR table9x{};
    MONITORINIT init{};
    HKEY registryRoot = nullptr;
};

struct RunnerState {
    std::mutex mutex;
    std::condition_variable changed;  // outcomes, stop requests, wake-ups
    RunnerOptions options;
    std::set<DWORD> printing;                                             // jobs in hand
    std::map<DWORD, DWORD> outcomes;                                      // recent outcomes by job
    std::map<std::u16string, std::unique_ptr<LanguageMonitor>> monitors;  // by "nt:"/"9x:" + name
    std::mutex monitorsMutex;  // guards `monitors`, held while one initialises
    std::mutex passMutex;      // held by the background runner through each pass
    std::thread thread;
    std::atomic<bool> stop{false};
    bool running = false;
};
RunnerState& State() {
    static RunnerState* state = new RunnerState;
    return *state;
}

// An export of a library as its own type (void(*)() is the cast that fits all).
template <class Fn>
Fn ProcOf(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

bool Family9x() { return (GetVersion() & 0x80000000u) != 0; }

// The monitor whose Ports key holds the port.
std::u16string PortMonitorOf(std::u16string_view port) {
    Key monitors;
    if (OpenKey(MonitorsPath(), KEY_READ, monitors) != ERROR_SUCCESS) return {};
    for (const auto& monitor : SubkeyNames(monitors.get())) {
        Key key;
        if (OpenKey(MonitorsPath() + u"\\" + monitor + u"\\Ports\\" + std::u16string(port),
                    KEY_READ, key) == ERROR_SUCCESS)
            return monitor;
    }
    return {};
}

std::u16string LanguageMonitorOf(std::u16string_view driver) {
    Key key;
    if (OpenKey(DriversPath() + u"\\" + std::u16string(driver), KEY_READ, key) != ERROR_SUCCESS)
        return {};
    return ReadString(key.get(), u"Monitor");
}

// Loads and initialises the named language monitor once per process and family.
LanguageMonitor* GetLanguageMonitor(const std::u16string& name) {
    RunnerState& s = State();
    bool nt = !Family9x();
    std::u16string id = (nt ? u"nt:" : u"9x:") + std::u16string(name);
    for (auto& ch : id) ch = (ch >= u'A' && ch <= u'Z') ? ch - u'A' + u'a' : ch;
    std::lock_guard<std::mutex> guard(s.monitorsMutex);
    if (auto it = s.monitors.find(id); it != s.monitors.end()) return it->second.get();
    std::u16string keyPath = MonitorsPath() + u"\\" + name;
    Key key;
    if (OpenKey(keyPath, KEY_READ, key) != ERROR_SUCCESS) return nullptr;
    std::u16string library = ReadString(key.get(), u"Driver");
    if (library.empty()) return nullptr;
    auto lm = std::make_unique<LanguageMonitor>();
    lm->nt = nt;
    lm->module = LoadLibraryW(library.c_str());
    if (!lm->module) return nullptr;
    bool ok = false;
    if (nt) {
        auto init = ProcOf<PFN_InitializePrintMonitor2>(lm->module, "InitializePrintMonitor2");
        if (init && RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_ALL_ACCESS,
                                  &lm->registryRoot) == ERROR_SUCCESS) {
            lm->init.cbSize = sizeof(MONITORINIT);
            lm->init.hSpooler = reinterpret_cast<HANDLE>(&State());
            lm->init.hckRegistryRoot = lm->registryRoot;
            lm->init.bLocal = TRUE;
            lm->table2 = init(&lm->init, &lm->hMonitor);
            ok = lm->table2 && lm->table2->pfnOpenPortEx && lm->table2->pfnStartDocPort &&
                 lm->table2->pfnWritePort && lm->table2->pfnEndDocPort && lm->table2->pfnClosePort;
        }
    } else {
        auto init = ProcOf<PFN_InitializeMonitorEx>(lm->module, "InitializeMonitorEx");
        if (init && init(keyPath.data(), &lm->table9x)) {
            const MONITOR& t = lm->table9x;
            ok = t.pfnOpenPortEx && t.pfnStartDocPort && t.pfnWritePort && t.pfnEndDocPort &&
                 t.pfnClosePort;
        }
    }
    if (!ok) {
        if (lm->registryRoot) RegCloseKey(lm->registryRoot);
        FreeLibrary(lm->module);
        return nullptr;
    }
    return (s.monitors[id] = std::move(lm)).get();
}

// The entries of whichever table carries the job; both families share them.
struct PortCalls {
    BOOL(WINAPI* startDoc)(HANDLE, LPWSTR, DWORD, DWORD, LPBYTE) = nullptr;
    BOOL(WINAPI* write)(HANDLE, LPBYTE, DWORD, LPDWORD) = nullptr;
    BOOL(WINAPI* endDoc)(HANDLE) = nullptr;
    BOOL(WINAPI* close)(HANDLE) = nullptr;
};
template <class Table>
PortCalls CallsOf(const Table& t) {
    return {t.pfnStartDocPort, t.pfnWritePort, t.pfnEndDocPort, t.pfnClosePort};
}

DWORD LastErrorOr(DWORD fallback) {
    DWORD e = GetLastError();
    return e ? e : fallback;
}

// Status bits the runner owns are changed in one step on what the queue holds, so
// what a monitor or an application set meanwhile (DELETING above all) stays.
void ChangeStatus(DWORD jobId, DWORD set, DWORD clear) {
    JobChange change;
    change.set = set;
    change.clear = clear;
    ChangeJob(jobId, change);
}

// What the job shows while its data are offered to the printer.
enum class Offer { Taking, Waiting, NoAnswer };

void ShowOffer(DWORD jobId, Offer offer) {
    JobChange change;
    if (offer == Offer::NoAnswer)
        change.set = JOB_STATUS_ERROR;
    else
        change.clear = JOB_STATUS_ERROR;
    change.statusText = offer == Offer::NoAnswer  ? kJobTextNoAnswer
                        : offer == Offer::Waiting ? kJobTextWaiting
                                                  : u"";
    ChangeJob(jobId, change);
}

bool Cancelled(DWORD jobId) {
    JobRecord job;
    return GetJobRecord(jobId, &job) != ERROR_SUCCESS ||
           (job.status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED));
}

// Waits on the layer clock; false when the runner was asked to stop meanwhile.
bool Pause(DWORD ms, const std::atomic<bool>* stop) {
    RunnerState& s = State();
    std::unique_lock<std::mutex> lock(s.mutex);
    s.changed.wait_for(lock, ClockToReal(ms), [&] { return stop && *stop; });
    return !(stop && *stop);
}

bool Raised(const std::atomic<bool>* flag) { return flag && *flag; }

// How long a printer that does not answer is offered the data: the port's
// transmission-retry time, in seconds of the layer clock.
uint64_t TransmissionRetryMs(std::u16string_view monitor, std::u16string_view port) {
    DWORD seconds = kDefaultTransmissionRetrySeconds;
    Key key;
    if (OpenKey(
            MonitorsPath() + u"\\" + std::u16string(monitor) + u"\\Ports\\" + std::u16string(port),
            KEY_READ, key) == ERROR_SUCCESS)
        seconds = ReadDword(key.get(), kTransmissionRetryValue, seconds);
    return static_cast<uint64_t>(seconds) * 1000;
}

enum class WriteEnd { Done, Cancelled, Stopped, Failed };

// Offers the spool file to the port in chunks. A write that takes nothing is
// offered again after a pause. When the monitor held it without an error, the
// printer answered and asked to wait (no room, busy printing): the job waits as
// long as that lasts. When the write failed or came back with an error, the
// printer did not answer, or answered nothing the monitor could read: the job
// shows the error at once, and fails once the monitor has reported no answer for
// the port's transmission-retry time, or sooner when one more offer, as long as
// the last, would end past it (an offer to a printer that does not answer lasts
// as long as the monitor waits for its answer). `stop` ends the job only between
// offers, `interrupt` before any write.
WriteEnd WriteJob(DWORD jobId, HANDLE h, const PortCalls& calls, SpoolFile& data,
                  const RunnerOptions& options, uint64_t retryMs, const std::atomic<bool>* stop,
                  const std::atomic<bool>* interrupt, DWORD* error) {
    // The queue is asked whether the job was cancelled only when some job of the
    // root was, not before every chunk.
    CancelWatch cancels;
    DWORD zeroWrites = 0;
    Offer shown = Offer::Taking;
    uint64_t silentSince = 0;  // when the monitor first said the printer did not answer
    uint64_t silentOffer = 0;  // how long the last offer that went unanswered took
    for (;;) {
        BYTE* chunk = nullptr;
        size_t n = 0;
        if (!data.Next(options.chunkBytes, &chunk, &n)) {
            *error = ERROR_READ_FAULT;
            return WriteEnd::Failed;
        }
        if (n == 0) return WriteEnd::Done;
        size_t offset = 0;
        while (offset < n) {
            if (cancels.Moved() && Cancelled(jobId)) return WriteEnd::Cancelled;
            if (Raised(interrupt)) return WriteEnd::Stopped;
            DWORD written = 0;
            SetLastError(ERROR_SUCCESS);
            uint64_t offeredAt = ClockNowMs();
            BOOL ok = calls.write(h, chunk + offset, static_cast<DWORD>(n - offset), &written);
            DWORD lastError = ok ? GetLastError() : LastErrorOr(ERROR_GEN_FAILURE);
            uint64_t answeredAt = ClockNowMs();
            written = std::min<DWORD>(written, static_cast<DWORD>(n - offset));
            offset += written;
            // The printer dropped the job at the agent's request.
            if (!written && lastError == ERROR_PRINT_CANCELLED) return WriteEnd::Cancelled;
            Offer now = written                      ? Offer::Taking
                        : lastError == ERROR_SUCCESS ? Offer::Waiting
                                                     : Offer::NoAnswer;
            if (now != Offer::NoAnswer) {
                silentSince = 0;
                silentOffer = 0;
            } else if (!silentSince) {
                // The first offer may have begun while the printer still answered.
                silentSince = answeredAt;
            } else {
                silentOffer = answeredAt - offeredAt;
            }
            if (now != shown) ShowOffer(jobId, now);
            shown = now;
            if (written) {
                zeroWrites = 0;
                continue;
            }
            if (now == Offer::NoAnswer && answeredAt - silentSince + silentOffer >= retryMs) {
                *error = lastError;
                return WriteEnd::Failed;
            }
            if (options.maxZeroWrites && ++zeroWrites >= options.maxZeroWrites) {
                *error = lastError ? lastError : ERROR_TIMEOUT;
                return WriteEnd::Failed;
            }
            if (!Pause(options.retryPauseMs, stop) || Raised(interrupt)) return WriteEnd::Stopped;
        }
    }
}

DWORD RunJob(const JobRecord& job, const JobClaim& claim, const std::atomic<bool>* stop,
             const std::atomic<bool>* interrupt) {
    DWORD lookup = ERROR_SUCCESS;
    auto printer = LoadPrinter(job.printer, ERROR_INVALID_PRINTER_NAME, &lookup);
    if (!printer) return lookup;
    std::u16string portMonitor = PortMonitorOf(printer->port);
    if (portMonitor.empty()) return ERROR_UNKNOWN_PORT;
    HANDLE hPortMonitor = nullptr;
    LPMONITOR2 pm2 = BuiltinPortMonitor2(portMonitor, &hPortMonitor);
    LPMONITOR pm9x = BuiltinPortMonitor(portMonitor);
    if (!pm2 || !pm9x) return ERROR_UNKNOWN_PRINT_MONITOR;
    LanguageMonitor* lm = nullptr;
    std::u16string lmName = LanguageMonitorOf(printer->driver);
    if (!lmName.empty() && !(lm = GetLanguageMonitor(lmName))) return ERROR_UNKNOWN_PRINT_MONITOR;

    SpoolFile data;
    if (!data.Open(JobDataPath(job.id))) return ERROR_FILE_NOT_FOUND;

    std::u16string port = printer->port, printerName = printer->name;
    std::u16string document = job.document, datatype = job.datatype;
    uint64_t retryMs = TransmissionRetryMs(portMonitor, printer->port);
    // The monitors see the job printing from the moment the port is opened.
    JobChange printing;
    printing.set = JOB_STATUS_PRINTING;
    printing.clear = kOutcomeBits | JOB_STATUS_RESTART;
    printing.statusText = u"";
    if (claim.Holds(job.id)) printing.held = true;
    ChangeJob(job.id, printing);
    HANDLE h = nullptr;
    PortCalls calls;
    SetLastError(ERROR_SUCCESS);
    BOOL opened;
    if (!lm) {
        bool nt = !Family9x();
        opened = nt ? pm2->pfnOpenPort(hPortMonitor, port.data(), &h)
                    : pm9x->pfnOpenPort(port.data(), &h);
        calls = nt ? CallsOf(*pm2) : CallsOf(*pm9x);
    } else if (lm->nt) {
        opened = lm->table2->pfnOpenPortEx(lm->hMonitor, hPortMonitor, port.data(),
                                           printerName.data(), &h, pm2);
        calls = CallsOf(*lm->table2);
    } else {
        opened = lm->table9x.pfnOpenPortEx(port.data(), printerName.data(), &h, pm9x);
        calls = CallsOf(lm->table9x);
    }
    if (!opened) return LastErrorOr(ERROR_NOT_READY);

    DOC_INFO_1W doc{document.data(), nullptr, datatype.data()};
    SetLastError(ERROR_SUCCESS);
    DWORD error = ERROR_SUCCESS;
    WriteEnd end = WriteEnd::Failed;
    if (!calls.startDoc(h, printerName.data(), job.id, 1, reinterpret_cast<LPBYTE>(&doc))) {
        error = LastErrorOr(ERROR_NOT_READY);
        // The port's code speaks of the connection below it (of a network endpoint
        // even on a USB port, of a device for an unplugged printer); the job says what
        // it means to the user.
        if (error == ERROR_PORT_UNREACHABLE || error == ERROR_TIMEOUT ||
            error == ERROR_DEVICE_NOT_CONNECTED) {
            JobChange why;
            why.statusText = kJobTextNoAnswerOnPort + port;
            ChangeJob(job.id, why);
        }
    } else {
        end =
            WriteJob(job.id, h, calls, data, GetRunnerOptions(), retryMs, stop, interrupt, &error);
        // From here on the printer has the whole job: should this process end
        // before the job does, the job is not sent again unasked (JobStore.cpp).
        if (end == WriteEnd::Done) ChangeStatus(job.id, JOB_STATUS_COMPLETE, 0);
        SetLastError(ERROR_SUCCESS);
        if (!calls.endDoc(h) && end == WriteEnd::Done) {
            // The printer stopped answering before it reported the job done.
            end = WriteEnd::Failed;
            error = LastErrorOr(ERROR_GEN_FAILURE);
            ShowOffer(job.id, Offer::NoAnswer);
        }
    }
    calls.close(h);

    if (end == WriteEnd::Cancelled || Cancelled(job.id)) {
        RemoveJob(job.id);
        return ERROR_PRINT_CANCELLED;
    }
    // What the monitor said of the last page does not make a job printed that did
    // not reach the printer whole.
    if (end == WriteEnd::Stopped) {
        JobChange back;
        back.set = JOB_STATUS_RESTART;
        back.clear = JOB_STATUS_PRINTING | kOutcomeBits;
        back.pagesPrinted = 0;
        back.statusText = u"";
        ChangeJob(job.id, back);
        return ERROR_CANCELLED;
    }
    if (end == WriteEnd::Failed) {
        ChangeStatus(job.id, JOB_STATUS_ERROR, JOB_STATUS_PRINTING | kOutcomeBits);
        return error;
    }
    JobRecord now;
    DWORD pages = GetJobRecord(job.id, &now) == ERROR_SUCCESS ? now.totalPages : 0;
    if (printer->attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS) {
        JobChange printed;
        printed.set = JOB_STATUS_PRINTED;
        printed.clear = JOB_STATUS_PRINTING | JOB_STATUS_ERROR | JOB_STATUS_COMPLETE;
        printed.pagesPrinted = pages;
        printed.statusText = u"";
        ChangeJob(job.id, printed);
    } else {
        RemoveJob(job.id);
    }
    return ERROR_SUCCESS;
}

void RecordOutcome(DWORD jobId, DWORD result) {
    RunnerState& s = State();
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        s.printing.erase(jobId);
        s.outcomes[jobId] = result;
        // Outcomes are for waiters right after the job; keep the list short.
        while (s.outcomes.size() > 1024) s.outcomes.erase(s.outcomes.begin());
    }
    s.changed.notify_all();
}

// Claims the job for this runner: in this process, for the outcome's waiters, and
// on the machine, so that nobody else prints it. False when someone has it.
bool Claim(DWORD jobId, JobClaim* claim) {
    {
        std::lock_guard<std::mutex> guard(State().mutex);
        if (!State().printing.insert(jobId).second) return false;
    }
    if (claim->TryTake(jobId) != ClaimResult::HeldElsewhere) return true;
    std::lock_guard<std::mutex> guard(State().mutex);
    State().printing.erase(jobId);
    return false;
}

DWORD PrintClaimed(DWORD jobId, JobClaim& claim, const std::atomic<bool>* stop,
                   const std::atomic<bool>* interrupt) {
    ServiceSessionScope service;
    JobRecord job;
    DWORD rc;
    if (GetJobRecord(jobId, &job) != ERROR_SUCCESS) {
        rc = ERROR_INVALID_PARAMETER;
    } else if (job.status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) {
        RemoveJob(jobId);
        rc = ERROR_PRINT_CANCELLED;
    } else if (job.holder && (SettleJob(jobId, &claim) == Settled::Removed ||
                              GetJobRecord(jobId, &job) != ERROR_SUCCESS)) {
        // Left half written by a process that ended.
        rc = ERROR_INVALID_PARAMETER;
    } else {
        // A job left printing by a runner that ended was queued again just now.
        rc = RunJob(job, claim, stop, interrupt);
        if (rc != ERROR_SUCCESS && rc != ERROR_PRINT_CANCELLED && rc != ERROR_CANCELLED) {
            // A job deleted while its port would not open goes rather than waits.
            if (Cancelled(jobId)) {
                RemoveJob(jobId);
                rc = ERROR_PRINT_CANCELLED;
            } else {
                ChangeStatus(jobId, JOB_STATUS_ERROR, JOB_STATUS_PRINTING | kOutcomeBits);
            }
        }
    }
    JobChange done;
    done.held = false;
    ChangeJob(jobId, done);
    claim.Release();
    // A delete that came as the job ended, and found it still in hand, is carried
    // out now that it is let go.
    SettleJob(jobId);
    RecordOutcome(jobId, rc);
    return rc;
}

// One pass over the printers: at most one job each. True when a job was handled.
bool RunPass(const std::atomic<bool>* stop) {
    TakeBackOrphans();
    bool handled = false;
    for (const auto& printer : LoadPrinters()) {
        if (*stop) break;
        if (printer.status & PRINTER_STATUS_PAUSED) continue;
        for (const auto& job : ListJobs(printer.name)) {
            if (!IsReadyToPrint(job)) continue;
            JobClaim claim;
            if (!Claim(job.id, &claim)) continue;
            PrintClaimed(job.id, claim, stop, nullptr);
            handled = true;
            break;
        }
    }
    return handled;
}

// Set while the background runner holds its pass: a stop it notices itself need
// not wait for it.
thread_local bool runnerHoldsPass = false;

void RunnerLoop() {
    RunnerState& s = State();
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(s.mutex);
            if (s.stop) return;
        }
        // A stopped spooler prints nothing; its monitors go with it, in whichever
        // process the runner runs. The service is asked inside the pass, so that a
        // stop in this process waits for the pass rather than slip in before it.
        bool handled = false;
        {
            std::lock_guard<std::mutex> pass(s.passMutex);
            runnerHoldsPass = true;
            if (svc::ServiceRunning(svc::kSpoolerService))
                handled = RunPass(&s.stop);
            else
                ResetLanguageMonitors();
            runnerHoldsPass = false;
        }
        if (handled) continue;
        std::unique_lock<std::mutex> lock(s.mutex);
        s.changed.wait_for(lock, ClockToReal(100), [&] { return s.stop.load(); });
    }
}

}  // namespace

bool IsReadyToPrint(const JobRecord& job) {
    constexpr DWORD kNotReady = JOB_STATUS_SPOOLING | JOB_STATUS_PAUSED | JOB_STATUS_ERROR |
                                JOB_STATUS_PRINTED | JOB_STATUS_PRINTING | JOB_STATUS_COMPLETE |
                                JOB_STATUS_DELETING | JOB_STATUS_DELETED;
    return !(job.status & kNotReady);
}

void SetRunnerOptions(const RunnerOptions& options) {
    std::lock_guard<std::mutex> guard(State().mutex);
    State().options = options;
}

RunnerOptions GetRunnerOptions() {
    std::lock_guard<std::mutex> guard(State().mutex);
    return State().options;
}

DWORD PrintJob(DWORD jobId, const std::atomic<bool>* interrupt) {
    JobRecord job;
    if (GetJobRecord(jobId, &job) != ERROR_SUCCESS) return ERROR_INVALID_PARAMETER;
    if (job.status & JOB_STATUS_SPOOLING) return ERROR_INVALID_PRINTER_STATE;
    JobClaim claim;
    if (!Claim(jobId, &claim)) return ERROR_INVALID_PRINTER_STATE;
    return PrintClaimed(jobId, claim, nullptr, interrupt);
}

void StartRunner() {
    RunnerState& s = State();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (s.running) return;
    s.stop = false;
    s.running = true;
    s.thread = std::thread(RunnerLoop);
}

void StopRunner() {
    RunnerState& s = State();
    std::thread thread;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        if (!s.running) return;
        s.stop = true;
        s.running = false;
        thread = std::move(s.thread);
    }
    s.changed.notify_all();
    thread.join();
}

bool WaitForJobOutcome(DWORD jobId, DWORD timeoutMs, DWORD* result) {
    RunnerState& s = State();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.changed.wait_for(lock, ClockToReal(timeoutMs),
                            [&] { return s.outcomes.count(jobId) != 0; }))
        return false;
    if (result) *result = s.outcomes[jobId];
    return true;
}

bool LanguageMonitorLoaded(std::u16string_view name) {
    RunnerState& s = State();
    std::lock_guard<std::mutex> guard(s.monitorsMutex);
    for (const auto& [id, lm] : s.monitors)
        if (NamesEqualNoCase(std::u16string_view(id).substr(3), name)) return true;
    return false;
}

void SpoolerServiceStopped() {
    // The pass in hand ends with its job; the next finds the service stopped.
    if (!runnerHoldsPass) {
        std::lock_guard<std::mutex> pass(State().passMutex);
    }
    ResetLanguageMonitors();
}

void ResetLanguageMonitors() {
    RunnerState& s = State();
    std::map<std::u16string, std::unique_ptr<LanguageMonitor>> monitors;
    {
        std::lock_guard<std::mutex> guard(s.monitorsMutex);
        monitors.swap(s.monitors);
    }
    ServiceSessionScope service;
    for (auto& [id, lm] : monitors) {
        if (lm->nt && lm->table2 && lm->table2->cbSize >= MONITOR2_SIZE_WITH_SHUTDOWN_32 &&
            lm->table2->pfnShutdown)
            lm->table2->pfnShutdown(lm->hMonitor);
        if (lm->registryRoot) RegCloseKey(lm->registryRoot);
        FreeLibrary(lm->module);
    }
}

}  // namespace plat::spool
