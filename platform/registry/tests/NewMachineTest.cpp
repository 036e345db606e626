// What the registry of a new machine root holds from the start.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include <windows.h>

#include "machine/Root.h"

namespace {

// A REG_SZ value as text, or "<error N>".
std::u16string Text(HKEY root, const char16_t* key, const char16_t* name) {
    // Turning a failed call into text lets one comparison cover value and failure alike: code 2
    // becomes "<error 2>", which the last check of the loop below expects.
    auto error = [](LONG rc) {
        std::string text = "<error " + std::to_string(rc) + ">";
        return std::u16string(text.begin(), text.end());
    };
    HKEY k = nullptr;
    if (LONG rc = RegOpenKeyExW(root, key, 0, KEY_READ, &k); rc != ERROR_SUCCESS) return error(rc);
    WCHAR buffer[MAX_PATH] = {};
    // One character is held back from the room offered, 518 of 520 bytes, so the zeroed buffer
    // still ends the text when the stored data has no terminator.
    DWORD type = 0, size = sizeof buffer - sizeof(WCHAR);
    LONG rc = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(k);
    if (rc != ERROR_SUCCESS) return error(rc);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    return buffer;
}

constexpr const char16_t* kShellFolders =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

TEST(NewMachine, HoldsTheLocalAppDataFolderAndTheViewedFileTypes) {
    const std::string home = plat::RootPath();
    struct Case {
        const char* version;
        std::u16string folder;
    } cases[] = {
        {"xpsp2", u"C:\\Documents and Settings\\Ada\\Local Settings\\Application Data"},
        {"vista", u"C:\\Users\\Ada\\AppData\\Local"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::string root = home + "/new-" + c.version;
        setenv("PLATFORM_ROOT", root.c_str(), 1);
        plat::ResetRootCache();
        // Version and user name are set before the first registry call in this root, because the
        // folder path expected from its first fill depends on both.
        ASSERT_TRUE(plat::SetSetting("version", c.version));
        ASSERT_TRUE(plat::SetSetting("username", "Ada"));

        EXPECT_EQ(Text(HKEY_CURRENT_USER, kShellFolders, u"Local AppData"), c.folder);
        DWORD attributes = GetFileAttributesW(c.folder.c_str());
        EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
        EXPECT_EQ(Text(HKEY_CLASSES_ROOT, u".PDF", nullptr), u"pdffile");
        EXPECT_EQ(Text(HKEY_CLASSES_ROOT, u"txtfile\\shell\\open\\command", nullptr),
                  u"C:\\WINDOWS\\system32\\viewer.exe \"%1\"");

        // A registry is filled once: what a program removes stays removed.
        HKEY folders = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_ALL_ACCESS, &folders),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteValueW(folders, u"Local AppData"), ERROR_SUCCESS);
        RegCloseKey(folders);
        // Going to the home root and back makes this root's registry be taken up anew, so a second
        // fill would bring the deleted value back and show in the check below.
        setenv("PLATFORM_ROOT", home.c_str(), 1);
        plat::ResetRootCache();
        setenv("PLATFORM_ROOT", root.c_str(), 1);
        plat::ResetRootCache();
        // The key itself is still there, so Text opens it, and the 2, ERROR_FILE_NOT_FOUND, comes
        // from the query for the value.
        EXPECT_EQ(Text(HKEY_CURRENT_USER, kShellFolders, u"Local AppData"), u"<error 2>");
    }
    setenv("PLATFORM_ROOT", home.c_str(), 1);
    plat::ResetRootCache();
}

}  // namespace
