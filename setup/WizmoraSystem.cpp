/*
 * Answers version questions from the cached version record and reads the process token to tell
 * whether the user holds administrator rights. IsAdmin fetches the token's groups, builds the
 * Administrators SID and compares it with each group, logging what it finds. The token and the SID
 * have owners that release them on every return path.
 */
#include "WizmoraSystem.h"

#include <memory>
#include <vector>

#include "WizmoraLog.h"

namespace {

constexpr DWORD kNameSize = 256;

struct TokenCloser {
    void operator()(HANDLE token) const { ::CloseHandle(token); }
};
struct SidFreer {
    void operator()(void* sid) const { ::FreeSid(sid); }
};

}  // namespace

BOOL IsWinXPSP2OrLater() {
    const OSVERSIONINFOEX* info = CachedOSVersionInfo();
    if (!info || info->dwPlatformId != VER_PLATFORM_WIN32_NT) return FALSE;
    // Windows 2000 is 5.0 and fails whatever its service pack; XP is 5.1 and needs pack 2; a major
    // version of 6 or more passes without looking at the pack.
    return info->dwMajorVersion > 5 ||
           (info->dwMajorVersion == 5 && info->dwMinorVersion > 0 && info->wServicePackMajor >= 2);
}

BOOL IsWinVista() {
    const OSVERSIONINFOEX* info = CachedOSVersionInfo();
    return info && info->dwPlatformId == VER_PLATFORM_WIN32_NT && info->dwMajorVersion == 6;
}

BOOL IsAdmin() {
    HANDLE rawToken = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &rawToken)) {
        Log("CWizmoraApp::IsAdmin() : OpenProcessToken Error %u\n", ::GetLastError());
        return FALSE;
    }
    std::unique_ptr<void, TokenCloser> token(rawToken);
    DWORD size = 0;
    // This call passes no buffer and is expected to fail with ERROR_INSUFFICIENT_BUFFER, leaving
    // the needed byte count in size. Any other error ends the test.
    if (!::GetTokenInformation(rawToken, TokenGroups, nullptr, 0, &size) &&
        ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        Log("CWizmoraApp::IsAdmin() : GetTokenInformation Error %u\n", ::GetLastError());
        return FALSE;
    }
    // DWORD-sized units keep the group array aligned.
    std::vector<ULONG_PTR> buffer(size / sizeof(ULONG_PTR) + 1);
    // The size passed is the rounded-up one, never less than what was asked for: with 8-byte
    // units, 100 bytes give 100 / 8 + 1 = 13 units, or 104 bytes.
    if (!::GetTokenInformation(rawToken, TokenGroups, buffer.data(),
                               static_cast<DWORD>(buffer.size() * sizeof(ULONG_PTR)), &size)) {
        Log("CWizmoraApp::IsAdmin() : GetTokenInformation Error %u\n", ::GetLastError());
        return FALSE;
    }
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID rawAdmins = nullptr;
    if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0,
                                    0, 0, 0, 0, 0, &rawAdmins)) {
        Log("CWizmoraApp::IsAdmin() : AllocateAndInitializeSid Error %u\n", ::GetLastError());
        return FALSE;
    }
    std::unique_ptr<void, SidFreer> admins(rawAdmins);

    BOOL result = FALSE;
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
        const SID_AND_ATTRIBUTES& group = groups->Groups[i];
        if (!::EqualSid(rawAdmins, group.Sid)) continue;
        if (group.Attributes & SE_GROUP_ENABLED) result = TRUE;
        char name[kNameSize] = {}, domain[kNameSize] = {};
        DWORD cchName = kNameSize, cchDomain = kNameSize;
        SID_NAME_USE use{};
        if (!::LookupAccountSidA(nullptr, group.Sid, name, &cchName, domain, &cchDomain, &use)) {
            DWORD error = ::GetLastError();
            // ERROR_NONE_MAPPED only means that the SID has no account name, so the group still
            // counts and is logged under a fixed text. Any other lookup error gives FALSE, even if
            // the group was enabled.
            if (error != ERROR_NONE_MAPPED) {
                Log("CWizmoraApp::IsAdmin() : LookupAccountSid Error %u\n", error);
                return FALSE;
            }
            lstrcpynA(name, "NONE_MAPPED", kNameSize);
        }
        Log("CWizmoraApp::IsAdmin() : Current user is a member of the %s\\%s group\n", domain,
            name);
        if (group.Attributes & SE_GROUP_ENABLED)
            Log("CWizmoraApp::IsAdmin() : The group SID is enabled.\n");
        else if (group.Attributes & SE_GROUP_USE_FOR_DENY_ONLY)
            Log("CWizmoraApp::IsAdmin() : The group SID is a deny-only SID.\n");
        else
            Log("CWizmoraApp::IsAdmin() : The group SID is not enabled.\n");
    }
    return result;
}
