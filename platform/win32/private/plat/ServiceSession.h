// Code that acts as a service of the machine (the spooler's job runner and the
// plug-ins it loads) whichever program it runs in: its names lie where a service's
// do, in the service session's namespace, which is the global one.
#pragma once

#include <optional>

#include "win32/types.h"

namespace plat {

// The logon session whose namespace the calling thread's unprefixed and "Local\"
// names resolve in: the service session while the thread acts as a service, else
// its process's (CurrentSession).
PLATFORM_API DWORD NameSession();

// While it lives, the calling thread acts as a service, and so does every thread
// that CreateThread starts from it meanwhile, for the whole life of that thread.
// On systems without logon sessions (the 9x family and NT 4) services and programs
// share their names, so the thread keeps its process's session there. Scopes nest.
class PLATFORM_API ServiceSessionScope {
public:
    ServiceSessionScope();
    ~ServiceSessionScope();
    ServiceSessionScope(const ServiceSessionScope&) = delete;
    ServiceSessionScope& operator=(const ServiceSessionScope&) = delete;

private:
    std::optional<DWORD> previous_;
};

// The calling thread's own session, when it differs from its process's: what
// CreateThread hands the new thread, which takes it on before it runs.
std::optional<DWORD> ThreadSessionOverride();
void SetThreadSessionOverride(std::optional<DWORD> session);

}  // namespace plat
