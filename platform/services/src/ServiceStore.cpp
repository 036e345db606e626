/*
 * Keeps the state, scripts and start type of the built-in services in small text files under the
 * machine root, and a log of requests beside them. Reads and changes of a record both go through
 * ChangeRecord, which locks the file, settles a stop whose time is over, applies the caller's
 * change and writes the record back if it differs. No timer runs: a slow stop ends when some call
 * next looks at the record, so even a read can write the file and set off ServiceStopped. The
 * control surface at the end finds a service by name and uses the same path.
 */
#include "ServiceStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "SpoolerService.h"
#include "machine/Clock.h"
#include "machine/Root.h"

namespace plat::svc {
namespace {

// The address of an entry is the identity of its service, and handles keep it. The spooler has to
// stay first, because ServiceStopped recognises it by position.
constexpr ServiceInfo kServices[] = {
    {kSpoolerService, SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS},
    {kWzcService, SERVICE_WIN32_SHARE_PROCESS},
};

// The name is lowered, so "Spooler" gives "<root>/services/spooler"; callers add the extension.
// The folder is made on each call, so a file can be opened in it right away.
std::string FileBase(const ServiceInfo& service) {
    std::string name = service.name;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string folder = RootPath() + "/services";
    MakeOwnerFolder(folder);
    return folder + "/" + name;
}

// An open, locked state file; unlocked and closed at the end of its scope.
class LockedFile {
public:
    explicit LockedFile(const std::string& path) : fd_(OpenOwnerFile(path, O_RDWR)) {
        // Waits until the current holder lets go. The lock belongs to this open of the file, so it
        // also keeps out other threads of the process, and a change function that called
        // ChangeRecord for its own service would wait forever. A failed lock is treated like a
        // failed open.
        if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~LockedFile() {
        if (fd_ >= 0) close(fd_);  // closing drops the lock
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    bool ok() const { return fd_ >= 0; }

    // A file never written holds the record of a fresh machine.
    ServiceRecord Read() const {
        ServiceRecord record;
        char text[256] = {};
        ssize_t n = pread(fd_, text, sizeof text - 1, 0);
        if (n <= 0) return record;
        unsigned state = 0, pending = 0, hint = 0, step = 0;
        // The error and start type begin with the record's defaults.
        unsigned polls = 0, failures = 0, error = record.start.error, left = 0,
                 startType = record.startType;
        unsigned long long at = 0;
        int fields = std::sscanf(text, "%u %llu %u %u %u %u %u %u %u %u", &state, &at, &pending,
                                 &hint, &step, &polls, &failures, &error, &left, &startType);
        // Five fields are enough for the state and the stop script; "1 0 0 0 0" reads as stopped
        // with default start settings. States outside 1 to 4 are ignored.
        if (fields >= 5 && state >= SERVICE_STOPPED && state <= SERVICE_RUNNING) {
            record.state = state;
            record.stopRequestedAt = at;
            record.script = {pending, hint, step};
        }
        // The start settings are taken together or not at all.
        if (fields == 10 && startType <= SERVICE_DISABLED) {
            record.start = {polls, failures, error};
            record.pollsLeft = left;
            record.startType = startType;
        }
        return record;
    }
    bool Write(const ServiceRecord& r) const {
        // Ten numbers need at most 120 characters, within this buffer and the 255 that Read takes.
        // The order of the fields must match the format in Read.
        char text[256];
        int n =
            std::snprintf(text, sizeof text, "%u %llu %u %u %u %u %u %u %u %u\n", r.state,
                          static_cast<unsigned long long>(r.stopRequestedAt), r.script.pendingMs,
                          r.script.waitHintMs, r.script.checkPointMs, r.start.pendingPolls,
                          r.start.failures, r.start.error, r.pollsLeft, r.startType);
        // Emptied first, so that a shorter line leaves no tail of the old one. A partial write
        // counts as failure.
        return ftruncate(fd_, 0) == 0 && pwrite(fd_, text, static_cast<size_t>(n), 0) == n;
    }

private:
    int fd_;
};

// A stop pending whose time is over has stopped.
bool Settle(ServiceRecord& record) {
    if (record.state != SERVICE_STOP_PENDING) return false;
    // A stop requested at 1000 with 500 ms pending is still pending at 1499 and stopped at 1500.
    if (ClockNowMs() - record.stopRequestedAt < record.script.pendingMs) return false;
    record.state = SERVICE_STOPPED;
    return true;
}

}  // namespace

const ServiceInfo* FindService(std::string_view name) {
    for (const ServiceInfo& service : kServices) {
        std::string_view known = service.name;
        if (known.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < known.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(known[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same) return &service;
    }
    return nullptr;
}

bool ChangeRecord(const ServiceInfo& service, const std::function<void(ServiceRecord&)>& change,
                  bool* stopped) {
    // Set inside the block and used after it: the lock is released at the inner brace, so what
    // ServiceStopped runs may look at the record itself.
    bool wentDown = false;
    {
        LockedFile file(FileBase(service) + ".state");
        if (!file.ok()) return false;
        const ServiceRecord stored = file.Read();
        ServiceRecord record = stored;
        Settle(record);
        if (change) change(record);
        // Compares the stored state with the final one, which covers a stop by time and a stop by
        // the change alike. Once stopped is stored, later calls see no transition and do not
        // report it again.
        wentDown = stored.state != SERVICE_STOPPED && record.state == SERVICE_STOPPED;
        // The runner asks every look: a record that did not change is not rewritten.
        if (!(record == stored) && !file.Write(record)) return false;
    }
    if (stopped) *stopped = wentDown;
    if (wentDown) ServiceStopped(service);
    return true;
}

ServiceRecord ReadRecord(const ServiceInfo& service, bool* stopped) {
    ServiceRecord result;
    bool ok = ChangeRecord(
        service, [&](ServiceRecord& record) { result = record; }, stopped);
    // When the root cannot keep the record, the answer is a fresh one, which is running.
    return ok ? result : ServiceRecord{};
}

SERVICE_STATUS StatusOf(const ServiceInfo& service, const ServiceRecord& record) {
    SERVICE_STATUS status = {};
    status.dwServiceType = service.type;
    status.dwCurrentState = record.state;
    if (record.state == SERVICE_RUNNING)
        status.dwControlsAccepted = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN;
    if (record.state == SERVICE_STOP_PENDING) {
        // With a step of 100 ms and 250 ms elapsed the check point is 1 + 2 = 3. A step of 0 holds
        // it at 1 and avoids dividing by zero.
        uint64_t elapsed = ClockNowMs() - record.stopRequestedAt;
        status.dwCheckPoint = 1 + (record.script.checkPointMs
                                       ? static_cast<DWORD>(elapsed / record.script.checkPointMs)
                                       : 0);
        status.dwWaitHint = record.script.waitHintMs;
    }
    return status;
}

void AppendRequest(const ServiceInfo& service, const char* request) {
    std::string line = std::string(request) + "\n";
    int fd = OpenOwnerFile(FileBase(service) + ".requests", O_WRONLY | O_APPEND);
    // A request that cannot be logged is dropped; the control's own result does not depend on the
    // log.
    if (fd < 0) return;
    // One write per line, so the requests of several processes never mix.
    ssize_t written = write(fd, line.data(), line.size());
    (void)written;
    close(fd);
}

std::vector<std::string> ReadRequests(const ServiceInfo& service) {
    std::vector<std::string> requests;
    // A log that does not exist yet yields no lines, so the result is empty.
    std::ifstream in(FileBase(service) + ".requests");
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) requests.push_back(line);
    return requests;
}

void ServiceStopped(const ServiceInfo& service) {
    // Compares addresses, so the argument must be the table's own entry and not a copy.
    if (&service == &kServices[0]) spool::SpoolerServiceStopped();
}

// ---- the control surface --------------------------------------------------------

bool SetSlowStop(std::string_view name, const SlowStop& script) {
    // Takes effect on a stop already pending too, since Settle reads the script from the record at
    // each look.
    const ServiceInfo* service = FindService(name);
    return service &&
           ChangeRecord(*service, [&](ServiceRecord& record) { record.script = script; });
}

bool SetSlowStart(std::string_view name, const SlowStart& script) {
    const ServiceInfo* service = FindService(name);
    // A start already pending keeps its countdown, which is held apart in pollsLeft.
    return service && ChangeRecord(*service, [&](ServiceRecord& record) { record.start = script; });
}

DWORD ServiceStartType(std::string_view name) {
    const ServiceInfo* service = FindService(name);
    return service ? ReadRecord(*service).startType : 0;
}

DWORD ServiceState(std::string_view name) {
    const ServiceInfo* service = FindService(name);
    // An unknown name answers 0, which is none of the service states.
    return service ? ReadRecord(*service).state : 0;
}

bool SetServiceState(std::string_view name, DWORD state) {
    const ServiceInfo* service = FindService(name);
    // Only the two settled states can be set. This skips the scripts, the start type and the
    // request log, but going to stopped still runs ServiceStopped.
    if (!service || (state != SERVICE_STOPPED && state != SERVICE_RUNNING)) return false;
    return ChangeRecord(*service, [&](ServiceRecord& record) { record.state = state; });
}

bool ServiceRunning(std::string_view name) { return ServiceState(name) == SERVICE_RUNNING; }

std::vector<std::string> ServiceRequests(std::string_view name) {
    const ServiceInfo* service = FindService(name);
    return service ? ReadRequests(*service) : std::vector<std::string>{};
}

void ResetServices() {
    for (const ServiceInfo& service : kServices) {
        // The state file is overwritten under its lock, not removed, so processes waiting for it
        // go on sharing the same file.
        ChangeRecord(service, [](ServiceRecord& record) { record = ServiceRecord{}; });
        std::remove((FileBase(service) + ".requests").c_str());
    }
}

}  // namespace plat::svc
