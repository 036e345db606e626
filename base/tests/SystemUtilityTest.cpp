// The system helpers on the emulated machine: versions, error texts, module paths.
#include <gtest/gtest.h>

#include <string>

#include "Ardavel/Ardavel.h"
#include "machine/DebugSink.h"
#include "machine/Root.h"
#include "win32/errors.h"
#include "win32/module.h"

namespace {

// A string whose buffer was released answers null from getData, so it is read as empty text here.
// Otherwise the length decides how much is copied, not the first zero unit.
std::u16string Text(const _WideString& s) {
    return s.getData() ? std::u16string(s.getData(), size_t(s.get_length())) : std::u16string();
}

TEST(SystemUtilityTest, WindowsVersionOfTheEmulatedMachine) {
    const struct {
        const char* setting;
        TWindowsVersion expected;
    } cases[] = {
        {"95", wvWindows95},     {"98", wvWindows98}, {"me", wvWindowsMe},    {"nt4", wvWindowsNT4},
        {"2000", wvWindows2000}, {"xp", wvWindowsXP}, {"xpsp2", wvWindowsXP}, {"vista", wvNone},
    };
    // Each row changes the setting of the one emulated machine and then asks for the version, so
    // the answer has to follow the setting at every call. "xp" and "xpsp2" give the same value,
    // and "vista" is accepted as a setting but has no value of its own.
    for (const auto& c : cases) {
        ASSERT_TRUE(plat::SetSetting("version", c.setting));
        EXPECT_EQ(_SystemUtility::getWindowsVersion(), c.expected) << c.setting;
    }
    // Without this the machine would stay on "vista", the last row, for whatever runs next in the
    // same process.
    plat::SetSetting("version", "xpsp2");
}

TEST(SystemUtilityTest, FilePathKeepsDriveAndFolder) {
    const struct {
        const char16_t* path;
        const char16_t* expected;
    } cases[] = {
        {u"C:\\Program Files\\Suite\\Ardavel.dll", u"C:\\Program Files\\Suite\\"},
        {u"c:/data/file.txt", u"c:/data/"},
        {u"C:file.txt", u"C:"},
        {u"file.txt", u""},
        {u"\\root.txt", u"\\"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text(_SystemUtility::filePath(c.path)), c.expected);
    }
    // The drive part is 3 units, so 3 + 257 = 260 units, not counting the terminator, and the
    // answer is empty. With one unit less, 259, the folder is cut out as usual.
    std::u16string tooLong = u"C:\\" + std::u16string(257, u'a');
    EXPECT_EQ(Text(_SystemUtility::filePath(tooLong.c_str())), u"") << "260 units with the path";
    tooLong.pop_back();
    EXPECT_EQ(Text(_SystemUtility::filePath(tooLong.c_str())), u"C:\\");
    EXPECT_EQ(Text(_SystemUtility::filePath(nullptr)), u"");
}

TEST(SystemUtilityTest, ModuleAndCurrentDirectory) {
    HMODULE module = GetModuleHandleW(u"Ardavel.dll");
    ASSERT_NE(module, nullptr);
    std::u16string path = Text(_SystemUtility::getModuleFileName(module));
    // The length is checked first because size() - 12 is unsigned: a shorter path would wrap
    // around and make substr throw.
    ASSERT_GT(path.size(), 12u);
    EXPECT_EQ(path.substr(path.size() - 12), u"\\Ardavel.dll");
    // Taking off 11 units removes "Ardavel.dll" but leaves the backslash before it, so the current
    // directory is expected to end in a separator.
    EXPECT_EQ(Text(_SystemUtility::getCurrentDirectory()), path.substr(0, path.size() - 11));
}

TEST(SystemUtilityTest, ErrorTextsAndDebuggerOutput) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    std::u16string text = Text(_SystemUtility::getLastErrorString());
    EXPECT_NE(text.find(u"cannot find the file"), std::u16string::npos);
    // A code without a system text gives an empty string, not a placeholder.
    SetLastError(0x2BADBEEF);
    EXPECT_EQ(Text(_SystemUtility::getLastErrorString()), u"");

    plat::DebugCapture capture;
    _SystemUtility::outputDebugString(u"Ardavel says hello\r\n");
    _SystemUtility::outputDebugString(nullptr);
    // The error is set directly before the call that reads it, since calls in between may replace
    // the thread's last error.
    SetLastError(ERROR_ACCESS_DENIED);
    _SystemUtility::displayLastError();
    std::string all = capture.Text();
    EXPECT_NE(all.find("Ardavel says hello\r\n"), std::string::npos);
    EXPECT_NE(all.find("error: Access is denied."), std::string::npos) << all;
}

TEST(ExceptionTest, CodeAndMessageCopy) {
    _Exception original;
    original.set_code(_Exception::exceptionStream);
    original.set_message(u"short read");
    _Exception copy(original);
    original.set_message(u"changed");
    EXPECT_EQ(copy.get_code(), _Exception::exceptionStream);
    EXPECT_EQ(Text(copy.get_message()), u"short read");
}

}  // namespace
