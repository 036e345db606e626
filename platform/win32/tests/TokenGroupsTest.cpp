// The groups of this program's token, set per machine root, and the SIDs that
// name them: made, compared and looked up.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/Root.h"

namespace {

// The generated comparison covers all four members, so a difference in attributes or kind fails a
// test as much as a wrong name.
struct Group {
    std::string domain, name;
    DWORD attributes;
    SID_NAME_USE use;
    bool operator==(const Group&) const = default;
};

// Opens the token anew on each call, so the list reflects the setting in force at that moment. On
// the way it checks the size protocol, then turns each SID into a domain and a name. The order of
// the token is kept, and the comparison of the vectors depends on it.
std::vector<Group> TokenGroupsOfThisProcess() {
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    // The first call has no buffer and fails on purpose; it only supplies the size for the
    // allocation.
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(size);
    DWORD again = 0;
    // One byte too few must fail as well and report the same size again.
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, buffer.data(), size - 1, &again));
    EXPECT_EQ(again, size);
    EXPECT_TRUE(GetTokenInformation(token, TokenGroups, buffer.data(), size, &again));
    CloseHandle(token);
    std::vector<Group> groups;
    // The SIDs are reached through pointers in this list, so buffer has to stay alive and
    // unchanged until the loop is done.
    const auto* list = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    for (DWORD i = 0; i < list->GroupCount; ++i) {
        char name[64], domain[64];
        // The lookup overwrites both sizes with the lengths it wrote, so they are set afresh for
        // each group.
        DWORD cchName = sizeof name, cchDomain = sizeof domain;
        SID_NAME_USE use{};
        EXPECT_TRUE(IsValidSid(list->Groups[i].Sid));
        EXPECT_TRUE(LookupAccountSidA(nullptr, list->Groups[i].Sid, name, &cchName, domain,
                                      &cchDomain, &use));
        EXPECT_EQ(cchName, std::string(name).size());
        // The lookup delivers the name before the domain, but the members of Group run the other
        // way round.
        groups.push_back({domain, name, list->Groups[i].Attributes, use});
    }
    return groups;
}

// Sets admingroup to one value after another and compares the whole list, so a setting that
// disturbed the other groups would show up too.
TEST(TokenGroups, AsTheMachineRootSetsThem) {
    // The attributes of an ordinary active group. Administrators adds the owner flag to them when
    // enabled, but in the denyonly case has the deny-only flag instead of them.
    constexpr DWORD kEnabled = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;
    const Group everyone{"", "Everyone", kEnabled, SidTypeWellKnownGroup};
    const Group users{"BUILTIN", "Users", kEnabled, SidTypeAlias};
    const Group authenticated{"NT AUTHORITY", "Authenticated Users", kEnabled,
                              SidTypeWellKnownGroup};
    struct Case {
        const char* setting;
        std::vector<Group> groups;
    } cases[] = {
        {"",
         {everyone,
          users,
          {"BUILTIN", "Administrators", kEnabled | SE_GROUP_OWNER, SidTypeAlias},
          authenticated}},
        {"enabled",
         {everyone,
          users,
          {"BUILTIN", "Administrators", kEnabled | SE_GROUP_OWNER, SidTypeAlias},
          authenticated}},
        {"denyonly",
         {everyone,
          users,
          {"BUILTIN", "Administrators", SE_GROUP_USE_FOR_DENY_ONLY, SidTypeAlias},
          authenticated}},
        {"absent", {everyone, users, authenticated}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(plat::SetSetting("admingroup", c.setting));
        EXPECT_EQ(TokenGroupsOfThisProcess(), c.groups) << c.setting;
    }
    // The setting belongs to the machine and not to the test; without this, later tests would find
    // the group absent.
    plat::SetSetting("admingroup", "");
}

// Tells two refusals apart: a handle opened without TOKEN_QUERY gives ERROR_ACCESS_DENIED, while a
// proper handle asked for something other than its groups gives ERROR_INVALID_PARAMETER.
TEST(TokenGroups, OnlyATokenForQueryingAnswersAndOnlyItsGroups) {
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token));
    DWORD size = 0;
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(token);
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    EXPECT_FALSE(GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    CloseHandle(token);
}

// Builds five SIDs that differ in one respect each, compares them, and looks them up by name. The
// order matters at the end: they are freed only after the last lookup has used them.
TEST(Sids, MadeComparedAndLookedUp) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID admins = nullptr, admins2 = nullptr, users = nullptr, everyone = nullptr, other = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                         DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &admins));
    // The count of 2 makes the six nines irrelevant, so this must equal the first SID.
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                         DOMAIN_ALIAS_RID_ADMINS, 9, 9, 9, 9, 9, 9, &admins2));
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                         DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0, 0, 0, &users));
    ASSERT_TRUE(
        AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    // Shares its first two sub-authorities with admins but has a third, so a comparison that
    // stopped at the shorter length would wrongly call them equal.
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 3, SECURITY_BUILTIN_DOMAIN_RID,
                                         DOMAIN_ALIAS_RID_ADMINS, 1, 0, 0, 0, 0, 0, &other));
    PSID none = nullptr;
    // A SID made this way takes one to eight sub-authorities; 9 and 0 lie just outside.
    EXPECT_FALSE(AllocateAndInitializeSid(&nt, 9, 0, 0, 0, 0, 0, 0, 0, 0, &none));
    EXPECT_FALSE(AllocateAndInitializeSid(&nt, 0, 0, 0, 0, 0, 0, 0, 0, 0, &none));

    EXPECT_TRUE(EqualSid(admins, admins2));  // sub-authorities past the count do not count
    EXPECT_FALSE(EqualSid(admins, users));
    EXPECT_FALSE(EqualSid(admins, other));
    EXPECT_FALSE(EqualSid(admins, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SID));

    // One lookup: the SID and the system asked, the error expected, and the answer. Rows that
    // expect an error leave the names null.
    struct Case {
        PSID sid;
        const char16_t* system;
        DWORD error;
        const char16_t* domain;
        const char16_t* name;
        SID_NAME_USE use;
    } cases[] = {
        {admins, nullptr, ERROR_SUCCESS, u"BUILTIN", u"Administrators", SidTypeAlias},
        {users, u"", ERROR_SUCCESS, u"BUILTIN", u"Users", SidTypeAlias},
        {everyone, nullptr, ERROR_SUCCESS, u"", u"Everyone", SidTypeWellKnownGroup},
        {other, nullptr, ERROR_NONE_MAPPED, nullptr, nullptr, SidTypeInvalid},
        {admins, u"\\\\ELSEWHERE", ERROR_NONE_MAPPED, nullptr, nullptr, SidTypeInvalid},
        {nullptr, nullptr, ERROR_INVALID_SID, nullptr, nullptr, SidTypeInvalid},
    };
    for (const Case& c : cases) {
        WCHAR name[32] = {}, domain[32] = {};
        DWORD cchName = 32, cchDomain = 32;
        SID_NAME_USE use = SidTypeInvalid;
        BOOL ok = LookupAccountSidW(c.system, c.sid, name, &cchName, domain, &cchDomain, &use);
        EXPECT_EQ(ok, c.error == ERROR_SUCCESS);
        // Checked on success as well. The first row runs after a comparison that left
        // ERROR_INVALID_SID, so the lookup itself has to reset the code.
        EXPECT_EQ(GetLastError(), c.error);
        // The names of a failing row are null, and building a string from a null pointer is
        // undefined.
        if (!ok) continue;
        EXPECT_EQ(std::u16string(name), c.name);
        EXPECT_EQ(cchName, std::u16string(c.name).size());
        EXPECT_EQ(std::u16string(domain), c.domain);
        EXPECT_EQ(use, c.use);
    }
    // Too small a buffer gives both sizes with their terminators.
    char name[4], domain[32];
    DWORD cchName = sizeof name, cchDomain = sizeof domain;
    SID_NAME_USE use{};
    EXPECT_FALSE(LookupAccountSidA(nullptr, admins, name, &cchName, domain, &cchDomain, &use));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // "Administrators" has 14 characters and "BUILTIN" 7, each plus the NUL. The domain size is
    // reported although that buffer was large enough.
    EXPECT_EQ(cchName, 15u);
    EXPECT_EQ(cchDomain, 8u);

    // FreeSid returns null when it succeeds. The variable none is left out because both of its
    // allocations were refused.
    for (PSID sid : {admins, admins2, users, everyone, other}) EXPECT_EQ(FreeSid(sid), nullptr);
}

}  // namespace
