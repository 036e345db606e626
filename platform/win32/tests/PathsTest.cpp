/*
 * Checks how Windows paths map to host files below plat::RootPath(), where each drive is a folder
 * named by its lower-case letter, and how the Win32 path calls behave on top of that. The Folder
 * fixture provides a test folder, dir_, that is also the current directory at the start; At and
 * HostAt name things inside it in Windows and host form. Many checks compare the two views: a file
 * or folder is made through one and looked for through the other. The last tests leave the file
 * system and open device names, which go to registered openers or to NUL.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstring>
#include <memory>

#include "FilesTestSupport.h"
#include "plat/FileObject.h"
#include "plat/Paths.h"
#include "machine/Root.h"

using files_test::Folder;

namespace {

std::string Root() { return plat::RootPath(); }

// Asks the host directly, so the answer does not depend on the path mapping being tested.
bool HostExists(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0;
}

class Paths : public Folder {};

// A host text that begins with "/" is appended to the host path of the test folder; other texts
// are taken below the root.
struct MapCase {
    const char16_t* path;
    const char* host;  // below the root; "" when the mapping fails
    DWORD error;
};

TEST_F(Paths, MapsWindowsPathsIntoTheRoot) {
    ASSERT_TRUE(CreateDirectoryW(At(u"Sub").c_str(), nullptr));
    ASSERT_TRUE(SetCurrentDirectoryW(At(u"Sub").c_str()));
    std::string here = plat::WindowsToHostPath(dir_);
    // Mixed and doubled separators, dot segments, trailing dots and spaces and the "\\?\" prefix
    // all reduce to the same plain path. Climbing above the drive is an error and is not clamped
    // to its root: the current folder is two levels deep, so four ".." steps fail. Q: fails
    // because the root has no such drive folder.
    const MapCase cases[] = {
        {u"C:\\a\\b.txt", "c/a/b.txt", 0},
        {u"c:/a/b.txt", "c/a/b.txt", 0},
        {u"C:\\a/.\\x\\..\\b.txt", "c/a/b.txt", 0},
        {u"C:\\a\\\\b.txt", "c/a/b.txt", 0},
        {u"C:\\a\\b.txt. . ", "c/a/b.txt", 0},
        {u"\\a\\b.txt", "c/a/b.txt", 0},
        {u"\\\\?\\C:\\a\\b.txt", "c/a/b.txt", 0},
        {u"rel.txt", "/Sub/rel.txt", 0},
        {u".\\rel.txt", "/Sub/rel.txt", 0},
        {u"..\\up.txt", "/up.txt", 0},
        {u"C:rel.txt", "/Sub/rel.txt", 0},
        {u"C:\\..\\x", "", ERROR_PATH_NOT_FOUND},
        {u"C:\\a\\..\\..\\x", "", ERROR_PATH_NOT_FOUND},
        {u"..\\..\\..\\..\\x", "", ERROR_PATH_NOT_FOUND},
        {u"Q:\\x", "", ERROR_PATH_NOT_FOUND},
        {u"", "", ERROR_PATH_NOT_FOUND},
        {u"\\\\server\\share\\x", "", ERROR_BAD_NETPATH},
        {u"C:\\a<b", "", ERROR_INVALID_NAME},
        {u"C:\\a\\*.txt", "", ERROR_INVALID_NAME},
        {u"\\\\.\\COM3", "", ERROR_INVALID_NAME},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.host << " " << c.error);
        // Starts from an odd value so that a successful mapping must store 0 itself.
        DWORD error = 12345;
        std::string host = plat::WindowsToHostPath(c.path, &error);
        EXPECT_EQ(error, c.error);
        if (c.error) {
            EXPECT_EQ(host, "");
        } else if (c.host[0] == '/') {
            EXPECT_EQ(host, here + c.host);
        } else {
            EXPECT_EQ(host, Root() + "/" + c.host);
        }
    }
}

TEST_F(Paths, MatchesExistingNamesWithoutRegardToCase) {
    ASSERT_TRUE(CreateDirectoryW(At(u"Data").c_str(), nullptr));
    ASSERT_TRUE(files_test::WriteText(At(u"Data\\Product.id"), "42"));
    plat::HostPath hp;
    ASSERT_EQ(plat::MapWindowsPath(At(u"DATA\\product.ID"), hp), 0u);
    EXPECT_TRUE(hp.exists);
    // The host path takes the spelling stored on disk, not the one asked for, since host file
    // names may be case-sensitive.
    EXPECT_EQ(hp.host, HostAt(u"Data/Product.id"));
    EXPECT_EQ(files_test::ReadText(At(u"data\\PRODUCT.ID")), "42");
    // Non-ASCII letters fold as well.
    ASSERT_TRUE(files_test::WriteText(At(u"\u00c9t\u00e9.txt"), "x"));
    // Every letter of the name has its case swapped, so the lookup succeeds only if É and é match
    // too.
    EXPECT_EQ(GetFileAttributesW(At(u"\u00e9T\u00c9.TXT").c_str()), DWORD(FILE_ATTRIBUTE_ARCHIVE));

    // New names keep the case they are given; a missing folder is a path error.
    ASSERT_EQ(plat::MapWindowsPath(At(u"data\\NewName.TXT"), hp), 0u);
    EXPECT_FALSE(hp.exists);
    EXPECT_TRUE(hp.parentExists);
    EXPECT_EQ(hp.host, HostAt(u"Data/NewName.TXT"));
    // The mapping itself still returns 0 here; callers learn of the missing folder from
    // parentExists.
    ASSERT_EQ(plat::MapWindowsPath(At(u"nowhere\\x.txt"), hp), 0u);
    EXPECT_FALSE(hp.parentExists);
    // A file in the place of a folder counts as a missing parent.
    ASSERT_EQ(plat::MapWindowsPath(At(u"Data\\Product.id\\x"), hp), 0u);
    EXPECT_FALSE(hp.parentExists);
}

TEST_F(Paths, HostPathsMapBack) {
    std::u16string back;
    ASSERT_TRUE(plat::HostToWindowsPath(Root() + "/c/Program Files/x.ini", back));
    EXPECT_EQ(back, u"C:\\Program Files\\x.ini");
    // A drive folder alone maps to the drive's root, with the backslash.
    ASSERT_TRUE(plat::HostToWindowsPath(Root() + "/d", back));
    EXPECT_EQ(back, u"D:\\");
    EXPECT_FALSE(plat::HostToWindowsPath("/etc/passwd", back));
    // Being below the root is not enough: the first folder must be a drive letter.
    EXPECT_FALSE(plat::HostToWindowsPath(Root() + "/registry.db", back));
}

TEST_F(Paths, FullPathNamesFollowTheWindowsRules) {
    WCHAR buffer[MAX_PATH];
    WCHAR* filePart = nullptr;
    // The folder "sub" is never created, so the ".." has to be resolved on the text alone. The
    // returned length leaves out the null, and filePart points into the buffer.
    DWORD n = GetFullPathNameW(u"sub/../Name.txt", MAX_PATH, buffer, &filePart);
    std::u16string expected = At(u"Name.txt");
    ASSERT_EQ(n, expected.size());
    EXPECT_EQ(std::u16string(buffer), expected);
    ASSERT_NE(filePart, nullptr);
    EXPECT_EQ(std::u16string(filePart), u"Name.txt");

    // A trailing separator stays, and then there is no file part.
    n = GetFullPathNameW(u"C:/x/y/", MAX_PATH, buffer, &filePart);
    EXPECT_EQ(std::u16string(buffer, n), u"C:\\x\\y\\");
    EXPECT_EQ(filePart, nullptr);

    // Too small: the size needed with the terminator.
    WCHAR small[4];
    // "C:\abcdef" has 9 characters and the null makes 10. Success returns the length without the
    // null, so a result not below the buffer size tells the caller to retry.
    EXPECT_EQ(GetFullPathNameW(u"C:\\abcdef", 4, small, nullptr), 10u);

    char narrow[MAX_PATH];
    char* narrowPart = nullptr;
    n = GetFullPathNameA("C:\\Dir\\caf\xe9.txt", MAX_PATH, narrow, &narrowPart);
    EXPECT_STREQ(narrow, "C:\\Dir\\caf\xe9.txt");
    // "C:\Dir\" is 7 bytes and the name 8, with 0xE9 counted as one.
    EXPECT_EQ(n, 15u);
    EXPECT_STREQ(narrowPart, "caf\xe9.txt");

    // A reserved device name is not joined to the current folder; it gets the "\\.\" prefix, 4
    // characters and 3 more.
    EXPECT_EQ(GetFullPathNameW(u"nul", MAX_PATH, buffer, nullptr), 7u);
    EXPECT_EQ(std::u16string(buffer), u"\\\\.\\nul");

    SetLastError(0);
    EXPECT_EQ(GetFullPathNameW(u"C:\\..", MAX_PATH, buffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

TEST_F(Paths, ShortAndLongNamesAreThePathAsGiven) {
    ASSERT_TRUE(files_test::WriteText(At(u"A Long File Name.text"), ""));
    std::u16string given = At(u"a long file name.TEXT");
    WCHAR buffer[MAX_PATH];
    // The file is found without regard to case, but the result repeats the spelling that was
    // passed in, and no 8.3 name is made up.
    EXPECT_EQ(GetShortPathNameW(given.c_str(), buffer, MAX_PATH), given.size());
    EXPECT_EQ(std::u16string(buffer), given);
    EXPECT_EQ(GetLongPathNameW(given.c_str(), buffer, 4), given.size() + 1);
    char narrow[MAX_PATH];
    // A relative name stays relative: 16 characters and ".text" make 21.
    EXPECT_EQ(GetShortPathNameA("a long file name.text", narrow, MAX_PATH), 21u);
    EXPECT_STREQ(narrow, "a long file name.text");
    EXPECT_EQ(GetShortPathNameW(At(u"missing.txt").c_str(), buffer, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(Paths, CurrentDirectoryMustBeAnExistingFolder) {
    WCHAR buffer[MAX_PATH];
    ASSERT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), dir_.size());
    EXPECT_EQ(std::u16string(buffer), dir_);
    EXPECT_EQ(GetCurrentDirectoryW(3, buffer), dir_.size() + 1);

    ASSERT_TRUE(files_test::WriteText(At(u"file.txt"), ""));
    // Three failures are told apart: the last name is missing, a folder on the way is missing, or
    // the name exists but is a file.
    EXPECT_FALSE(SetCurrentDirectoryW(u"missing"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(SetCurrentDirectoryW(u"missing\\deeper"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(SetCurrentDirectoryW(u"file.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));

    // The test folder lies directly below the drive, so one step up reaches "C:\", whose backslash
    // is kept and counted in the 3.
    ASSERT_TRUE(SetCurrentDirectoryA(".."));
    char narrow[MAX_PATH];
    ASSERT_EQ(GetCurrentDirectoryA(MAX_PATH, narrow), 3u);
    EXPECT_STREQ(narrow, "C:\\");
}

TEST_F(Paths, WellKnownFoldersExistOnceAskedFor) {
    struct Case {
        UINT (*get)(LPWSTR, UINT);
        const char16_t* expected;
        const char* host;
    } cases[] = {
        {GetWindowsDirectoryW, u"C:\\WINDOWS", "/c/WINDOWS"},
        {GetSystemDirectoryW, u"C:\\WINDOWS\\system32", "/c/WINDOWS/system32"},
    };
    for (const Case& c : cases) {
        WCHAR buffer[MAX_PATH];
        UINT n = c.get(buffer, MAX_PATH);
        EXPECT_EQ(std::u16string(buffer, n), c.expected);
        // Looks on the host only after the call, so a folder made by the call itself counts.
        EXPECT_TRUE(HostExists(Root() + c.host));
    }
    char temp[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, temp);
    EXPECT_EQ(std::string(temp, n), "C:\\WINDOWS\\TEMP\\");
    EXPECT_EQ(GetFileAttributesA(temp), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    // "C:\WINDOWS\TEMP\" has 16 characters; a buffer that is too small gets that and the null, 17.
    EXPECT_EQ(GetTempPathA(5, temp), 17u);

    // Temporary names: created and distinct when the system picks them.
    WCHAR a[MAX_PATH], b[MAX_PATH];
    // With number 0 the system chooses one and creates the file, which is why a second call must
    // give another name.
    UINT ua = GetTempFileNameW(u"C:\\WINDOWS\\TEMP", u"prn", 0, a);
    UINT ub = GetTempFileNameW(u"C:\\WINDOWS\\TEMP", u"prn", 0, b);
    ASSERT_NE(ua, 0u);
    ASSERT_NE(ub, 0u);
    EXPECT_NE(std::u16string(a), std::u16string(b));
    // 16 characters of folder and 3 of prefix make the 19 compared; the rest is the chosen number.
    EXPECT_EQ(std::u16string(a).substr(0, 19), u"C:\\WINDOWS\\TEMP\\prn");
    EXPECT_NE(GetFileAttributesW(a), INVALID_FILE_ATTRIBUTES);
    // A number given by the caller is used as it is, in hex after the first three letters of the
    // prefix, and no file is created.
    EXPECT_EQ(GetTempFileNameW(u"C:\\WINDOWS\\TEMP\\", u"abcdef", 0x1A2B, a), 0x1A2Bu);
    EXPECT_EQ(std::u16string(a), u"C:\\WINDOWS\\TEMP\\abc1A2B.TMP");
    EXPECT_EQ(GetFileAttributesW(a), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetTempFileNameW(u"C:\\nowhere", u"x", 0, a), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
}

TEST_F(Paths, SearchPathLooksInTheGivenOrStandardFolders) {
    WCHAR system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    std::u16string dll = std::u16string(system) + u"\\Helper.dll";
    ASSERT_TRUE(files_test::WriteText(dll, "MZ"));
    ASSERT_TRUE(files_test::WriteText(At(u"local.ini"), ""));

    WCHAR found[MAX_PATH];
    WCHAR* part = nullptr;
    // The extension is added because "helper" has none. The match ignores case, and the result
    // keeps the caller's "helper.dll" although the file is "Helper.dll".
    DWORD n = SearchPathW(nullptr, u"helper", u".dll", MAX_PATH, found, &part);
    EXPECT_EQ(std::u16string(found, n), std::u16string(system) + u"\\helper.dll");
    EXPECT_EQ(std::u16string(part), u"helper.dll");
    // Found through the current directory, which the standard search includes.
    n = SearchPathW(nullptr, u"local.ini", nullptr, MAX_PATH, found, nullptr);
    EXPECT_EQ(std::u16string(found, n), At(u"local.ini"));
    // A given list replaces the standard folders: the missing first entry is passed over, and
    // helper.dll is not found although the system folder has it.
    std::u16string folders = u"C:\\nowhere;" + dir_;
    EXPECT_NE(SearchPathW(folders.c_str(), u"LOCAL.INI", nullptr, MAX_PATH, found, nullptr), 0u);
    EXPECT_EQ(SearchPathW(folders.c_str(), u"helper.dll", nullptr, MAX_PATH, found, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(Paths, DrivesAreTheRootsLetterFolders) {
    EXPECT_EQ(GetDriveTypeW(u"C:\\"), UINT(DRIVE_FIXED));
    // Null means the drive of the current directory, C: here.
    EXPECT_EQ(GetDriveTypeA(nullptr), UINT(DRIVE_FIXED));
    EXPECT_EQ(GetDriveTypeA("E:\\"), UINT(DRIVE_NO_ROOT_DIR));
    // An existing folder that is not a drive root gives the same answer as a missing drive.
    EXPECT_EQ(GetDriveTypeA("C:\\WINDOWS"), UINT(DRIVE_NO_ROOT_DIR));
    // Making the host folder is all it takes for drive E: to appear.
    ASSERT_EQ(::mkdir((Root() + "/e").c_str(), 0777), 0);
    EXPECT_EQ(GetDriveTypeA("e:"), UINT(DRIVE_FIXED));
    // Bit 0 stands for A:, so C: is 0x04 and E: is 0x10. The mask leaves other drives out of this
    // check.
    EXPECT_EQ(GetLogicalDrives() & 0x14u, 0x14u);  // C: and E:
    char strings[64];
    DWORD n = GetLogicalDriveStringsA(sizeof strings, strings);
    // The length 8 is given because the text holds nulls: two entries of 4 characters, each with
    // its own null. The closing null of the list is not counted here, but it is in the 9 asked for
    // below.
    EXPECT_EQ(std::string(strings, n), std::string("C:\\\0E:\\\0", 8));
    EXPECT_EQ(GetLogicalDriveStringsA(4, strings), 9u);

    ULARGE_INTEGER available, total, free;
    ASSERT_TRUE(GetDiskFreeSpaceExW(u"C:\\", &available, &total, &free));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(free.QuadPart, total.QuadPart);
    EXPECT_FALSE(GetDiskFreeSpaceExW(u"C:\\missing", &available, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    ::rmdir((Root() + "/e").c_str());
}

// A device that echoes what it was sent, for the opener hook.
class EchoDevice : public plat::IoObject {
public:
    const char* TypeName() const override { return "Echo"; }
    BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED*) override {
        // Each write replaces the text before it.
        data_.assign(static_cast<const char*>(buffer), size);
        *done = size;
        return TRUE;
    }
    // Returns at most size bytes of the last write and does not use them up: after "ping", a read
    // into 8 bytes sets done to 4, and another read would give the same again.
    BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED*) override {
        *done = std::min<DWORD>(size, static_cast<DWORD>(data_.size()));
        std::memcpy(buffer, data_.data(), *done);
        return TRUE;
    }

private:
    std::string data_;
};

TEST_F(Paths, DeviceNamesReachTheRegisteredOpeners) {
    std::u16string asked;
    // Returning null declines the path, so an opener must check the name before it makes a handle.
    // The lambda holds asked by reference and therefore has to be unregistered before this test
    // ends.
    int id = plat::RegisterDeviceOpener(
        [&](std::u16string_view path, DWORD, DWORD, DWORD, DWORD) -> HANDLE {
            if (!plat::NamesEqualNoCase(path, u"\\\\.\\COM3")) return nullptr;
            asked = path;
            return plat::InsertHandle(std::make_shared<EchoDevice>());
        });
    HANDLE h = CreateFileA("\\\\.\\COM3", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(asked, u"\\\\.\\COM3");
    DWORD done = 0;
    char reply[8] = {};
    EXPECT_TRUE(WriteFile(h, "ping", 4, &done, nullptr));
    EXPECT_TRUE(ReadFile(h, reply, sizeof reply, &done, nullptr));
    EXPECT_EQ(std::string(reply, done), "ping");
    // EchoDevice overrides neither a file type nor a flush, so both answers come from what an
    // opened device gets by default.
    EXPECT_EQ(GetFileType(h), DWORD(FILE_TYPE_CHAR));
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));

    // The bare reserved name is the same device.
    h = CreateFileW(u"com3", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);

    // The opener declines COM4, and a device nobody takes is reported as a missing file.
    EXPECT_EQ(CreateFileW(u"\\\\.\\COM4", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    plat::UnregisterDeviceOpener(id);
    // The name that worked before now fails in the same way, which shows that the opener is gone.
    EXPECT_EQ(CreateFileW(u"\\\\.\\COM3", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(Paths, NulSwallowsWritesAndReadsNothing) {
    HANDLE h =
        CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    char buffer[4];
    EXPECT_TRUE(WriteFile(h, "data", 4, &done, nullptr));
    EXPECT_EQ(done, 4u);
    // The read succeeds with 0 bytes, which is how end of file looks; the data written before does
    // not come back.
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(GetFileType(h), DWORD(FILE_TYPE_CHAR));
    CloseHandle(h);
}

}  // namespace
