// The system libraries the layer answers for itself (setupapi, newdev, difxapi,
// the spooler's WINSPOOL.DRV), a root that lacks some of them, the recorded
// shut-down requests and language names.
#include <gtest/gtest.h>
#include <windows.h>

#include <difxapi.h>
#include <newdev.h>
#include <win32/setupapi_install.h>

#include <string>

#include "MachineSettings.h"
#include "machine/Root.h"
#include "machine/Shutdown.h"

namespace {

TEST(SystemLibraries, AnswerTheLayersCallsByTheirWindowsNames) {
    struct Case {
        const char* library;
        const char* entry;
    };
    // Library names are found in either case, while each entry point is asked for by its exact
    // name.
    for (const Case& c :
         {Case{"setupapi.dll", "SetupDiGetClassDevsA"}, Case{"SETUPAPI.DLL", "SetupCopyOEMInfA"},
          Case{"newdev.dll", "UpdateDriverForPlugAndPlayDevicesA"},
          Case{"difxapi.dll", "DriverPackageUninstallA"}, Case{"WINSPOOL.DRV", "XcvDataW"},
          Case{"winspool.drv", "AddPortW"}}) {
        SCOPED_TRACE(c.library);
        HMODULE module = LoadLibraryA(c.library);
        ASSERT_NE(module, nullptr) << GetLastError();
        EXPECT_NE(GetProcAddress(module, c.entry), nullptr);
        EXPECT_EQ(GetProcAddress(module, "SetupNoSuchCall"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
        EXPECT_TRUE(FreeLibrary(module));
    }
    // The one found is the layer's own call.
    HMODULE setup = LoadLibraryA("setupapi.dll");
    ASSERT_NE(setup, nullptr);
    // Compares the address found by name with the one this program was linked to.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(setup, "SetupDiDestroyDeviceInfoList")),
              reinterpret_cast<void*>(&SetupDiDestroyDeviceInfoList));
    FreeLibrary(setup);
}

TEST(SystemLibraries, ARootMarksLibrariesAndEntryPointsAbsent) {
    const plat::testing::SavedSettings saved{"absentmodules", "absententrypoints"};
    // The names are separated by commas and matched without regard to case or a missing ".dll":
    // DifxApi.dll in the list also hides "difxapi".
    ASSERT_TRUE(plat::SetSetting("absentmodules", "newdev.dll,DifxApi.dll"));
    ASSERT_TRUE(plat::SetSetting("absententrypoints", "SetupCopyOEMInfA"));
    for (const char* absent : {"newdev.dll", "difxapi"}) {
        // Cleared so that the code checked below comes from this load and not from an earlier
        // failure.
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(absent), nullptr) << absent;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    }
    HMODULE setup = LoadLibraryA("setupapi.dll");
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(GetProcAddress(setup, "SetupCopyOEMInfA"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    // Hiding one entry point leaves the library's others in reach.
    EXPECT_NE(GetProcAddress(setup, "SetupDiEnumDeviceInfo"), nullptr);
    FreeLibrary(setup);
}

TEST(SystemLibraries, InstallCallsTheLayerLacksFailCleanly) {
    SetLastError(0);
    EXPECT_FALSE(SetupDiCallClassInstaller(0x1 /* select device */, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
    EXPECT_EQ(SetupOpenInfFileA("x.inf", nullptr, 0, nullptr), INVALID_HANDLE_VALUE);
    // This call reports failure as INVALID_HANDLE_VALUE and not as a null key, so a caller that
    // tests for null would miss it.
    EXPECT_EQ(SetupDiOpenDevRegKey(nullptr, nullptr, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ),
              reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
    EXPECT_FALSE(UpdateDriverForPlugAndPlayDevicesA(nullptr, "USB\\X", "a.inf", 0, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
}

// The calls the layer carries out refuse what names no device or no file.
TEST(SystemLibraries, InstallCallsRefuseBadArguments) {
    // Removal is a request the layer handles, so the missing device is a bad parameter here and
    // not a call that is not implemented.
    EXPECT_FALSE(SetupDiCallClassInstaller(DIF_REMOVE, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SP_DEVINFO_DATA none{};
    none.cbSize = sizeof none;
    // The device data has its size filled in, but there is no device set, and that is what the
    // error names.
    EXPECT_EQ(SetupDiOpenDevRegKey(nullptr, &none, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ),
              reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    char name[260] = "kept";
    EXPECT_FALSE(SetupCopyOEMInfA("a.inf", nullptr, 1, 0, name, sizeof name, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A failed copy must leave the caller's buffer as it was.
    EXPECT_STREQ(name, "kept");
    // The error is the return value itself, so GetLastError is not asked.
    EXPECT_EQ(DriverPackageUninstallA("a.inf", 0, nullptr, nullptr),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Returns nothing because ASSERT may only be used in functions that return void. A failed step
// therefore ends this helper and not the calling test.
void EnableShutdown(bool on) {
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token));
    // One privilege, with an attribute of 0 to disable it. Its id is filled in by the lookup on
    // the next line.
    TOKEN_PRIVILEGES change{1, {{{0, 0}, on ? DWORD(SE_PRIVILEGE_ENABLED) : DWORD(0)}}};
    ASSERT_TRUE(LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &change.Privileges[0].Luid));
    ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &change, 0, nullptr, nullptr));
    CloseHandle(token);
}

TEST(SystemShutdown, IsRecordedWithThePrivilegeAndNeverCarriedOut) {
    EnableShutdown(false);
    SetLastError(0);
    EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
    // The privilege is still off, yet the error names the parameter, so unknown flags are refused
    // before the privilege is checked.
    EXPECT_FALSE(ExitWindowsEx(0x1000, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(ExitWindowsEx(EWX_LOGOFF, 7));  // a log-off needs no privilege
    EnableShutdown(true);
    EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0x80020003));
    auto requests = plat::ShutdownRequests();
    // The two refused calls leave no entry. Only the log-off and the forced reboot are listed, in
    // the order they were made.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].flags, static_cast<DWORD>(EWX_LOGOFF));
    EXPECT_EQ(requests[0].reason, 7u);
    EXPECT_EQ(requests[1].flags, static_cast<DWORD>(EWX_REBOOT | EWX_FORCE));
    // The reason is kept whole, its top bit included.
    EXPECT_EQ(requests[1].reason, 0x80020003u);
    EXPECT_EQ(requests[1].process, GetCurrentProcessId());
}

TEST(LanguageNames, FromTheLocaleDataCutToTheBuffer) {
    char name[64];
    DWORD n = VerLanguageNameA(0x0409, name, sizeof name);
    EXPECT_STREQ(name, "English (United States)");
    // The count leaves out the closing NUL.
    EXPECT_EQ(n, std::string(name).size());
    WCHAR wide[64];
    // The wide call takes its size in characters, not bytes.
    VerLanguageNameW(0x040C, wide, 64);
    EXPECT_EQ(std::u16string(wide), u"French (France)");
    // An id without a language of its own gets a general name instead of a failure.
    VerLanguageNameA(0x7FFF, name, sizeof name);
    EXPECT_STREQ(name, "Language Neutral");
    // Eight bytes hold seven characters and the closing NUL, so the name is cut to "English" and 7
    // is returned, not the full length.
    EXPECT_EQ(VerLanguageNameA(0x0409, name, 8), 7u);
    EXPECT_STREQ(name, "English");
    EXPECT_EQ(VerLanguageNameA(0x0409, name, 0), 0u);
}

}  // namespace
