/*
 * Stops or starts a service by name and blocks until the service manager reports the wanted state
 * or the wait is given up. Both entry points open the manager, then the service, issue their
 * request and pass the service handle to one shared polling loop. The loop judges progress by
 * state and check point, and the handles close in reverse order on every return.
 */
#include "ServiceWait.h"

namespace {

constexpr DWORD kServiceTimeoutMs = 15000;

// A handle of the service manager, closed at the end of its scope.
class ScHandle {
public:
    explicit ScHandle(SC_HANDLE handle) : handle_(handle) {}
    ~ScHandle() {
        if (handle_) CloseServiceHandle(handle_);
    }
    ScHandle(const ScHandle&) = delete;
    ScHandle& operator=(const ScHandle&) = delete;
    SC_HANDLE get() const { return handle_; }

private:
    SC_HANDLE handle_;
};

}  // namespace

bool WaitForServiceState(SC_HANDLE service, DWORD wanted, SERVICE_STATUS* status, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    bool first = true;
    DWORD lastState = 0, lastCheckPoint = 0;
    for (;;) {
        if (!QueryServiceStatus(service, status)) return false;
        if (status->dwCurrentState == wanted) return true;
        // The unsigned difference stays right when the tick count wraps round to zero during the
        // wait.
        if (GetTickCount() - start > timeoutMs) {
            SetLastError(ERROR_TIMEOUT);
            return false;
        }
        // The first poll has no earlier state to compare with, so it cannot count as a standstill.
        if (!first && status->dwCurrentState == lastState && status->dwCheckPoint <= lastCheckPoint)
            return false;
        first = false;
        lastState = status->dwCurrentState;
        lastCheckPoint = status->dwCheckPoint;
        const DWORD hint = status->dwWaitHint;
        // A hint of 0, or of 5000 and more, is replaced by 500 ms: sleeping through a hint of
        // 30000 would overrun the 15 s limit.
        Sleep(hint >= 1 && hint <= 4999 ? hint : 500);
    }
}

bool StopServiceAndWait(const char* name) {
    ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager.get()) return false;
    ScHandle service(OpenServiceA(manager.get(), name, SERVICE_ALL_ACCESS));
    if (!service.get()) return false;
    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service.get(), &status)) return false;
    // A stopped service refuses the stop control, so this case is answered before ControlService
    // is tried.
    if (status.dwCurrentState == SERVICE_STOPPED) return true;
    return ControlService(service.get(), SERVICE_CONTROL_STOP, &status) &&
           WaitForServiceState(service.get(), SERVICE_STOPPED, &status, kServiceTimeoutMs);
}

bool StartServiceAndWait(const char* name) {
    ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager.get()) return false;
    ScHandle service(OpenServiceA(manager.get(), name, SERVICE_ALL_ACCESS));
    if (!service.get()) return false;
    if (!StartServiceA(service.get(), 0, nullptr))
        return GetLastError() == ERROR_SERVICE_ALREADY_RUNNING;
    SERVICE_STATUS status{};
    return WaitForServiceState(service.get(), SERVICE_RUNNING, &status, kServiceTimeoutMs);
}
