#include "plat/ServiceSession.h"

#include "machine/Root.h"
#include "win32/system.h"

namespace plat {
namespace {

// Services run in session 0, which has no namespace of its own.
constexpr DWORD kServiceSession = 0;

thread_local std::optional<DWORD> t_session;

// Logon sessions came with the NT family's 2000; before it every process of the
// machine was in the one session, where the layer keeps each process's own.
bool SystemHasLogonSessions() {
    DWORD version = GetVersion();
    return (version & 0x80000000u) == 0 && (version & 0xFF) >= 5;
}

}  // namespace

DWORD NameSession() { return t_session ? *t_session : CurrentSession(); }

ServiceSessionScope::ServiceSessionScope() : previous_(t_session) {
    if (SystemHasLogonSessions()) t_session = kServiceSession;
}

ServiceSessionScope::~ServiceSessionScope() { t_session = previous_; }

std::optional<DWORD> ThreadSessionOverride() { return t_session; }

void SetThreadSessionOverride(std::optional<DWORD> session) { t_session = session; }

}  // namespace plat
