// Special folders by Windows version, made on request, and ShellExecute's record.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <shellapi.h>
#include <shlobj.h>
#include <windows.h>

#include "machine/Paths.h"
#include "machine/Root.h"
#include "machine/ShellRecords.h"

namespace {

// Checks where the shell puts its special folders under two Windows version settings, and what
// ShellExecute would open. The folder test sets the version, deletes the profile trees from the
// drive, then asks for each folder before and after it has been made. The ShellExecute tests open
// nothing real: they compare each call's result with a table and read the newest entry of a record
// list shared by the process, which is why they reset that list first. FolderExists looks at the
// drive through GetFileAttributesW, apart from the folder calls it is used to check.
bool FolderExists(const std::u16string& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

struct FolderCase {
    int csidl;
    const char16_t* xp;
    const char16_t* vista;
};

// The order matters: each row's folder must still be missing when its turn comes. Under vista the
// Startup path lies below AppData\Roaming, so making Startup first would also make Roaming, and
// the CSIDL_APPDATA row would fail its first assertion.
const FolderCase kFolders[] = {
    {CSIDL_APPDATA, u"C:\\Documents and Settings\\Tester\\Application Data",
     u"C:\\Users\\Tester\\AppData\\Roaming"},
    {CSIDL_LOCAL_APPDATA, u"C:\\Documents and Settings\\Tester\\Local Settings\\Application Data",
     u"C:\\Users\\Tester\\AppData\\Local"},
    {CSIDL_COMMON_APPDATA, u"C:\\Documents and Settings\\All Users\\Application Data",
     u"C:\\ProgramData"},
    {CSIDL_PERSONAL, u"C:\\Documents and Settings\\Tester\\My Documents",
     u"C:\\Users\\Tester\\Documents"},
    {CSIDL_STARTUP, u"C:\\Documents and Settings\\Tester\\Start Menu\\Programs\\Startup",
     u"C:\\Users\\Tester\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
    {CSIDL_DESKTOPDIRECTORY, u"C:\\Documents and Settings\\Tester\\Desktop",
     u"C:\\Users\\Tester\\Desktop"},
    {CSIDL_PROGRAM_FILES, u"C:\\Program Files", u"C:\\Program Files"},
};

class ShellFoldersTest : public testing::Test {
protected:
    // The user name is part of the expected profile paths, so it must be set before any folder is
    // asked for.
    void SetUp() override { plat::SetSetting("username", "Tester"); }
    // Starts again from a drive without the profile folders.
    static void RemoveFolders() {
        // These four tops hold the paths of kFolders for both versions. A new row below some other
        // top needs that top here too, or its folder may be left from an earlier pass.
        for (const char16_t* top : {u"C:\\Documents and Settings", u"C:\\Users", u"C:\\ProgramData",
                                    u"C:\\Program Files"}) {
            // With an error_code, remove_all reports failure instead of throwing, and a top that
            // is not there is no error at all.
            std::error_code ignored;
            std::filesystem::remove_all(plat::WindowsToHostPath(top), ignored);
        }
    }
    // The test's loop ends with vista, and a failed assertion can leave it at any point, so the
    // default is put back here and not in the test body.
    void TearDown() override { plat::SetSetting("version", "xpsp2"); }
};

// Each row goes through the same steps: a plain query that finds nothing, a query that skips the
// check, one that creates, and the plain query again.
TEST_F(ShellFoldersTest, PathsByVersionMadeOnRequest) {
    for (const char* version : {"xpsp2", "vista"}) {
        plat::SetSetting("version", version);
        RemoveFolders();
        bool vista = std::string(version) == "vista";
        for (const FolderCase& c : kFolders) {
            std::u16string expected = vista ? c.vista : c.xp;
            SCOPED_TRACE(std::string(version) + " " + std::to_string(c.csidl));
            WCHAR wide[MAX_PATH];
            char narrow[MAX_PATH];
            // Not there yet: the path with E_FAIL (W) or S_FALSE (A).
            ASSERT_FALSE(FolderExists(expected));
            EXPECT_EQ(SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, wide),
                      E_FAIL);
            EXPECT_EQ(std::u16string(wide), expected);
            EXPECT_EQ(SHGetFolderPathA(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, narrow),
                      S_FALSE);
            // The unverified query turns the E_FAIL of the same path into S_OK before the creating
            // call has run.
            EXPECT_EQ(SHGetFolderPathW(nullptr, c.csidl | CSIDL_FLAG_DONT_VERIFY, nullptr, 0, wide),
                      S_OK);
            // Made on request, then there.
            EXPECT_EQ(SHGetFolderPathA(nullptr, c.csidl | CSIDL_FLAG_CREATE, nullptr, 0, narrow),
                      S_OK);
            EXPECT_TRUE(FolderExists(expected));
            // This is the wide call that gave E_FAIL above; only the folder on the drive has
            // changed since.
            EXPECT_EQ(SHGetFolderPathW(nullptr, c.csidl, nullptr, 0, wide), S_OK);
        }
    }
    // The loop has left the version at vista, so the checks from here on run under that setting.
    WCHAR path[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_WINDOWS, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::u16string(path), u"C:\\WINDOWS");
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_SYSTEM, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::u16string(path), u"C:\\WINDOWS\\system32");
    EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, TRUE));
    // An id that names no folder and a null buffer are both refused as bad arguments, not reported
    // as missing folders.
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x7E, nullptr, 0, path), E_INVALIDARG);
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, nullptr), E_INVALIDARG);
}

TEST(ShellExecuteTest, RecordsWhatWouldBeOpened) {
    plat::ResetShellExecuteRecords();
    // The document and folder rows below need a real file and a real folder. Manual.pdf is later
    // named without a path, so it is found only through the directory argument C:\.
    HANDLE file =
        CreateFileW(u"C:\\Manual.pdf", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    CreateDirectoryW(u"C:\\Tools", nullptr);
    // ShellExecute returns a number dressed as a handle, where values above 32 mean success; 42 is
    // the success value expected here. Rows that fail expect an empty kind.
    struct Case {
        const char16_t* verb;
        const char16_t* file;
        const char16_t* directory;
        INT_PTR result;
        const char* kind;
    };
    const Case cases[] = {
        {u"open", u"http://127.0.0.1/status.html", nullptr, 42, "url"},
        {nullptr, u"mailto:someone@example.com", nullptr, 42, "url"},
        {u"open", u"Manual.pdf", u"C:\\", 42, "document"},
        {u"explore", u"C:\\Tools", nullptr, 42, "folder"},
        {u"open", u"C:\\missing.txt", nullptr, SE_ERR_FNF, ""},
        {u"open", u"C:\\NoFolder\\x.exe", nullptr, SE_ERR_PNF, ""},
        {u"frobnicate", u"C:\\Manual.pdf", nullptr, SE_ERR_NOASSOC, ""},
        {u"open", u"", nullptr, SE_ERR_FNF, ""},
    };
    for (const Case& c : cases) {
        HINSTANCE result = ShellExecuteW(nullptr, c.verb, c.file, nullptr, c.directory, SW_SHOW);
        EXPECT_EQ(reinterpret_cast<INT_PTR>(result), c.result);
        EXPECT_EQ(plat::ShellExecuteRecords().back().kind, c.kind);
    }
    // The narrow call finds Manual.pdf in spite of the different case, and its parameters are
    // recorded as UTF-16.
    ShellExecuteA(nullptr, "open", "C:\\manual.PDF", "-x", nullptr, SW_SHOWNORMAL);
    plat::ShellExecuteRecord last = plat::ShellExecuteRecords().back();
    EXPECT_EQ(last.result, 42);
    EXPECT_EQ(last.parameters, u"-x");
    // Failed calls are recorded as well: eight rows and the narrow call make nine records.
    EXPECT_EQ(plat::ShellExecuteRecords().size(), std::size(cases) + 1);
}

// A document opens only when the registry gives its type a program for the verb.
TEST(ShellExecuteTest, DocumentsNeedAProgramForTheirType) {
    plat::ResetShellExecuteRecords();
    for (const char16_t* name :
         {u"C:\\Note.TXT", u"C:\\Photo.xyz", u"C:\\Plain", u"C:\\Own.abc", u"C:\\Own.qqq"}) {
        HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    // A type of its own: the command under the extension, or under the class it names.
    HKEY key = nullptr;
    // RegCreateKeyW makes the missing parent keys too. The command key is given no value; its
    // presence is enough for Own.abc to open.
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u".abc\\shell\\open\\command", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u".qqq", &key), ERROR_SUCCESS);
    const char16_t cls[] = u"qqqfile";
    // A null value name writes the key's default value, which links .qqq to its class. sizeof
    // counts bytes with the terminator: 8 units, so 16 bytes.
    ASSERT_EQ(
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(cls), sizeof cls),
        ERROR_SUCCESS);
    RegCloseKey(key);
    // The class gets a print command but no open command, so for Own.qqq print gives 42 and open
    // gives SE_ERR_NOASSOC.
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u"qqqfile\\shell\\print\\command", &key),
              ERROR_SUCCESS);
    RegCloseKey(key);

    // The .txt rows rely on an association that this test does not create, one that covers open
    // but not print.
    struct Case {
        const char16_t* verb;
        const char16_t* file;
        INT_PTR result;
    } cases[] = {
        {nullptr, u"C:\\Note.TXT", 42},
        {u"open", u"C:\\note.txt", 42},
        {u"print", u"C:\\Note.txt", SE_ERR_NOASSOC},
        {u"open", u"C:\\Photo.xyz", SE_ERR_NOASSOC},
        {u"open", u"C:\\Plain", SE_ERR_NOASSOC},
        {u"open", u"C:\\Own.abc", 42},
        {u"open", u"C:\\Own.qqq", SE_ERR_NOASSOC},
        {u"print", u"C:\\Own.qqq", 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file, c.file + std::char_traits<char16_t>::length(c.file)));
        HINSTANCE result = ShellExecuteW(nullptr, c.verb, c.file, nullptr, nullptr, SW_SHOW);
        EXPECT_EQ(reinterpret_cast<INT_PTR>(result), c.result);
        EXPECT_EQ(plat::ShellExecuteRecords().back().kind, c.result == 42 ? "document" : "");
    }
    EXPECT_EQ(reinterpret_cast<INT_PTR>(
                  ShellExecuteA(nullptr, "open", "C:\\Photo.xyz", nullptr, nullptr, SW_SHOW)),
              SE_ERR_NOASSOC);
    // The keys would otherwise stay in the registry for later tests. RegDeleteTreeW is used
    // because each of these keys may have subkeys.
    for (const char16_t* type : {u".abc", u".qqq", u"qqqfile"})
        EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, type), ERROR_SUCCESS);
}

}  // namespace
