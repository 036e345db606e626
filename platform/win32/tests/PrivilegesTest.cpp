// The privileges of this program's token: looked up, enabled and disabled, and
// kept for the record.
#include <windows.h>
#include <gtest/gtest.h>

namespace {

// The steps build on each other: the privilege is enabled through the first handle and must be
// found enabled through the second, which disables it again. The later calls are not expected to
// change it.
TEST(Privileges, EnablingIsAcceptedAndRecorded) {
    HANDLE token = nullptr;
    ASSERT_TRUE(
        OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
    LUID debug{};
    ASSERT_TRUE(LookupPrivilegeValueA(nullptr, "sedebugprivilege", &debug));
    LUID wide{};
    ASSERT_TRUE(LookupPrivilegeValueW(nullptr, u"SeDebugPrivilege", &wide));
    EXPECT_EQ(debug.LowPart, wide.LowPart);
    // A name the system does not know fails the lookup with its own error code.
    LUID none{};
    EXPECT_FALSE(LookupPrivilegeValueA(nullptr, "SeFlyingPrivilege", &none));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_PRIVILEGE));

    TOKEN_PRIVILEGES change{1, {{debug, SE_PRIVILEGE_ENABLED}}};
    TOKEN_PRIVILEGES before{};
    DWORD length = 0;
    // A stale error is planted first, so the ERROR_SUCCESS check proves that the call itself set
    // the last error.
    SetLastError(ERROR_INVALID_DATA);
    // The previous state goes to before, which has room for one entry; the entry holds the
    // attributes from before the change, here 0 for disabled.
    ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &change, sizeof before, &before, &length));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(before.PrivilegeCount, 1u);
    EXPECT_EQ(before.Privileges[0].Attributes, 0u);
    // A second token of the process sees the same state.
    HANDLE other = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &other));
    change.Privileges[0].Attributes = 0;
    ASSERT_TRUE(AdjustTokenPrivileges(other, FALSE, &change, sizeof before, &before, &length));
    EXPECT_EQ(before.Privileges[0].Attributes, static_cast<DWORD>(SE_PRIVILEGE_ENABLED));

    // Unknown values are not assigned; a token without the right refuses.
    TOKEN_PRIVILEGES unknown{1, {{{999, 0}, SE_PRIVILEGE_ENABLED}}};
    // TRUE does not mean the privilege was granted; only the last error tells that the value was
    // not assigned.
    EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &unknown, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ALL_ASSIGNED));
    HANDLE query = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &query));
    EXPECT_FALSE(AdjustTokenPrivileges(query, FALSE, &change, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    for (HANDLE h : {token, other, query}) EXPECT_TRUE(CloseHandle(h));
}

}  // namespace
