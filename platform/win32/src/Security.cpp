#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "machine/Unicode.h"
#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "plat/Privileges.h"
#include "plat/Handles.h"
#include "win32/process.h"
#include "win32/errors.h"
#include "win32/security.h"

BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision) {
    if (!descriptor) return plat::FailWith(ERROR_INVALID_PARAMETER);
    if (revision != SECURITY_DESCRIPTOR_REVISION) return plat::FailWith(ERROR_UNKNOWN_REVISION);
    auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
    *sd = SECURITY_DESCRIPTOR{};
    sd->Revision = static_cast<BYTE>(revision);
    return TRUE;
}

BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL present, PVOID dacl,
                                      BOOL defaulted) {
    auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
    if (!sd || sd->Revision != SECURITY_DESCRIPTOR_REVISION)
        return plat::FailWith(ERROR_INVALID_SECURITY_DESCR);
    WORD control = sd->Control & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED);
    if (present) {
        control |= SE_DACL_PRESENT;
        if (defaulted) control |= SE_DACL_DEFAULTED;
        sd->Dacl = dacl;
    } else {
        sd->Dacl = nullptr;
    }
    sd->Control = control;
    return TRUE;
}

// ---- privileges ----------------------------------------------------------------

namespace {

// The privileges a Windows system knows, with the values it gives them.
const struct {
    const char* name;
    DWORD value;
} kPrivileges[] = {
    {"SeCreateTokenPrivilege", 2},
    {"SeAssignPrimaryTokenPrivilege", 3},
    {"SeLockMemoryPrivilege", 4},
    {"SeIncreaseQuotaPrivilege", 5},
    {"SeMachineAccountPrivilege", 6},
    {"SeTcbPrivilege", 7},
    {"SeSecurityPrivilege", 8},
    {"SeTakeOwnershipPrivilege", 9},
    {"SeLoadDriverPrivilege", 10},
    {"SeSystemProfilePrivilege", 11},
    {"SeSystemtimePrivilege", 12},
    {"SeProfileSingleProcessPrivilege", 13},
    {"SeIncreaseBasePriorityPrivilege", 14},
    {"SeCreatePagefilePrivilege", 15},
    {"SeCreatePermanentPrivilege", 16},
    {"SeBackupPrivilege", 17},
    {"SeRestorePrivilege", 18},
    {"SeShutdownPrivilege", 19},
    {"SeDebugPrivilege", 20},
    {"SeAuditPrivilege", 21},
    {"SeSystemEnvironmentPrivilege", 22},
    {"SeChangeNotifyPrivilege", 23},
    {"SeRemoteShutdownPrivilege", 24},
    {"SeUndockPrivilege", 25},
};
constexpr DWORD kLastPrivilege = 25;

class Token : public plat::KernelObject {
public:
    explicit Token(DWORD access) : access(access) {}
    const char* TypeName() const override { return "Token"; }
    const DWORD access;
};

// The process's enabled privileges, by value (bit n: privilege n).
struct Enabled {
    std::mutex lock;
    uint64_t bits = 0;
};
Enabled& ProcessPrivileges() {
    static Enabled* enabled = new Enabled;
    return *enabled;
}

BOOL Lookup(bool remote, const std::string& name, PLUID luid) {
    if (!luid) return plat::FailWith(ERROR_INVALID_PARAMETER);
    if (remote) return plat::FailWith(ERROR_NO_SUCH_PRIVILEGE);
    for (const auto& p : kPrivileges) {
        if (strcasecmp(p.name, name.c_str()) == 0) {
            luid->LowPart = p.value;
            luid->HighPart = 0;
            return TRUE;
        }
    }
    return plat::FailWith(ERROR_NO_SUCH_PRIVILEGE);
}

}  // namespace

bool plat::PrivilegeEnabled(DWORD value) {
    if (value > kLastPrivilege) return false;
    Enabled& enabled = ProcessPrivileges();
    std::lock_guard<std::mutex> guard(enabled.lock);
    return (enabled.bits >> value) & 1;
}

BOOL WINAPI OpenProcessToken(HANDLE process, DWORD access, PHANDLE token) {
    if (!token) return plat::FailWith(ERROR_INVALID_PARAMETER);
    if (GetProcessId(process) != GetCurrentProcessId()) return plat::FailWith(ERROR_ACCESS_DENIED);
    *token = plat::InsertHandle(std::make_shared<Token>(access));
    return TRUE;
}

BOOL WINAPI LookupPrivilegeValueA(LPCSTR system, LPCSTR name, PLUID luid) {
    if (!name) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return Lookup(system && *system, plat::Utf16ToUtf8(plat::AnsiToWide(name)), luid);
}

BOOL WINAPI LookupPrivilegeValueW(LPCWSTR system, LPCWSTR name, PLUID luid) {
    if (!name) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return Lookup(system && *system, plat::Utf16ToUtf8(plat::WideView(name)), luid);
}

BOOL WINAPI AdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState,
                                  DWORD bufferLength, PTOKEN_PRIVILEGES previous,
                                  PDWORD returnLength) {
    auto object = plat::ReferenceHandleAs<Token>(token);
    if (!object) return plat::FailWith(ERROR_INVALID_HANDLE);
    if (!(object->access & TOKEN_ADJUST_PRIVILEGES)) return plat::FailWith(ERROR_ACCESS_DENIED);
    if (!disableAll && !newState) return plat::FailWith(ERROR_INVALID_PARAMETER);
    Enabled& enabled = ProcessPrivileges();
    std::lock_guard<std::mutex> guard(enabled.lock);
    const DWORD count = disableAll ? 0 : newState->PrivilegeCount;
    if (previous) {
        const DWORD needed = static_cast<DWORD>(sizeof(DWORD) + sizeof(LUID_AND_ATTRIBUTES) *
                                                                    std::max<DWORD>(count, 1));
        if (returnLength) *returnLength = needed;
        if (bufferLength < needed) return plat::FailWith(ERROR_INSUFFICIENT_BUFFER);
        previous->PrivilegeCount = 0;
    }
    bool all = true;
    for (DWORD i = 0; i < count; ++i) {
        const LUID_AND_ATTRIBUTES& p = newState->Privileges[i];
        if (p.Luid.HighPart != 0 || p.Luid.LowPart < 2 || p.Luid.LowPart > kLastPrivilege) {
            all = false;
            continue;
        }
        const uint64_t bit = uint64_t(1) << p.Luid.LowPart;
        if (previous) {
            previous->Privileges[previous->PrivilegeCount++] = LUID_AND_ATTRIBUTES{
                p.Luid, (enabled.bits & bit) ? DWORD(SE_PRIVILEGE_ENABLED) : DWORD(0)};
        }
        if (p.Attributes & SE_PRIVILEGE_ENABLED)
            enabled.bits |= bit;
        else
            enabled.bits &= ~bit;
    }
    if (disableAll) enabled.bits = 0;
    SetLastError(all ? ERROR_SUCCESS : ERROR_NOT_ALL_ASSIGNED);
    return TRUE;
}
