/*
 * Answers the Win32 calls on security descriptors, token privileges, token groups and security
 * identifiers from state inside the process. OpenProcessToken hands out a Token that holds only
 * its access mask, which AdjustTokenPrivileges and GetTokenInformation check before they act. The
 * enabled privileges sit in one locked bit set that serves every token and PrivilegeEnabled.
 * Groups are not stored: RootGroups builds them for each query from the "admingroup" setting.
 * LookupSid turns a SID back into a name by comparing it with the same known groups.
 */
#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "machine/Root.h"
#include "machine/Unicode.h"
#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "plat/Privileges.h"
#include "plat/Handles.h"
#include "win32/process.h"
#include "win32/errors.h"
#include "win32/security.h"

// Has to run before SetSecurityDescriptorDacl, which refuses a descriptor without the right
// revision. Whatever the descriptor held is wiped.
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
    // Both bits are cleared first so that nothing of an earlier call remains. Without present,
    // dacl and defaulted are ignored.
    WORD control = sd->Control & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED);
    if (present) {
        control |= SE_DACL_PRESENT;
        if (defaulted) control |= SE_DACL_DEFAULTED;
        // Only the pointer is kept, so the caller's list must outlive the descriptor. A null one
        // with the present bit set remains distinct from no list at all.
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
    // Names are matched without regard to case. The value is both the LUID's low part and the bit
    // number in Enabled, so it must stay below 64.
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
// Must equal the highest value in the table. AdjustTokenPrivileges checks the range 2 to 25 and
// not the table, so a gap in the values would pass as a known privilege.
constexpr DWORD kLastPrivilege = 25;

// Has no privileges of its own: two tokens opened by the process change and see the same set.
class Token : public plat::KernelObject {
public:
    explicit Token(DWORD access) : access(access) {}
    const char* TypeName() const override { return "Token"; }
    // Fixed at opening, so it can be read without a lock.
    const DWORD access;
};

// The process's enabled privileges, by value (bit n: privilege n).
struct Enabled {
    // Guards bits, which starts with no privilege enabled.
    std::mutex lock;
    uint64_t bits = 0;
};
// Made on first use and never deleted, so it stays usable while the process shuts down.
Enabled& ProcessPrivileges() {
    static Enabled* enabled = new Enabled;
    return *enabled;
}

// Shared by the A and W calls, which bring the name to UTF-8 first. A named remote system is
// reported as knowing no privilege; luid is written only on success.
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
    // Must come before the shift, which is undefined for 64 and above. Values 0 and 1 pass but are
    // never set, so they answer false.
    if (value > kLastPrivilege) return false;
    Enabled& enabled = ProcessPrivileges();
    std::lock_guard<std::mutex> guard(enabled.lock);
    return (enabled.bits >> value) & 1;
}

BOOL WINAPI OpenProcessToken(HANDLE process, DWORD access, PHANDLE token) {
    if (!token) return plat::FailWith(ERROR_INVALID_PARAMETER);
    // Compares process ids, not handles, so any handle that resolves to this process will do. The
    // access asked for is granted as it stands.
    if (GetProcessId(process) != GetCurrentProcessId()) return plat::FailWith(ERROR_ACCESS_DENIED);
    *token = plat::InsertHandle(std::make_shared<Token>(access));
    return TRUE;
}

BOOL WINAPI LookupPrivilegeValueA(LPCSTR system, LPCSTR name, PLUID luid) {
    if (!name) return plat::FailWith(ERROR_INVALID_PARAMETER);
    // A null or empty system name means the local machine.
    return Lookup(system && *system, plat::Utf16ToUtf8(plat::AnsiToWide(name)), luid);
}

BOOL WINAPI LookupPrivilegeValueW(LPCWSTR system, LPCWSTR name, PLUID luid) {
    if (!name) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return Lookup(system && *system, plat::Utf16ToUtf8(plat::WideView(name)), luid);
}

// TRUE does not mean that every privilege was set: the caller has to look for
// ERROR_NOT_ALL_ASSIGNED in the last error.
BOOL WINAPI AdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState,
                                  DWORD bufferLength, PTOKEN_PRIVILEGES previous,
                                  PDWORD returnLength) {
    auto object = plat::ReferenceHandleAs<Token>(token);
    if (!object) return plat::FailWith(ERROR_INVALID_HANDLE);
    if (!(object->access & TOKEN_ADJUST_PRIVILEGES)) return plat::FailWith(ERROR_ACCESS_DENIED);
    if (!disableAll && !newState) return plat::FailWith(ERROR_INVALID_PARAMETER);
    Enabled& enabled = ProcessPrivileges();
    std::lock_guard<std::mutex> guard(enabled.lock);
    // newState is not read when disableAll is set, so it may be null then.
    const DWORD count = disableAll ? 0 : newState->PrivilegeCount;
    if (previous) {
        // Room for every requested entry, even those skipped later, and for at least one. Three
        // entries need 4 + 3 * 12 = 40 bytes. A buffer that is too small fails here, before any
        // bit changes, with the needed size already stored.
        const DWORD needed = static_cast<DWORD>(sizeof(DWORD) + sizeof(LUID_AND_ATTRIBUTES) *
                                                                    std::max<DWORD>(count, 1));
        if (returnLength) *returnLength = needed;
        if (bufferLength < needed) return plat::FailWith(ERROR_INSUFFICIENT_BUFFER);
        previous->PrivilegeCount = 0;
    }
    bool all = true;
    for (DWORD i = 0; i < count; ++i) {
        const LUID_AND_ATTRIBUTES& p = newState->Privileges[i];
        // An unknown privilege is skipped and the rest still take effect. Without this test the
        // shift below could go out of range.
        if (p.Luid.HighPart != 0 || p.Luid.LowPart < 2 || p.Luid.LowPart > kLastPrivilege) {
            all = false;
            continue;
        }
        // Value 20, for example, is bit 0x100000.
        const uint64_t bit = uint64_t(1) << p.Luid.LowPart;
        if (previous) {
            // The state is recorded before the change, so a list without repeats can be undone by
            // passing previous back as newState. PrivilegeCount grows only for known entries and
            // never passes the room checked above.
            previous->Privileges[previous->PrivilegeCount++] = LUID_AND_ATTRIBUTES{
                p.Luid, (enabled.bits & bit) ? DWORD(SE_PRIVILEGE_ENABLED) : DWORD(0)};
        }
        if (p.Attributes & SE_PRIVILEGE_ENABLED)
            enabled.bits |= bit;
        else
            enabled.bits &= ~bit;
    }
    if (disableAll) enabled.bits = 0;
    // Set on full success too, since the return value alone does not tell the two outcomes apart.
    SetLastError(all ? ERROR_SUCCESS : ERROR_NOT_ALL_ASSIGNED);
    return TRUE;
}

// ---- the token's groups and security identifiers --------------------------------

namespace {

// One group as the token lists it and as LookupSid names it. The rids are the SID's
// sub-authorities in order, so their count also fixes the SID's size.
struct KnownGroup {
    BYTE authority;  // the last byte of the identifier authority
    std::vector<DWORD> rids;
    const char16_t* name;
    const char16_t* domain;
    SID_NAME_USE use;
};

const KnownGroup kEveryone{1, {SECURITY_WORLD_RID}, u"Everyone", u"", SidTypeWellKnownGroup};
const KnownGroup kAuthenticated{5,
                                {SECURITY_AUTHENTICATED_USER_RID},
                                u"Authenticated Users",
                                u"NT AUTHORITY",
                                SidTypeWellKnownGroup};
// Written out, this is S-1-5-32-545: authority 5, then the two rids.
const KnownGroup kUsers{
    5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}, u"Users", u"BUILTIN", SidTypeAlias};
const KnownGroup kAdministrators{5,
                                 {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS},
                                 u"Administrators",
                                 u"BUILTIN",
                                 SidTypeAlias};
// What LookupSid searches. A group added to RootGroups must be added here too, or its SID will
// have no name.
const KnownGroup* const kKnownGroups[] = {&kEveryone, &kAuthenticated, &kUsers, &kAdministrators};

constexpr DWORD kEnabledGroup = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;

// SID declares an array of one sub-authority, so sizeof(SID) would be wrong for other counts. The
// header takes 8 bytes: one rid makes 12, two make 16.
size_t SidSize(BYTE subAuthorities) {
    return offsetof(SID, SubAuthority) + sizeof(DWORD) * subAuthorities;
}

// Writes the group's SID at `at`, which has room for it.
void WriteSid(const KnownGroup& group, BYTE* at) {
    // The header is built aside and copied only up to SubAuthority, so nothing is written past a
    // short SID. Zeroing it also clears the first five authority bytes, which SidIs expects to be
    // zero.
    SID head{};
    head.Revision = SID_REVISION;
    head.SubAuthorityCount = static_cast<BYTE>(group.rids.size());
    head.IdentifierAuthority.Value[5] = group.authority;
    std::memcpy(at, &head, offsetof(SID, SubAuthority));
    std::memcpy(at + offsetof(SID, SubAuthority), group.rids.data(),
                sizeof(DWORD) * group.rids.size());
}

// The counts are compared first, so the last memcmp stays within both lists. The revision is not
// looked at; LookupSid has checked it with IsValidSid.
bool SidIs(const SID* sid, const KnownGroup& group) {
    static const BYTE kZero[5] = {};
    if (sid->SubAuthorityCount != group.rids.size()) return false;
    if (std::memcmp(sid->IdentifierAuthority.Value, kZero, 5) != 0 ||
        sid->IdentifierAuthority.Value[5] != group.authority)
        return false;
    return std::memcmp(sid->SubAuthority, group.rids.data(), sizeof(DWORD) * group.rids.size()) ==
           0;
}

// The root's groups with their attributes, in the token's order.
std::vector<std::pair<const KnownGroup*, DWORD>> RootGroups() {
    std::vector<std::pair<const KnownGroup*, DWORD>> groups = {{&kEveryone, kEnabledGroup},
                                                               {&kUsers, kEnabledGroup}};
    // "denyonly" keeps the administrators group for denying only and "absent" leaves it out; any
    // other text counts as enabled. Case does not matter.
    std::string admin = plat::GetSetting("admingroup", "enabled");
    if (strcasecmp(admin.c_str(), "denyonly") == 0)
        groups.push_back({&kAdministrators, SE_GROUP_USE_FOR_DENY_ONLY});
    else if (strcasecmp(admin.c_str(), "absent") != 0)
        groups.push_back({&kAdministrators, kEnabledGroup | SE_GROUP_OWNER});
    groups.push_back({&kAuthenticated, kEnabledGroup});
    return groups;
}

template <typename Char>
BOOL LookupSid(bool remote, PSID sid, Char* name, LPDWORD cchName, Char* domain, LPDWORD cchDomain,
               PSID_NAME_USE use) {
    if (!cchName || !cchDomain || !use) return plat::FailWith(ERROR_INVALID_PARAMETER);
    if (!IsValidSid(sid)) return plat::FailWith(ERROR_INVALID_SID);
    const KnownGroup* found = nullptr;
    // The known SIDs all differ, so at most one group matches and the loop needs no early exit.
    for (const KnownGroup* group : kKnownGroups)
        if (SidIs(static_cast<const SID*>(sid), *group)) found = group;
    if (!found || remote) return plat::FailWith(ERROR_NONE_MAPPED);
    std::basic_string<Char> nameText, domainText;
    if constexpr (sizeof(Char) == 1) {
        nameText = plat::WideToAnsi(found->name);
        domainText = plat::WideToAnsi(found->domain);
    } else {
        nameText = found->name;
        domainText = found->domain;
    }
    // A length equal to the text is still too small, because of the terminator: "Users" needs 6.
    // On this failure both lengths are set to the needed sizes with terminators; on success they
    // are set without, 5 here. Null buffers take this path as well, so a caller can ask for the
    // sizes first.
    if (*cchName <= nameText.size() || *cchDomain <= domainText.size() || !name || !domain) {
        *cchName = static_cast<DWORD>(nameText.size() + 1);
        *cchDomain = static_cast<DWORD>(domainText.size() + 1);
        return plat::FailWith(ERROR_INSUFFICIENT_BUFFER);
    }
    std::copy(nameText.begin(), nameText.end(), name);
    name[nameText.size()] = 0;
    std::copy(domainText.begin(), domainText.end(), domain);
    domain[domainText.size()] = 0;
    *cchName = static_cast<DWORD>(nameText.size());
    *cchDomain = static_cast<DWORD>(domainText.size());
    *use = found->use;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace

// Meant to be called twice: once to learn the size, then with a buffer of that size. The groups
// are built anew each time, so a changed setting can change the size between the calls.
BOOL WINAPI GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, LPVOID info,
                                DWORD length, PDWORD returnLength) {
    auto object = plat::ReferenceHandleAs<Token>(token);
    if (!object) return plat::FailWith(ERROR_INVALID_HANDLE);
    if (!(object->access & TOKEN_QUERY)) return plat::FailWith(ERROR_ACCESS_DENIED);
    if (infoClass != TokenGroups || !returnLength) return plat::FailWith(ERROR_INVALID_PARAMETER);
    auto groups = RootGroups();
    // The array first, then the SIDs it points to, each aligned for its DWORDs.
    size_t size = offsetof(TOKEN_GROUPS, Groups) + sizeof(SID_AND_ATTRIBUTES) * groups.size();
    // With 64-bit pointers and all four groups this is 8 + 4 * 16 = 72 bytes for the array, plus
    // 12 + 16 + 16 + 12 for the SIDs, 128 in all.
    for (const auto& group : groups) size += SidSize(static_cast<BYTE>(group.first->rids.size()));
    *returnLength = static_cast<DWORD>(size);
    if (!info || length < size) return plat::FailWith(ERROR_INSUFFICIENT_BUFFER);
    auto* out = static_cast<TOKEN_GROUPS*>(info);
    // The SIDs follow the array in the caller's own buffer and the Sid pointers lead there. They
    // last as long as that buffer and are not to be freed one by one.
    auto* sids = reinterpret_cast<BYTE*>(out->Groups + groups.size());
    out->GroupCount = static_cast<DWORD>(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        WriteSid(*groups[i].first, sids);
        out->Groups[i].Sid = sids;
        out->Groups[i].Attributes = groups[i].second;
        // Must step by the same SidSize that was summed above, or the SIDs would overlap or run
        // past the checked length.
        sids += SidSize(static_cast<BYTE>(groups[i].first->rids.size()));
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD s0,
                                     DWORD s1, DWORD s2, DWORD s3, DWORD s4, DWORD s5, DWORD s6,
                                     DWORD s7, PSID* sid) {
    // A SID made here has one to eight sub-authorities; the values from s0 on beyond count are
    // ignored.
    if (!authority || !sid || count == 0 || count > 8)
        return plat::FailWith(ERROR_INVALID_PARAMETER);
    const DWORD rids[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
    // Belongs to the caller, who gives it back through FreeSid.
    auto* block = static_cast<BYTE*>(std::calloc(1, SidSize(count)));
    if (!block) return plat::FailWith(ERROR_NOT_ENOUGH_MEMORY);
    SID head{};
    head.Revision = SID_REVISION;
    head.SubAuthorityCount = count;
    head.IdentifierAuthority = *authority;
    std::memcpy(block, &head, offsetof(SID, SubAuthority));
    std::memcpy(block + offsetof(SID, SubAuthority), rids, sizeof(DWORD) * count);
    *sid = block;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Takes only what AllocateAndInitializeSid returned, or null. A SID from GetTokenInformation lies
// inside another buffer and must not come here.
PVOID WINAPI FreeSid(PSID sid) {
    std::free(sid);
    return nullptr;
}

// Looks only at the header, so it cannot tell whether the memory behind it holds all the
// sub-authorities. It leaves the last error alone; the callers here set ERROR_INVALID_SID
// themselves.
BOOL WINAPI IsValidSid(PSID sid) {
    if (!sid) return FALSE;
    const auto* s = static_cast<const SID*>(sid);
    return s->Revision == SID_REVISION && s->SubAuthorityCount <= SID_MAX_SUB_AUTHORITIES;
}

BOOL WINAPI EqualSid(PSID first, PSID second) {
    if (!IsValidSid(first) || !IsValidSid(second)) return plat::FailWith(ERROR_INVALID_SID);
    // FALSE can mean unequal or invalid, and the last error tells which: ERROR_SUCCESS here stands
    // for two valid SIDs that differ.
    SetLastError(ERROR_SUCCESS);
    const auto* a = static_cast<const SID*>(first);
    const auto* b = static_cast<const SID*>(second);
    // Equal counts mean equal sizes, so memcmp reads no further than either SID reaches.
    return a->SubAuthorityCount == b->SubAuthorityCount &&
           std::memcmp(a, b, SidSize(a->SubAuthorityCount)) == 0;
}

// The type of name and domain picks the text width in LookupSid; the lengths count characters of
// that type.
BOOL WINAPI LookupAccountSidA(LPCSTR system, PSID sid, LPSTR name, LPDWORD cchName, LPSTR domain,
                              LPDWORD cchDomain, PSID_NAME_USE use) {
    return LookupSid(system && *system, sid, name, cchName, domain, cchDomain, use);
}

BOOL WINAPI LookupAccountSidW(LPCWSTR system, PSID sid, LPWSTR name, LPDWORD cchName, LPWSTR domain,
                              LPDWORD cchDomain, PSID_NAME_USE use) {
    return LookupSid(system && *system, sid, name, cchName, domain, cchDomain, use);
}
