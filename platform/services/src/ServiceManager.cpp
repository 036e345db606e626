// The service control manager's API: handles of this process on the services the
// root keeps (ServiceStore.h).
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "ServiceStore.h"
#include "machine/Clock.h"
#include "machine/Unicode.h"
#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "plat/Paths.h"
#include "win32/errors.h"

namespace plat::svc {
namespace {

// One open handle: the service it names and the rights it was opened with. The pointer goes into
// the built-in service table, which lives as long as the program, so an entry owns nothing and can
// be copied freely.
struct HandleEntry {
    const ServiceInfo* service = nullptr;  // null for a manager's handle
    DWORD access = 0;
};

// The handles open in this process. The mutex guards both the map and the counter. The services'
// own state is not here but in the root's files, so closing a handle changes no service.
struct HandleTable {
    std::mutex mutex;
    std::map<SC_HANDLE, HandleEntry> entries;
    // Raised by 4 before use, so the first handle is 0x5C4 and none is null. Values are not reused
    // after a close, so a stale handle is not found instead of reaching another entry.
    uintptr_t next = 0x5C0;
};

// Allocated on first use and never deleted, so calls made while static objects are being destroyed
// at exit still find a live table.
HandleTable& Handles() {
    static HandleTable* table = new HandleTable;
    return *table;
}

SC_HANDLE AddHandle(const HandleEntry& entry) {
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> guard(t.mutex);
    t.next += 4;
    SC_HANDLE handle = reinterpret_cast<SC_HANDLE>(t.next);
    t.entries[handle] = entry;
    return handle;
}

// Hands back a copy, so the lock is free again before the caller does any file work. If another
// thread closes the handle meanwhile, the call in progress still completes on its copy.
std::optional<HandleEntry> FindHandle(SC_HANDLE handle) {
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> guard(t.mutex);
    auto it = t.entries.find(handle);
    if (it == t.entries.end()) return std::nullopt;
    return it->second;
}

// The service behind a handle with the rights asked for; else the last error is set.
const ServiceInfo* ServiceWith(SC_HANDLE handle, DWORD rights) {
    std::optional<HandleEntry> entry = FindHandle(handle);
    // A manager's handle is in the table too, but has no service and counts as invalid here.
    if (!entry || !entry->service) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // All the requested bits must be present: access 0x0014 passes for SERVICE_START (0x0010),
    // while 0x0004 is denied. Rights of 0 pass for any service handle, which ControlService uses
    // for controls it does not know.
    if ((entry->access & rights) != rights) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return entry->service;
}

// An absent database means the caller passed null and gets the active one; a name that was given
// has to match it. The access is stored with the handle as asked.
SC_HANDLE OpenManager(const std::u16string& machine, std::optional<std::u16string> database,
                      DWORD access) {
    if (!machine.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    if (database && !NamesEqualNoCase(*database, SERVICES_ACTIVE_DATABASEW)) {
        SetLastError(ERROR_DATABASE_DOES_NOT_EXIST);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return AddHandle({nullptr, access});
}

SC_HANDLE OpenNamedService(SC_HANDLE manager, const std::string& name, DWORD access) {
    std::optional<HandleEntry> entry = FindHandle(manager);
    // The reverse of the test in ServiceWith: an entry that names a service cannot open another
    // one. The handle is judged before the name, so a bad handle wins over an unknown service.
    if (!entry || entry->service) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const ServiceInfo* service = FindService(name);
    if (!service) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    // The rights are recorded here and tested later, when ServiceWith looks the handle up for an
    // operation.
    return AddHandle({service, access});
}

// The decision is made inside ChangeRecord, under the file lock, so two processes cannot both
// start the same stopped service. The lambda reports through two variables: started, or failure
// with its error; neither set means the service was not stopped.
BOOL Start(SC_HANDLE handle) {
    const ServiceInfo* service = ServiceWith(handle, SERVICE_START);
    if (!service) return FALSE;
    bool started = false;
    DWORD failure = ERROR_SUCCESS;
    // The lambda may have run even when ChangeRecord fails, because the write comes last. The
    // result is therefore checked before started and failure are used, and nothing is logged for a
    // start that was not stored.
    if (!ChangeRecord(*service, [&](ServiceRecord& record) {
            if (record.state != SERVICE_STOPPED) return;
            if (record.startType == SERVICE_DISABLED) {
                failure = ERROR_SERVICE_DISABLED;
                return;
            }
            // With failures at 2, two starts answer the scripted error and the third goes through.
            // A disabled service is refused before this point and uses up none of them.
            if (record.start.failures > 0) {
                --record.start.failures;
                failure = record.start.error;
                return;
            }
            // Loads the countdown that QueryServiceStatus works off; with 0 polls the service runs
            // at once.
            record.pollsLeft = record.start.pendingPolls;
            record.state = record.pollsLeft ? SERVICE_START_PENDING : SERVICE_RUNNING;
            started = true;
        }))
        return FailWith(ERROR_CANTWRITE);
    AppendRequest(*service, started ? "start" : failure ? "start failed" : "start refused");
    if (failure) return FailWith(failure);
    if (!started) return FailWith(ERROR_SERVICE_ALREADY_RUNNING);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL ChangeStartType(SC_HANDLE handle, DWORD startType) {
    const ServiceInfo* service = ServiceWith(handle, SERVICE_CHANGE_CONFIG);
    if (!service) return FALSE;
    // SERVICE_NO_CHANGE is 0xFFFFFFFF, so it has to be taken out before the range check below,
    // which would refuse it.
    if (startType == SERVICE_NO_CHANGE) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    if (startType > SERVICE_DISABLED) return FailWith(ERROR_INVALID_PARAMETER);
    // Only the start type changes: a running service that becomes disabled keeps running, and the
    // next Start from the stopped state is what refuses.
    if (!ChangeRecord(*service, [&](ServiceRecord& record) { record.startType = startType; }))
        return FailWith(ERROR_CANTWRITE);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace
}  // namespace plat::svc

using namespace plat::svc;

SC_HANDLE WINAPI OpenSCManagerA(LPCSTR lpMachineName, LPCSTR lpDatabaseName,
                                DWORD dwDesiredAccess) {
    std::optional<std::u16string> database;
    if (lpDatabaseName) database = plat::AnsiToWide(lpDatabaseName);
    // A null machine name becomes an empty string, which OpenManager takes as the local machine.
    return OpenManager(lpMachineName ? plat::AnsiToWide(lpMachineName) : u"", database,
                       dwDesiredAccess);
}

SC_HANDLE WINAPI OpenSCManagerW(LPCWSTR lpMachineName, LPCWSTR lpDatabaseName,
                                DWORD dwDesiredAccess) {
    std::optional<std::u16string> database;
    if (lpDatabaseName) database = std::u16string(lpDatabaseName);
    return OpenManager(lpMachineName ? std::u16string(lpMachineName) : u"", database,
                       dwDesiredAccess);
}

SC_HANDLE WINAPI OpenServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName, DWORD dwDesiredAccess) {
    if (!lpServiceName) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    return OpenNamedService(hSCManager, lpServiceName, dwDesiredAccess);
}

SC_HANDLE WINAPI OpenServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, DWORD dwDesiredAccess) {
    if (!lpServiceName) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    // FindService compares narrow names, so the wide name is converted first.
    return OpenNamedService(hSCManager, plat::Utf16ToUtf8(lpServiceName), dwDesiredAccess);
}

BOOL WINAPI QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus) {
    const ServiceInfo* service = ServiceWith(hService, SERVICE_QUERY_STATUS);
    if (!service) return FALSE;
    if (!lpServiceStatus) return plat::FailWith(ERROR_INVALID_PARAMETER);
    // A start pending lasts its scripted number of queries.
    ServiceRecord seen;
    // The query itself moves a pending start on, with no timer involved. With 2 polls left, two
    // queries show SERVICE_START_PENDING (2 to 1, then 1 to 0) and the third turns the record to
    // SERVICE_RUNNING and shows that. If the step cannot be stored, the query answers from
    // ReadRecord instead of failing.
    if (!ChangeRecord(*service, [&](ServiceRecord& record) {
            if (record.state == SERVICE_START_PENDING) {
                if (record.pollsLeft == 0)
                    record.state = SERVICE_RUNNING;
                else
                    --record.pollsLeft;
            }
            seen = record;
        }))
        seen = ReadRecord(*service);
    *lpServiceStatus = StatusOf(*service, seen);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WINAPI ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus) {
    // Controls not listed below keep rights of 0, so they pass the access check and end as
    // ERROR_INVALID_SERVICE_CONTROL. Pause and continue end there too, but only for a handle that
    // has their right.
    DWORD rights = 0;
    if (dwControl == SERVICE_CONTROL_STOP)
        rights = SERVICE_STOP;
    else if (dwControl == SERVICE_CONTROL_INTERROGATE)
        rights = SERVICE_INTERROGATE;
    else if (dwControl == SERVICE_CONTROL_PAUSE || dwControl == SERVICE_CONTROL_CONTINUE)
        rights = SERVICE_PAUSE_CONTINUE;
    const ServiceInfo* service = ServiceWith(hService, rights);
    if (!service) return FALSE;
    if (!lpServiceStatus) return plat::FailWith(ERROR_INVALID_PARAMETER);
    DWORD error = ERROR_SUCCESS;
    ServiceRecord after;
    // A refused control sets error and leaves the state alone. Interrogate does not count down a
    // pending start, unlike QueryServiceStatus.
    bool ok = ChangeRecord(*service, [&](ServiceRecord& record) {
        if (dwControl == SERVICE_CONTROL_STOP) {
            if (record.state == SERVICE_STOPPED)
                error = ERROR_SERVICE_NOT_ACTIVE;
            else if (record.state != SERVICE_RUNNING)
                error = ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
            else {
                // The base for both the end of a slow stop and its check point. With no pending
                // time the record is stopped right here, and ChangeRecord runs ServiceStopped
                // before it returns.
                record.stopRequestedAt = plat::ClockNowMs();
                record.state = record.script.pendingMs ? SERVICE_STOP_PENDING : SERVICE_STOPPED;
            }
        } else if (dwControl == SERVICE_CONTROL_INTERROGATE) {
            if (record.state == SERVICE_STOPPED) error = ERROR_SERVICE_NOT_ACTIVE;
        } else {
            error = ERROR_INVALID_SERVICE_CONTROL;
        }
        // Copied on refusal as well, so the caller's status is filled before the error is
        // returned.
        after = record;
    });
    if (!ok) return plat::FailWith(ERROR_CANTWRITE);
    *lpServiceStatus = StatusOf(*service, after);
    if (dwControl == SERVICE_CONTROL_STOP)
        AppendRequest(*service, error == ERROR_SUCCESS ? "stop" : "stop refused");
    if (error != ERROR_SUCCESS) return plat::FailWith(error);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WINAPI StartServiceA(SC_HANDLE hService, DWORD, LPCSTR*) { return Start(hService); }

BOOL WINAPI StartServiceW(SC_HANDLE hService, DWORD, LPCWSTR*) { return Start(hService); }

BOOL WINAPI ChangeServiceConfigA(SC_HANDLE hService, DWORD, DWORD dwStartType, DWORD, LPCSTR,
                                 LPCSTR, LPDWORD, LPCSTR, LPCSTR, LPCSTR, LPCSTR) {
    return ChangeStartType(hService, dwStartType);
}
BOOL WINAPI ChangeServiceConfigW(SC_HANDLE hService, DWORD, DWORD dwStartType, DWORD, LPCWSTR,
                                 LPCWSTR, LPDWORD, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR) {
    return ChangeStartType(hService, dwStartType);
}
BOOL WINAPI CloseServiceHandle(SC_HANDLE hSCObject) {
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> guard(t.mutex);
    // Nothing is erased for a null, unknown or already closed handle, and that is the error case.
    if (t.entries.erase(hSCObject) == 0) return plat::FailWith(ERROR_INVALID_HANDLE);
    return TRUE;
}
