/*
 * Checks what the emulated Windows machine tells a program about itself: version, languages and
 * locale data, environment, computer and user names, debug output and security descriptors.
 * Settings made through plat::SetSetting change the machine, and ScopedSetting ties such a change
 * to a scope; the Win32 calls that follow in that scope should then answer accordingly. Settings,
 * environment variables and the last-error code outlive a single call, so tests put them back or
 * set them first where a leftover could mislead. Many expectations pin down whether a returned
 * length counts the terminating NUL.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "machine/DebugSink.h"
#include "machine/Root.h"

namespace {

// Switches one machine setting for the life of a test.
class ScopedSetting {
public:
    // Keeps its own copy of the key, because the destructor needs it after the caller's pointer
    // may be gone.
    ScopedSetting(const char* key, const char* value) : key_(key) { plat::SetSetting(key, value); }
    // Writes a fixed value and not the one found at construction, so an inner scope on the same
    // key would also end the setting of the outer one.
    ~ScopedSetting() { plat::SetSetting(key_, ""); }

private:
    std::string key_;
};

// One row of the version table: the setting to apply, then the fields expected in the version
// records, and last the packed value expected from GetVersion.
struct VersionCase {
    const char* setting;
    DWORD major, minor, build, platform;
    const char* csd;
    WORD spMajor;
    DWORD getVersion;
};

class EmulatedVersion : public testing::TestWithParam<VersionCase> {};

// Applies the row's setting, then asks through the plain ANSI record, the extended wide record and
// GetVersion, which must agree with one another.
TEST_P(EmulatedVersion, AnswersBothFormsAndGetVersion) {
    const VersionCase& c = GetParam();
    ScopedSetting version("version", c.setting);

    OSVERSIONINFOA plain{};
    // The call recognises the record form by this size, so it has to be set before the call.
    plain.dwOSVersionInfoSize = sizeof plain;
    ASSERT_TRUE(GetVersionExA(&plain));
    EXPECT_EQ(plain.dwMajorVersion, c.major);
    EXPECT_EQ(plain.dwMinorVersion, c.minor);
    EXPECT_EQ(plain.dwBuildNumber, c.build);
    EXPECT_EQ(plain.dwPlatformId, c.platform);
    EXPECT_STREQ(plain.szCSDVersion, c.csd);

    OSVERSIONINFOEXW ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    if (c.platform != VER_PLATFORM_WIN32_NT) {
        // The 9x family knows only the plain record.
        EXPECT_FALSE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex)));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(GetVersion(), c.getVersion);
        // Leaves early because the extended record was refused, so its fields hold nothing to
        // compare; GetVersion has been checked just above.
        return;
    }
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, c.major);
    EXPECT_EQ(ex.wServicePackMajor, c.spMajor);
    EXPECT_EQ(ex.wProductType, c.platform == VER_PLATFORM_WIN32_NT ? VER_NT_WORKSTATION : 0);

    // The low byte is the major version, the next byte the minor and the high word the build:
    // 0x0A280105 is 5, 1 and 0x0A28 = 2600. Rows outside the NT family have the top bit set, as in
    // 0xC0000A04 for 4.10.
    EXPECT_EQ(GetVersion(), c.getVersion);
}

// In the three 9x rows the build field repeats the version in its high word: 0x040A07CE is 4, 10
// and 0x07CE = 1998.
INSTANTIATE_TEST_SUITE_P(
    Systems, EmulatedVersion,
    testing::Values(VersionCase{"95", 4, 0, 0x040003B6, 1, "", 0, 0xC0000004},
                    VersionCase{"98", 4, 10, 0x040A07CE, 1, "", 0, 0xC0000A04},
                    VersionCase{"me", 4, 90, 0x045A0BB8, 1, "", 0, 0xC0005A04},
                    VersionCase{"2000", 5, 0, 2195, 2, "Service Pack 4", 4, 0x08930005},
                    VersionCase{"xp", 5, 1, 2600, 2, "", 0, 0x0A280105},
                    VersionCase{"xpsp2", 5, 1, 2600, 2, "Service Pack 2", 2, 0x0A280105},
                    VersionCase{"", 5, 1, 2600, 2, "Service Pack 2", 2, 0x0A280105},
                    VersionCase{"vista", 6, 0, 6000, 2, "", 0, 0x17700006},
                    VersionCase{"2003", 5, 2, 3790, 2, "Service Pack 1", 1, 0x0ECE0205},
                    VersionCase{"win32s", 3, 10, 0, 0, "", 0, 0x80000A03}),
    [](const testing::TestParamInfo<VersionCase>& info) {
        // Googletest wants unique parameter names of letters, digits and underscores, so a row
        // whose setting has no characters is called Windows_default.
        return std::string("Windows_") + (*info.param.setting ? info.param.setting : "default");
    });

// One byte short is enough to be refused. The last error is cleared first so that the code read
// afterwards must come from this call.
TEST(Version, RejectsAWrongStructureSize) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info - 1;
    SetLastError(0);
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// The checks run in layers: no setting, then langid, which moves both the user and the system
// language, then syslangid, which moves the system language alone. The user locale still answers
// 0x040C at the end.
TEST(Language, DefaultsAndSettings) {
    EXPECT_EQ(GetUserDefaultLangID(), 0x0409);
    EXPECT_EQ(GetSystemDefaultLangID(), 0x0409);
    ScopedSetting lang("langid", "0x040C");
    EXPECT_EQ(GetUserDefaultLangID(), 0x040C);
    // The primary language is the low ten bits: 0x040C & 0x3FF = 0x0C, which is LANG_FRENCH.
    EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLangID()), LANG_FRENCH);
    EXPECT_EQ(GetSystemDefaultLangID(), 0x040C);
    ScopedSetting sys("syslangid", "0x0411");
    EXPECT_EQ(GetSystemDefaultLangID(), 0x0411);
    EXPECT_EQ(GetUserDefaultLCID(), 0x040Cu);
}

// Walks one value through the size rules: a zero size asks for the length, an exact fit succeeds,
// and one character less fails with 0. Lengths here include the NUL, unlike those
// GetEnvironmentVariable returns on success.
TEST(Language, LocaleInfoFollowsWindowsBufferRules) {
    char buf[32];
    EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_SENGLANGUAGE, nullptr, 0), 7);  // "German" + NUL
    EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_SENGLANGUAGE, buf, 7), 7);
    EXPECT_STREQ(buf, "German");
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_SENGLANGUAGE, buf, 6), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_SABBREVLANGNAME, buf, 32), 4);
    EXPECT_STREQ(buf, "DEU");

    // LOCALE_USER_DEFAULT has to resolve through this setting, so the same request now gives
    // Japanese values: "ja" plus NUL is 3.
    ScopedSetting lang("langid", "0x0411");
    WCHAR wide[32];
    ASSERT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, wide, 32), 3);
    EXPECT_EQ(std::u16string(wide), u"ja");
    ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, wide, 32), 0);
    EXPECT_EQ(std::u16string(wide), u"932");

    // An unknown kind of information and an unknown locale give different codes, so the second
    // check cannot pass on the error left by the first.
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoA(0x0407, 0x7777, buf, 32), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    EXPECT_EQ(GetLocaleInfoA(0x7777, LOCALE_SENGLANGUAGE, buf, 32), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Covers reading, setting, expanding and deleting variables through both the ANSI and the wide
// calls, which must share one environment.
TEST(Environment, WindowsVariablesAndExpansion) {
    char buf[MAX_PATH];
    // A successful read returns the length without the NUL, 10 for "C:\WINDOWS"; a buffer that is
    // too small gets the size needed with it, 11.
    EXPECT_EQ(GetEnvironmentVariableA("windir", buf, sizeof buf), 10u);
    EXPECT_STREQ(buf, "C:\\WINDOWS");
    EXPECT_EQ(GetEnvironmentVariableA("SystemRoot", buf, 5), 11u);  // needed, with NUL

    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariableA("SURELY_NOT_SET_ANYWHERE", buf, sizeof buf), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));

    ASSERT_TRUE(SetEnvironmentVariableW(u"PrinterModel", u"T-100"));
    WCHAR wide[64];
    // Names are matched without regard to case: the variable was set as PrinterModel.
    EXPECT_EQ(GetEnvironmentVariableW(u"PRINTERMODEL", wide, 64), 5u);
    EXPECT_EQ(std::u16string(wide), u"T-100");

    const char* src = "%SystemRoot%\\system32\\%PrinterModel%.dll %unset%";
    // Expansion counts the NUL in both the size query and the real call: the 37 characters of the
    // result give 38. A name that is not set stays in the text with its percent signs.
    DWORD need = ExpandEnvironmentStringsA(src, nullptr, 0);
    std::string expected = "C:\\WINDOWS\\system32\\T-100.dll %unset%";
    EXPECT_EQ(need, expected.size() + 1);
    EXPECT_EQ(ExpandEnvironmentStringsA(src, buf, sizeof buf), expected.size() + 1);
    EXPECT_EQ(std::string(buf), expected);

    // A null value deletes the variable, which also keeps it from reaching later tests in this
    // process.
    ASSERT_TRUE(SetEnvironmentVariableW(u"PrinterModel", nullptr));
    EXPECT_EQ(GetEnvironmentVariableW(u"PrinterModel", wide, 64), 0u);
}

// The two calls count differently on success: the computer name gives 8 for "PHOTO-PC", without
// the NUL, while the user name gives 5 for "User", with it. A computer name that does not fit
// reports 9, the size to allocate.
TEST(Names, ComputerAndUserFollowTheirBufferRules) {
    char buf[32];
    DWORD size = sizeof buf;
    ASSERT_TRUE(GetComputerNameA(buf, &size));
    EXPECT_STREQ(buf, "PHOTO-PC");
    EXPECT_EQ(size, 8u);
    size = 4;
    EXPECT_FALSE(GetComputerNameA(buf, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(size, 9u);

    size = sizeof buf;
    ASSERT_TRUE(GetUserNameA(buf, &size));
    EXPECT_STREQ(buf, "User");
    EXPECT_EQ(size, 5u);
}

// Wide text arrives as UTF-8, so U+00E9 becomes the bytes C3 A9. The null string adds no entry,
// which is why three calls leave two lines.
TEST(DebugOutput, IsCapturedInBothWidths) {
    plat::DebugCapture capture;
    OutputDebugStringA("CLanguageMonitor::StartDocPort\n");
    OutputDebugStringW(u"caf\u00e9\n");
    OutputDebugStringA(nullptr);
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "CLanguageMonitor::StartDocPort\n");
    EXPECT_EQ(lines[1], "caf\xC3\xA9\n");
}

// Code that traces a great deal asks whether anybody reads the output before it
// builds a line.
TEST(DebugOutput, ADebuggerIsPresentWhileSomebodyListens) {
    // With this variable set, whatever its value, the two checks made outside the capture are
    // skipped; only the one made during it always runs.
    bool stderrCopy = std::getenv("PLATFORM_DEBUG_STDERR") != nullptr;
    if (!stderrCopy) {
        EXPECT_FALSE(IsDebuggerPresent());
    }
    {
        // The inner block ends the capture before the last check, which needs the listener to be
        // gone.
        plat::DebugCapture capture;
        EXPECT_TRUE(IsDebuggerPresent());
    }
    if (!stderrCopy) {
        EXPECT_FALSE(IsDebuggerPresent());
    }
}

}  // namespace

namespace {

// A DACL that is present but null is a state of its own, different from having no DACL: the
// control bit is set while the pointer stays null. On Windows it grants access to everyone.
TEST(Security, DescriptorWithANullDacl) {
    SECURITY_DESCRIPTOR sd;
    EXPECT_FALSE(InitializeSecurityDescriptor(&sd, 2));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_REVISION));
    ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE));
    EXPECT_EQ(sd.Control & SE_DACL_PRESENT, SE_DACL_PRESENT);
    EXPECT_EQ(sd.Dacl, nullptr);
    // Holds only a pointer to the descriptor, so sd must stay alive until CreateEventA returns.
    SECURITY_ATTRIBUTES sa{sizeof sa, &sd, FALSE};
    HANDLE event = CreateEventA(&sa, TRUE, FALSE, "Global\\open-to-all");
    ASSERT_NE(event, nullptr);
    CloseHandle(event);
}

}  // namespace
