// ExitWindowsEx recorded in "<root>/shutdown.log", one line per request:
// "<flags> <reason> <process id>".
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "machine/Root.h"
#include "machine/Shutdown.h"
#include "plat/Errno.h"
#include "plat/Privileges.h"
#include "win32/errors.h"
#include "win32/process.h"
#include "win32/security.h"
#include "win32/shutdown.h"

namespace {

constexpr UINT kKnownFlags = EWX_SHUTDOWN | EWX_REBOOT | EWX_FORCE | EWX_POWEROFF | EWX_FORCEIFHUNG;

std::string RecordPath() { return plat::RootPath() + "/shutdown.log"; }

// Asked of the privilege table rather than written again here.
bool ShutdownPrivilegeEnabled() {
    // The lookup turns the name into a LUID, whose low part is the key asked of the table. A
    // failed lookup ends the && early, so the privilege then counts as not enabled.
    LUID luid{};
    return LookupPrivilegeValue(nullptr, SE_SHUTDOWN_NAME, &luid) &&
           plat::PrivilegeEnabled(luid.LowPart);
}

}  // namespace

// Both checks run before the file is opened, so a refused request leaves no line in the log.
BOOL WINAPI ExitWindowsEx(UINT flags, DWORD reason) {
    if (flags & ~kKnownFlags) return plat::FailWith(ERROR_INVALID_PARAMETER);
    // EWX_LOGOFF is 0, so a plain log-off, alone or with a force flag, sets none of these bits and
    // needs no privilege.
    const bool endsSystem = flags & (EWX_SHUTDOWN | EWX_REBOOT | EWX_POWEROFF);
    if (endsSystem && !ShutdownPrivilegeEnabled()) return plat::FailWith(ERROR_PRIVILEGE_NOT_HELD);
    // Three numbers of at most ten digits, two spaces and a newline make 33 characters, so the
    // longest line fits.
    char line[64];
    int length = std::snprintf(line, sizeof line, "%u %u %u\n", flags, reason,
                               static_cast<unsigned>(GetCurrentProcessId()));
    int fd = plat::OpenOwnerFile(RecordPath(), O_WRONLY | O_APPEND);
    if (fd < 0) return plat::FailWithErrno();
    // One write of a whole line, so requests of several processes never mix.
    bool written = write(fd, line, static_cast<size_t>(length)) == length;
    close(fd);
    if (!written) return plat::FailWith(ERROR_WRITE_FAULT);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

std::vector<plat::ShutdownRequest> plat::ShutdownRequests() {
    std::vector<ShutdownRequest> requests;
    std::ifstream in(RecordPath());
    std::string line;
    // A line that does not yield three numbers is skipped; a file that cannot be opened gives an
    // empty list.
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ShutdownRequest request;
        if (fields >> request.flags >> request.reason >> request.process)
            requests.push_back(request);
    }
    return requests;
}
