/*
 * Queries, starts, stops and reconfigures Windows services by name, and applies this to "wzcsvc"
 * with waiting added. The by-name functions open their own manager and service handles for each
 * call and return a Win32 code. Start and stop only issue a request, so the class methods repeat
 * request, pause and query until the state changes or the attempts run out. They return nothing,
 * so a caller that depends on the outcome has to query again.
 */
#include "WiFiHelper.h"

#include "WifiLog.h"

namespace {

const char kWzcService[] = "wzcsvc";
constexpr int kAttempts = 49;
// With 49 attempts the pauses add up to at most 4.9 seconds.
constexpr DWORD kAttemptWaitMs = 100;

// A service control manager or service handle, closed at the end of its scope.
class ServiceHandle {
public:
    explicit ServiceHandle(SC_HANDLE handle) : handle_(handle) {}
    ~ServiceHandle() {
        if (handle_) ::CloseServiceHandle(handle_);
    }
    // A copy would close the same handle a second time.
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
    SC_HANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    SC_HANDLE handle_;
};

// Keeps a failure from being reported as 0, which callers read as success. In a return statement
// it is evaluated before the local ServiceHandle objects are destroyed, so closing them cannot
// overwrite the error.
DWORD LastErrorOr(DWORD fallback) {
    DWORD error = ::GetLastError();
    return error ? error : fallback;
}

}  // namespace

DWORD IsServiceRunning(LPCSTR name, bool& running) {
    // Set first, so every error return leaves the caller with false.
    running = false;
    ServiceHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return LastErrorOr(ERROR_GEN_FAILURE);
    // Declared after manager and therefore closed before it. Only the right to query is requested
    // on the service.
    ServiceHandle service(::OpenServiceA(manager.Get(), name, SERVICE_QUERY_STATUS));
    if (!service) return LastErrorOr(ERROR_GEN_FAILURE);
    SERVICE_STATUS status = {};
    if (!::QueryServiceStatus(service.Get(), &status)) return LastErrorOr(ERROR_GEN_FAILURE);
    // The transitional states count as not running: a service that is still starting gives false.
    running = status.dwCurrentState == SERVICE_RUNNING;
    return ERROR_SUCCESS;
}

DWORD StartServiceByName(LPCSTR name) {
    bool running = false;
    // A failed query does not end the call; the start is tried anyway and its own error is
    // returned.
    if (IsServiceRunning(name, running) == ERROR_SUCCESS && running) return ERROR_SUCCESS;
    ServiceHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return LastErrorOr(ERROR_GEN_FAILURE);
    ServiceHandle service(::OpenServiceA(manager.Get(), name, SERVICE_START));
    if (!service) return LastErrorOr(ERROR_GEN_FAILURE);
    // Success means the request was accepted. The service may still be starting, which is why
    // StartWzcService pauses and queries.
    if (!::StartServiceA(service.Get(), 0, nullptr)) return LastErrorOr(ERROR_GEN_FAILURE);
    return ERROR_SUCCESS;
}

DWORD StopServiceByName(LPCSTR name) {
    bool running = false;
    // Because only the running state counts, a service already on its way to stopping returns 0
    // here without a second stop request.
    if (IsServiceRunning(name, running) == ERROR_SUCCESS && !running) return ERROR_SUCCESS;
    ServiceHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return LastErrorOr(ERROR_GEN_FAILURE);
    ServiceHandle service(::OpenServiceA(manager.Get(), name, SERVICE_ALL_ACCESS));
    if (!service) return LastErrorOr(ERROR_GEN_FAILURE);
    SERVICE_STATUS status = {};
    if (!::ControlService(service.Get(), SERVICE_CONTROL_STOP, &status))
        return LastErrorOr(ERROR_GEN_FAILURE);
    return ERROR_SUCCESS;
}

DWORD SetServiceStartOnDemand(LPCSTR name) {
    ServiceHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return LastErrorOr(ERROR_GEN_FAILURE);
    ServiceHandle service(::OpenServiceA(manager.Get(), name, SERVICE_ALL_ACCESS));
    if (!service) return LastErrorOr(ERROR_GEN_FAILURE);
    // SERVICE_NO_CHANGE and the null pointers tell Windows to keep the service type, error
    // control, path, account and other settings.
    if (!::ChangeServiceConfigA(service.Get(), SERVICE_NO_CHANGE, SERVICE_DEMAND_START,
                                SERVICE_NO_CHANGE, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr))
        return LastErrorOr(ERROR_GEN_FAILURE);
    return ERROR_SUCCESS;
}

bool CWiFiHelper::IsWzcServiceRunning() {
    bool running = false;
    // The error code can be dropped because running is already false on failure.
    IsServiceRunning(kWzcService, running);
    WifiLog("CWiFiHelper::IsWzcServiceRunning() : %s", running ? "true" : "false");
    return running;
}

void CWiFiHelper::StartWzcService() {
    if (IsWzcServiceRunning()) return;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // The result is ignored on purpose of the loop: the query after the pause decides whether
        // another attempt follows.
        StartServiceByName(kWzcService);
        ::Sleep(kAttemptWaitMs);
        if (IsWzcServiceRunning()) return;
    }
    WifiLog("ERROR : CWiFiHelper::StartWzcService() : unable to start the service");
}

void CWiFiHelper::StopWzcService() {
    if (!IsWzcServiceRunning()) return;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        StopServiceByName(kWzcService);
        ::Sleep(kAttemptWaitMs);
        if (!IsWzcServiceRunning()) return;
    }
    WifiLog("ERROR : CWiFiHelper::StopWzcService() : unable to stop the service");
}

void CWiFiHelper::ChangeWzcServiceStartingModeToOnDemand() { SetServiceStartOnDemand(kWzcService); }
