// The services of the machine root as tests and the demo set them up and watch
// them: a scripted slow stop, a service's state, and the requests it was sent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win32/types.h"

namespace plat::svc {

// The print spooler's service name.
inline constexpr const char* kSpoolerService = "Spooler";
// The wireless configuration service's name.
inline constexpr const char* kWzcService = "wzcsvc";

// How the next stops of a service go: stop pending for pendingMs of the layer
// clock (measured from the stop request by the clock of the process that asks for
// the status), showing waitHintMs as its wait hint and a check point that starts
// at 1 and grows by one every checkPointMs (0: never grows, a stop that seems
// stuck). A pendingMs of 0 stops at once, as without a script.
struct SlowStop {
    DWORD pendingMs = 0;
    DWORD waitHintMs = 0;
    DWORD checkPointMs = 0;
};
// False for an unknown service.
PLATFORM_API bool SetSlowStop(std::string_view service, const SlowStop& script);

// How the next starts of a service go: the next `failures` start requests fail
// with `error` (the service stays stopped); an accepted start shows
// SERVICE_START_PENDING to the next `pendingPolls` status queries (of any process
// of the root) and SERVICE_RUNNING from the one after.
struct SlowStart {
    DWORD pendingPolls = 0;
    DWORD failures = 0;
    DWORD error = 1053;  // ERROR_SERVICE_REQUEST_TIMEOUT
};
// False for an unknown service.
PLATFORM_API bool SetSlowStart(std::string_view service, const SlowStart& script);

// The service's start type (SERVICE_AUTO_START on a fresh root; 0 for an unknown
// service), as ChangeServiceConfig sets it.
PLATFORM_API DWORD ServiceStartType(std::string_view service);

// The service's current state (SERVICE_STOPPED, ..._STOP_PENDING, ..._RUNNING), 0
// for an unknown service.
PLATFORM_API DWORD ServiceState(std::string_view service);
// Seeds a state without a request (SERVICE_STOPPED or SERVICE_RUNNING): a machine
// whose spooler is stopped. False for an unknown service or another state.
PLATFORM_API bool SetServiceState(std::string_view service, DWORD state);
// Whether the service runs now; what the spooler's job runner asks.
PLATFORM_API bool ServiceRunning(std::string_view service);

// The stop and start requests the service was sent, oldest first, by any process
// of the root: "stop", "start", or "stop refused", "start refused" when the
// service's state did not allow them (requests without the handle's rights never
// reach the service and are not recorded).
PLATFORM_API std::vector<std::string> ServiceRequests(std::string_view service);

// Puts every service back as a fresh root has it (running, started automatically,
// without scripts) and forgets the requests they were sent: for tests that share
// one root.
PLATFORM_API void ResetServices();

}  // namespace plat::svc
