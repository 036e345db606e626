#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "machine/DebugSink.h"
#include "machine/Root.h"

namespace {

TEST(Modules, LoadsByWindowsNameAndRunsTheAttachEntryOnce) {
    plat::DebugCapture capture;
    HMODULE first = LoadLibraryA("C:\\WINDOWS\\system32\\MODULEPROBE.DLL");
    ASSERT_NE(first, nullptr) << GetLastError();
    HMODULE second = LoadLibraryW(u"ModuleProbe");
    EXPECT_EQ(second, first);
    EXPECT_EQ(GetModuleHandleA("moduleprobe.dll"), first);

    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(first, "ProbeAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(first, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_EQ(capture.Text(), "ModuleProbe attach");
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(capture.Text(), "ModuleProbe attachModuleProbe detach");
    EXPECT_FALSE(FreeLibrary(first));
}

TEST(Modules, RefusedAttachAndMissingLibraryFail) {
    plat::DebugCapture capture;
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("FailingProbe.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    EXPECT_EQ(capture.Text(), "FailingProbe attachFailingProbe detach");

    EXPECT_EQ(LoadLibraryA("NoSuchLibrary.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(Modules, FileNamesAreWindowsPathsInTheProgramFolder) {
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), "C:\\Program Files\\Photo Suite\\win32_system_tests.exe");

    HMODULE probe = LoadLibraryA("ModuleProbe.dll");
    ASSERT_NE(probe, nullptr);
    WCHAR wide[MAX_PATH];
    n = GetModuleFileNameW(probe, wide, MAX_PATH);
    EXPECT_EQ(std::u16string(wide, n), u"C:\\Program Files\\Photo Suite\\ModuleProbe.dll");

    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(probe, buf, 8), 8u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_STREQ(buf, "C:\\Prog");
    FreeLibrary(probe);
}

}  // namespace
