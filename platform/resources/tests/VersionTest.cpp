// The version block: found by module path or file name, answered as Windows'
// structures by VerQueryValue.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "machine/Root.h"

namespace {

// Reads version information the way an application does: a module path or bare file name gives a
// size, the size a buffer for the block, and queries then return pointers into that buffer.
// ModulePath, Block and Value wrap these steps, and a block has to outlive any pointer taken from
// it. The tests compare the program's and a library's blocks with their declared tables, damage
// copies to check where a text ends, and switch the emulated Windows version to check the system's
// modules. That last test changes process-wide settings and puts them back when it ends.
std::u16string ModulePath(HMODULE module) {
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    return std::u16string(path, n);
}

// Returns an empty vector when either call fails. The handle starts at 7 so that the expected 0
// proves the size call wrote it. With size 0 the second call is skipped, which also leaves the
// first call's error in place.
std::vector<BYTE> Block(const std::u16string& file) {
    DWORD handle = 7;
    DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<BYTE> block(size);
    if (size == 0 || !GetFileVersionInfoW(file.c_str(), 0, size, block.data())) block.clear();
    return block;
}

std::u16string Value(const std::vector<BYTE>& block, const char16_t* path) {
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path, &value, &length)) return u"<none>";
    const WCHAR* text = static_cast<const WCHAR*>(value);
    EXPECT_EQ(text[length - 1], 0);
    return std::u16string(text, length - 1);
}

TEST(Version, TheProgramsBlock) {
    std::u16string path = ModulePath(nullptr);
    EXPECT_EQ(path, u"C:\\Program Files\\Photo Suite\\resources_tests.exe");
    std::vector<BYTE> block = Block(path);
    ASSERT_FALSE(block.empty());

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The path "\\" asks for the fixed part of the block. The pointer received leads into the
    // vector, so block must not be resized while fixed is in use.
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", reinterpret_cast<LPVOID*>(&fixed), &length));
    EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwStrucVersion, 0x00010000u);
    // Each DWORD packs two numbers, the first in the high word: 1, 2, 3, 4 becomes 0x00010002 and
    // 0x00030004, and the product's 5, 6, 0, 7 becomes 0x00050006 and 0x00000007.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00030004u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00050006u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000007u);
    EXPECT_EQ(fixed->dwFileFlags, static_cast<DWORD>(VS_FF_PRERELEASE));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    DWORD* translations = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation",
                               reinterpret_cast<LPVOID*>(&translations), &length));
    // One DWORD for each string table, two tables making 8 bytes, in the order of declaration. The
    // low word is the language and the high word the code page.
    ASSERT_EQ(length, 8u);
    EXPECT_EQ(LOWORD(translations[0]), 0x0409);
    EXPECT_EQ(HIWORD(translations[0]), 1200);
    EXPECT_EQ(LOWORD(translations[1]), 0x0407);
    EXPECT_EQ(HIWORD(translations[1]), 1252);

    // Key and value names match in either case, as 04B0 and companyname show. Nothing falls back:
    // a value missing from the German table, English paired with 04e4 and a key without a code
    // page are all refused, even though similar entries exist.
    struct Case {
        const char16_t* path;
        std::u16string value;
    } cases[] = {
        {u"\\StringFileInfo\\040904b0\\ProductVersion", u"5.6.0.7"},
        {u"\\StringFileInfo\\040904B0\\companyname", u"Test Works"},
        {u"\\StringFileInfo\\040704e4\\FileDescription", u"Ressourcentests f\u00fcr \u20ac"},
        {u"\\StringFileInfo\\040704e4\\CompanyName", u"<none>"},
        {u"\\StringFileInfo\\040904e4\\ProductVersion", u"<none>"},
        {u"\\StringFileInfo\\0409\\ProductVersion", u"<none>"},
        {u"\\VarFileInfo\\Other", u"<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Value(block, c.path), c.value);

    // The narrow forms answer in the ANSI code page, lengths in bytes.
    std::string narrowPath(path.begin(), path.end());
    DWORD size = GetFileVersionInfoSizeA(narrowPath.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> narrow(size);
    ASSERT_TRUE(GetFileVersionInfoA(narrowPath.c_str(), 0, size, narrow.data()));
    LPVOID text = nullptr;
    ASSERT_TRUE(VerQueryValueA(narrow.data(), "\\StringFileInfo\\040704E4\\FileDescription", &text,
                               &length));
    // In code page 1252 the two non-ASCII characters take one byte each, 0xFC and 0x80. The text
    // has 21 bytes and the terminator makes 22.
    EXPECT_STREQ(static_cast<const char*>(text), "Ressourcentests f\xfcr \x80");
    EXPECT_EQ(length, 22u);
    // A buffer one byte short must be refused with an error, not filled with a cut-off block.
    EXPECT_FALSE(GetFileVersionInfoA(narrowPath.c_str(), 0, size - 1, narrow.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(Version, ALibrarysBlockByPathOrName) {
    HMODULE library = LoadLibraryA("ResTestLib.dll");
    ASSERT_NE(library, nullptr);
    std::u16string path = ModulePath(library);
    EXPECT_EQ(path, u"C:\\Program Files\\Photo Suite\\ResTestLib.dll");
    // The bare name differs in case from the real file name, so this covers lookup without a
    // folder and without regard to case.
    for (const std::u16string& name : {path, std::u16string(u"restestlib.DLL")}) {
        std::vector<BYTE> block = Block(name);
        ASSERT_FALSE(block.empty());
        EXPECT_EQ(Value(block, u"\\StringFileInfo\\040904b0\\ProductVersion"), u"9.8");
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(
            VerQueryValueW(block.data(), u"\\", reinterpret_cast<LPVOID*>(&fixed), &length));
        EXPECT_EQ(fixed->dwFileVersionMS, 0x00090008u);
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    }
    // The resource itself is the same block.
    HRSRC resource =
        FindResourceW(library, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16));
    ASSERT_NE(resource, nullptr);
    // The two pointers form one range only because locking the same resource twice gives the same
    // address. The vector is a copy, so the query below reads its own bytes and not the module's.
    std::vector<BYTE> direct(
        static_cast<const BYTE*>(LockResource(LoadResource(library, resource))),
        static_cast<const BYTE*>(LockResource(LoadResource(library, resource))) +
            SizeofResource(library, resource));
    EXPECT_EQ(Value(direct, u"\\StringFileInfo\\040904b0\\ProductVersion"), u"9.8");
    EXPECT_TRUE(FreeLibrary(library));
}

// The offset of `bytes` in the block (the test finds a value's text where the block keeps
// it, whatever its layout).
size_t Find(const std::vector<BYTE>& block, const void* bytes, size_t size) {
    auto at = std::search(block.begin(), block.end(), static_cast<const BYTE*>(bytes),
                          static_cast<const BYTE*>(bytes) + size);
    EXPECT_NE(at, block.end());
    return static_cast<size_t>(at - block.begin());
}

// A block whose text lost its terminator, as a damaged or crafted one may have: the
// answer is a text that ends inside the block, or none.
TEST(Version, ATextEndsInsideItsBlock) {
    std::u16string path = ModulePath(nullptr);
    const std::vector<BYTE> sound = Block(path);
    ASSERT_FALSE(sound.empty());
    const char16_t wide[] = u"5.6.0.7";  // with its terminator
    // sizeof wide is 16 bytes, 7 characters and the terminator, so the match includes the
    // terminator that the cases overwrite.
    const size_t text = Find(sound, wide, sizeof wide);
    const char16_t* key = u"\\StringFileInfo\\040904b0\\ProductVersion";

    struct Case {
        const char* what;
        std::vector<std::pair<size_t, char16_t>> units;  // index in the text, new unit
        std::u16string value;                            // "<none>": refused
    } cases[] = {
        {"terminator kept", {}, u"5.6.0.7"},
        {"no terminator", {{7, u'!'}}, u"<none>"},
        {"an earlier terminator", {{3, u'\0'}, {7, u'!'}}, u"5.6"},
    };
    for (const Case& c : cases) {
        // Each case starts from the undamaged block, so changes don't add up.
        std::vector<BYTE> block = sound;
        // The index counts 16-bit units, hence the factor 2. Copying bytes avoids treating the
        // BYTE buffer as an array of char16_t.
        for (auto [index, unit] : c.units) std::memcpy(block.data() + text + index * 2, &unit, 2);
        SetLastError(0);
        EXPECT_EQ(Value(block, key), c.value) << c.what;
        if (c.value == u"<none>") {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << c.what;
            // Both outputs start with values that can't be mistaken for the result, so null and 0
            // afterwards prove that the refused query cleared them.
            LPVOID value = &block;
            UINT length = 5;
            EXPECT_FALSE(VerQueryValueW(block.data(), key, &value, &length));
            EXPECT_EQ(value, nullptr);
            EXPECT_EQ(length, 0u);
        }
    }

    // The narrow form's text in the ANSI code page, the same way.
    std::string narrowPath(path.begin(), path.end());
    std::vector<BYTE> narrow(GetFileVersionInfoSizeA(narrowPath.c_str(), nullptr));
    ASSERT_TRUE(GetFileVersionInfoA(narrowPath.c_str(), 0, DWORD(narrow.size()), narrow.data()));
    const char ansi[] = "Ressourcentests f\xfcr \x80";
    // sizeof ansi is 22 with the terminator, so adding 21 to the offset hits exactly the
    // terminating byte. The damage is done in the block from the narrow call, where the text is
    // stored in the ANSI code page.
    narrow[Find(narrow, ansi, sizeof ansi) + sizeof ansi - 1] = '!';
    LPVOID value = nullptr;
    UINT length = 0;
    EXPECT_FALSE(VerQueryValueA(narrow.data(), "\\StringFileInfo\\040704E4\\FileDescription",
                                &value, &length));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_EQ(value, nullptr);
}

// Three different failures: a file that doesn't exist, a module that exists but has no version
// resource, and an empty name.
TEST(Version, FilesWithoutABlock) {
    struct Case {
        const char16_t* file;
        DWORD error;
    } cases[] = {
        {u"C:\\Program Files\\Photo Suite\\nothere.dll", ERROR_FILE_NOT_FOUND},
        {u"platform.dll", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {u"", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(GetFileVersionInfoSizeW(c.file, nullptr), 0u);
        EXPECT_EQ(GetLastError(), c.error);
    }
    LPVOID value = nullptr;
    // Starts at 5 so that the 0 checked below shows the failed query resetting it.
    UINT length = 5;
    BYTE notABlock[16] = {};
    EXPECT_FALSE(VerQueryValueW(notABlock, u"\\", &value, &length));
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(length, 0u);
}

// The system's user-interface modules answer for the emulated Windows version and
// the system language, in both widths, by path in the system folder or by name.
TEST(Version, SystemModulesFollowTheEmulatedSystem) {
    // The destructor puts the settings back even when an ASSERT returns from the middle of the
    // loops; otherwise later tests would run under whichever version was last set.
    struct Restore {
        ~Restore() {
            plat::SetSetting("version", "xpsp2");
            plat::SetSetting("syslangid", "");
        }
    } restore;
    WCHAR system[MAX_PATH];
    UINT n = GetSystemDirectoryW(system, MAX_PATH);
    ASSERT_GT(n, 0u);
    const std::u16string folder(system, n);
    // The file version is made of these four numbers, with the service pack in the lowest word.
    // For "xpsp2" that is 0x00050001 and 0x0A280002 (2600 is 0x0A28), and the text "5.1.2600.2".
    struct Row {
        const char* version;
        WORD major, minor, build, servicePack;
    } rows[] = {
        {"95", 4, 0, 950, 0},     {"98", 4, 10, 1998, 0},   {"me", 4, 90, 3000, 0},
        {"nt4", 4, 0, 1381, 6},   {"2000", 5, 0, 2195, 4},  {"xp", 5, 1, 2600, 0},
        {"xpsp2", 5, 1, 2600, 2}, {"vista", 6, 0, 6000, 0},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(plat::SetSetting("version", row.version));
        for (LANGID language : {LANGID(0x0407), LANGID(0x0C04)}) {
            // The setting is given in decimal here, 1031 for 0x0407, while other tests write
            // language ids in hexadecimal.
            ASSERT_TRUE(plat::SetSetting("syslangid", std::to_string(language)));
            // The four spellings must reach the same kind of block: a full path, another module, a
            // bare name in mixed case, and a path whose ".." has to be resolved before it is
            // recognized as the system folder.
            for (const std::u16string& file :
                 {folder + u"\\USER32.dll", folder + u"\\user.exe", std::u16string(u"User32.DLL"),
                  std::u16string(u"C:\\windows\\SYSTEM32\\..\\system32\\USER.EXE")}) {
                SCOPED_TRACE(std::string(row.version) + " " + std::to_string(language) + " " +
                             std::string(file.begin(), file.end()));
                std::vector<BYTE> block = Block(file);
                ASSERT_FALSE(block.empty());
                LPVOID value = nullptr;
                UINT length = 0;
                ASSERT_TRUE(
                    VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
                // A system module has a single translation, so 4 bytes where the program's two
                // tables give 8.
                ASSERT_EQ(length, 4u);
                DWORD translation;
                std::memcpy(&translation, value, 4);
                EXPECT_EQ(LOWORD(translation), language);
                EXPECT_EQ(HIWORD(translation), 1200);
                ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
                const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
                EXPECT_EQ(fixed->dwSignature, static_cast<DWORD>(VS_FFI_SIGNATURE));
                EXPECT_EQ(fixed->dwFileVersionMS,
                          static_cast<DWORD>(MAKELONG(row.minor, row.major)));
                EXPECT_EQ(fixed->dwFileVersionLS,
                          static_cast<DWORD>(MAKELONG(row.servicePack, row.build)));
                std::string expected = std::to_string(row.major) + "." + std::to_string(row.minor) +
                                       "." + std::to_string(row.build) + "." +
                                       std::to_string(row.servicePack);
                char key[64];
                // Four padded hexadecimal digits for the language, then 04B0 for code page 1200:
                // 0x0C04 gives "0C0404B0". The key has to follow the language set above, or the
                // query finds no table.
                std::snprintf(key, sizeof key, "\\StringFileInfo\\%04X04B0\\FileVersion", language);
                // The key is plain ASCII, so widening it character by character keeps its meaning.
                std::u16string wideKey(key, key + std::strlen(key));
                EXPECT_EQ(Value(block, wideKey.c_str()),
                          std::u16string(expected.begin(), expected.end()));
            }
        }
    }
    // The narrow forms, and the same names outside the system folder.
    char systemA[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryA(systemA, MAX_PATH), 0u);
    std::string user32 = std::string(systemA) + "\\USER32.dll";
    DWORD size = GetFileVersionInfoSizeA(user32.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    EXPECT_FALSE(GetFileVersionInfoA(user32.c_str(), 0, size - 1, block.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    ASSERT_TRUE(GetFileVersionInfoA(user32.c_str(), 0, size, block.data()));
    LPVOID value = nullptr;
    UINT length = 0;
    EXPECT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    // The file name alone isn't enough once a folder is given: the Windows folder, parent of the
    // system folder, must fail just as the drive's root does.
    for (const char16_t* elsewhere : {u"C:\\USER32.dll", u"C:\\WINDOWS\\USER.EXE"}) {
        SetLastError(0);
        EXPECT_EQ(GetFileVersionInfoSizeW(elsewhere, nullptr), 0u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
}

}  // namespace
