// The services' state as the machine root keeps it: one small record per service
// in "<root>/services/<name>.state", read and changed under a file lock so every
// process of the root sees one state; the accepted requests in
// "<root>/services/<name>.requests".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/Services.h"
#include "win32/services.h"

namespace plat::svc {

// A built-in service: its name as the manager spells it and its type.
struct ServiceInfo {
    const char* name;
    DWORD type;
};
// The built-in service of that name (any case), or null.
const ServiceInfo* FindService(std::string_view name);

struct ServiceRecord {
    DWORD state = SERVICE_RUNNING;
    uint64_t stopRequestedAt = 0;  // layer clock, ms
    SlowStop script;
    SlowStart start;
    DWORD pollsLeft = 0;  // status queries that still show a start pending
    DWORD startType = SERVICE_AUTO_START;
    bool operator==(const ServiceRecord& o) const {
        return state == o.state && stopRequestedAt == o.stopRequestedAt &&
               script.pendingMs == o.script.pendingMs && script.waitHintMs == o.script.waitHintMs &&
               script.checkPointMs == o.script.checkPointMs &&
               start.pendingPolls == o.start.pendingPolls && start.failures == o.start.failures &&
               start.error == o.start.error && pollsLeft == o.pollsLeft && startType == o.startType;
    }
};

// Reads the service's record, lets `change` alter it, writes it back, all under
// the lock. A stop pending whose time is over is stopped before `change` sees it;
// *stopped tells whether the record went to SERVICE_STOPPED in this call (by the
// time passing or by `change`). False when the root cannot keep the record.
bool ChangeRecord(const ServiceInfo& service, const std::function<void(ServiceRecord&)>& change,
                  bool* stopped = nullptr);
// The record as it stands now (stopped when its stop time is over).
ServiceRecord ReadRecord(const ServiceInfo& service, bool* stopped = nullptr);
// The status a query shows for the record.
SERVICE_STATUS StatusOf(const ServiceInfo& service, const ServiceRecord& record);

void AppendRequest(const ServiceInfo& service, const char* request);
std::vector<std::string> ReadRequests(const ServiceInfo& service);

// What happens in this process when a service has stopped.
void ServiceStopped(const ServiceInfo& service);

}  // namespace plat::svc
