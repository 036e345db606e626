// CUtility's module folders, path parts, files and folders and whole-file texts,
// on real files of the test's machine root, in the build's text width.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "Utility.h"

namespace {

// The program's application object: the folder helpers work below its module.
CWinApp theApp(_T("UtilityFilesTest"));

}  // namespace

// EmptyProgramFolder is a base for tests that need the folders below the running module to start
// out missing. The tests of both suites count on that, for instance when GetProductID must find no
// Product.id.
class UtilityModules : public EmptyProgramFolder {};
class UtilityProduct : public EmptyProgramFolder {};

TEST_F(UtilityModules, FolderOfTheRunningProgram) {
    CString module = CUtility::GetModuleFileNameW();
    // The failure messages go through Show, since a CString or LPCTSTR may be wide while the
    // test's stream takes narrow text.
    EXPECT_EQ(module.Left(3), _T("C:\\")) << Show(module);
    EXPECT_EQ(module.Right(4), _T(".exe")) << Show(module);
    CString folder = CUtility::GetModulePath();
    // GetModulePath is the module's file name cut after its last backslash. The backslash stays,
    // so callers append a file name directly.
    EXPECT_EQ(folder, CUtility::FilePath(module));
    EXPECT_EQ(folder.Right(1), _T("\\"));
    EXPECT_EQ(CUtility::GetModulePath(_T("x.xml")), folder + _T("x.xml"));
    // The expected text has exactly 20 characters, so only the start of the name is fixed and
    // whatever follows it may differ.
    EXPECT_EQ(CUtility::GetModuleName().Left(20), _T("basewerk_files_tests"));
    EXPECT_FALSE(CUtility::GetWindowsDirectoryW().IsEmpty());
}

TEST_F(UtilityModules, ConfigurationAndDataFolders) {
    const CString folder = CUtility::GetModulePath();
    struct Row {
        CString path;
        LPCTSTR expected;
        LPCTSTR created;  // null: not made
    };
    // All five helpers run while this array is filled, from top to bottom, before the loop checks
    // anything. The loop therefore sees the folders as they stand after the last call, not after
    // the row's own call.
    const Row rows[] = {
        {CUtility::GetCfgPath(_T("x.xml")), _T("Cfg\\x.xml"), nullptr},
        {CUtility::GetCfgPath(), _T("Cfg\\"), nullptr},
        {CUtility::GetCfgComPath(_T("x.xml")), _T("Cfg\\Com\\x.xml"), _T("Cfg\\Com\\")},
        {CUtility::GetDataPath(nullptr), _T("Data\\"), _T("Data\\")},
        {CUtility::GetDataComPath(_T("n")), _T("Data\\Com\\n"), _T("Data\\Com\\")},
    };
    for (const Row& row : rows) {
        // The left side is a CString, so this compares the texts and not the addresses.
        EXPECT_EQ(row.path, folder + row.expected);
        if (row.created) {
            EXPECT_TRUE(CUtility::DirectoryExists(folder + row.created)) << Show(row.created);
        }
    }
    // The helpers compose a path and may make its folder, but the file named by it is not created.
    EXPECT_FALSE(CUtility::FileExists(folder + _T("Cfg\\x.xml")));
    EXPECT_FALSE(std::filesystem::exists(HostPath(folder + _T("Cfg\\Product.id"))));
    // The Cfg folder exists now only because Cfg\Com was made below it.
    EXPECT_TRUE(std::filesystem::is_directory(HostPath(folder + _T("Cfg\\Com"))));
    // A true third argument asks for the Cfg folder to be made. It already exists here, and the
    // returned path is the same as without the request.
    EXPECT_EQ(CUtility::GetCfgPath(_T("y"), nullptr, true), folder + _T("Cfg\\y"));
}

TEST(UtilityPaths, Parts) {
    struct Row {
        // Two rules tie the columns together: filePath is drive followed by dir, and fullName is
        // name followed by ext. A new row has to keep both.
        LPCTSTR path, drive, dir, filePath, name, ext, fullName;
    };
    // The extension starts at the last dot of the last path part: "name.tar.gz" splits into
    // "name.tar" and ".gz", while the dot in "a.b/c/d" belongs to a folder and leaves "d" without
    // one. Slashes separate like backslashes, and a path ending in a separator has no name at all.
    for (const Row& row : {
             Row{_T("C:\\dir\\name.ext"), _T("C:"), _T("\\dir\\"), _T("C:\\dir\\"), _T("name"),
                 _T(".ext"), _T("name.ext")},
             Row{_T("name"), _T(""), _T(""), _T(""), _T("name"), _T(""), _T("name")},
             Row{_T("C:name.tar.gz"), _T("C:"), _T(""), _T("C:"), _T("name.tar"), _T(".gz"),
                 _T("name.tar.gz")},
             Row{_T("a.b/c/d"), _T(""), _T("a.b/c/"), _T("a.b/c/"), _T("d"), _T(""), _T("d")},
             Row{_T("C:\\dir\\"), _T("C:"), _T("\\dir\\"), _T("C:\\dir\\"), _T(""), _T(""), _T("")},
         }) {
        EXPECT_EQ(CUtility::FileDrive(row.path), row.drive) << Show(row.path);
        EXPECT_EQ(CUtility::FileDir(row.path), row.dir) << Show(row.path);
        EXPECT_EQ(CUtility::FilePath(row.path), row.filePath) << Show(row.path);
        EXPECT_EQ(CUtility::FileName(row.path), row.name) << Show(row.path);
        EXPECT_EQ(CUtility::FileExt(row.path), row.ext) << Show(row.path);
        EXPECT_EQ(CUtility::FileFullName(row.path), row.fullName) << Show(row.path);
    }
    // Paths beyond the system's limit are split whole.
    CString deep = CString(_T("C:\\")) + CString(_T('d'), 300) + _T("\\f.txt");
    // The input has 309 characters, above MAX_PATH (260). The expected folder part keeps 304 of
    // them: 3 for the drive and root, 300 for the folder and 1 for the closing backslash.
    EXPECT_EQ(CUtility::FilePath(deep), CString(_T("C:\\")) + CString(_T('d'), 300) + _T("\\"));
}

TEST(UtilityFiles, ExistenceAndFolders) {
    // No step of this path needs to exist beforehand; CreateDir makes the missing parents on the
    // way down.
    EXPECT_TRUE(CUtility::CreateDir(_T("C:\\x\\y\\z")));
    EXPECT_TRUE(std::filesystem::is_directory(HostPath(_T("C:\\x\\y\\z"))));
    EXPECT_TRUE(CUtility::CreateDir(_T("C:\\x\\y\\z\\")));  // existing steps count as made
    // A plain file beside the folders, used below both as a path that exists without being a
    // directory and as a step that blocks CreateDir.
    WriteHostFile(_T("C:\\x\\file"), {1});

    // The two answers are kept apart because FileExists is also true for folders. Telling a plain
    // file from a folder takes both calls, and a drive's root answers like a file.
    struct Row {
        LPCTSTR path;
        bool exists;
        bool directory;
    };
    // Letter case and closing backslashes make no difference: "c:\X\Y" followed by two backslashes
    // still finds C:\x\y.
    for (Row row : {Row{_T("C:\\"), true, false},  // a drive's root is no directory here
                    Row{_T("C:\\x"), true, true}, Row{_T("C:\\x\\"), true, true},
                    Row{_T("c:\\X\\Y\\\\"), true, true}, Row{_T("C:\\x\\file"), true, false},
                    Row{_T("C:\\x\\FILE"), true, false}, Row{_T("C:\\missing"), false, false},
                    Row{_T("C:\\x\\missing\\"), false, false}}) {
        EXPECT_EQ(CUtility::FileExists(row.path), row.exists) << Show(row.path);
        EXPECT_EQ(CUtility::DirectoryExists(row.path), row.directory) << Show(row.path);
    }
    // A null path is answered with false by all three functions.
    EXPECT_FALSE(CUtility::FileExists(nullptr));
    EXPECT_FALSE(CUtility::DirectoryExists(nullptr));
    EXPECT_FALSE(CUtility::CreateDir(nullptr));
    // A step that is a file cannot be made a folder.
    EXPECT_FALSE(CUtility::CreateDir(_T("C:\\x\\file\\sub")));
}

TEST(UtilityFiles, FindFileDepthFirst) {
    // The folder holds only what this test puts there (other tests use it too).
    std::filesystem::remove_all(HostPath(_T("C:\\t")));
    // A folder that does not exist gives a null pointer, whereas an existing folder without a
    // match gives an empty array, as the "none" row below shows. Callers must handle both.
    EXPECT_EQ(CUtility::FindFile(_T("C:\\nowhere"), _T("*.txt")), nullptr);
    WriteHostFile(_T("C:\\t\\a.txt"), {1});
    WriteHostFile(_T("C:\\t\\c.bin"), {1});
    WriteHostFile(_T("C:\\t\\sub\\b.txt"), {1});
    WriteHostFile(_T("C:\\t\\sub\\deeper\\d.txt"), {1});
    WriteHostFile(_T("C:\\t\\zz\\e.txt"), {1});

    struct Row {
        LPCTSTR directory;
        LPCTSTR mask;
        // The expected paths in their exact order, since the loop compares index by index.
        std::vector<LPCTSTR> paths;
    };
    // The mask filters what is reported, not where the search goes: "*.txt" still enters sub and
    // deeper, whose names do not match. sub is finished down to deeper before zz is entered. With
    // "*" the "." and ".." entries of each folder are reported too, and a closing backslash on the
    // start folder is not doubled in the results.
    for (const Row& row : {
             Row{_T("C:\\t"),
                 _T("*.txt"),
                 {_T("C:\\t\\a.txt"), _T("C:\\t\\sub\\b.txt"), _T("C:\\t\\sub\\deeper\\d.txt"),
                  _T("C:\\t\\zz\\e.txt")}},
             Row{_T("C:\\t\\sub\\"),
                 _T("*"),
                 {_T("C:\\t\\sub\\."), _T("C:\\t\\sub\\.."), _T("C:\\t\\sub\\b.txt"),
                  _T("C:\\t\\sub\\deeper"), _T("C:\\t\\sub\\deeper\\."),
                  _T("C:\\t\\sub\\deeper\\.."), _T("C:\\t\\sub\\deeper\\d.txt")}},
             Row{_T("C:\\t"), _T("none"), {}},
         }) {
        // FindFile hands over a newly made array that the caller must delete, which the unique_ptr
        // does at the end of each round.
        std::unique_ptr<CStringArray> found(CUtility::FindFile(row.directory, row.mask));
        ASSERT_NE(found, nullptr) << Show(row.directory);
        // The sizes must agree before the loop below, because GetAt with an index past the end is
        // an error of its own.
        ASSERT_EQ(found->GetSize(), static_cast<INT_PTR>(row.paths.size())) << Show(row.mask);
        for (size_t i = 0; i < row.paths.size(); ++i)
            EXPECT_EQ(found->GetAt(static_cast<INT_PTR>(i)), row.paths[i]) << i;
    }
}

TEST(UtilityFiles, WholeFileTexts) {
    // Each byte is one character of the same value, up to the first zero byte.
    WriteHostFile(_T("C:\\s\\in.bin"), {0x41, 0xE9, 0x00, 0x42});
    CString text = CUtility::LoadStringFromFile(_T("C:\\s\\in.bin"));
    // The four bytes are 41 E9 00 42. Reading ends at the zero, so two characters remain and the
    // 42 behind it is lost.
    ASSERT_EQ(text.GetLength(), 2);
    EXPECT_EQ(text[0], _T('A'));
    // Ord gives the unsigned code. Compared directly, a signed 8-bit character would be -23 and
    // not 0xE9 (233).
    EXPECT_EQ(CUtility::Ord(text[1]), 0xE9);
    // Failure is reported as an empty text, so a caller cannot tell a missing file from one that
    // starts with a zero byte.
    EXPECT_EQ(CUtility::LoadStringFromFile(_T("C:\\s\\missing")), _T(""));
    // The casts choose between the path and the CFile overload; a bare nullptr would fit both.
    EXPECT_EQ(CUtility::LoadStringFromFile(static_cast<LPCTSTR>(nullptr)), _T(""));
    EXPECT_EQ(CUtility::LoadStringFromFile(static_cast<CFile*>(nullptr)), _T(""));
    {
        // The inner block ends the CFile's life, and with it the open handle, before the following
        // steps.
        WriteHostFile(_T("C:\\s\\pos.bin"), {'x', 'y', 'z'});
        CFile file(_T("C:\\s\\pos.bin"), CFile::modeRead);
        file.Seek(1, CFile::begin);
        // The CFile overload reads from the current position and does not rewind: after the seek
        // to 1 the "x" is skipped.
        EXPECT_EQ(CUtility::LoadStringFromFile(&file), _T("yz"));
    }
    // A file larger than one read comes whole.
    HostBytes large(100000, 'q');
    WriteHostFile(_T("C:\\s\\large.txt"), large);
    EXPECT_EQ(CUtility::LoadStringFromFile(_T("C:\\s\\large.txt")), CString(_T('q'), 100000));
    // A zero byte beyond the first read ends it there.
    large[70000] = 0;
    // The zero stands at index 70000, so exactly 70000 characters come before it.
    WriteHostFile(_T("C:\\s\\large0.txt"), large);
    EXPECT_EQ(CUtility::LoadStringFromFile(_T("C:\\s\\large0.txt")), CString(_T('q'), 70000));

    // Texts are written in the ANSI code page with their terminating zero byte.
    ASSERT_TRUE(CUtility::CreateDir(_T("C:\\s")));
    EXPECT_TRUE(CUtility::SaveStringToFile(_T("C:\\s\\out.txt"), _T("abc")));
    // Three letters and the terminating zero make four bytes in either build, because the text is
    // converted before it is written.
    EXPECT_EQ(ReadHostFile(_T("C:\\s\\out.txt")), (HostBytes{0x61, 0x62, 0x63, 0x00}));
#ifdef UNICODE
    // The wide build has to convert U+20AC, which is the single byte 0x80 in code page 1252.
    EXPECT_TRUE(CUtility::SaveStringToFile(_T("C:\\s\\euro.txt"), u"\u20AC"));
#else
    // The 8-bit build already holds the code page's byte, so it is written as it is and the file
    // matches the wide build's.
    EXPECT_TRUE(CUtility::SaveStringToFile(_T("C:\\s\\euro.txt"), "\x80"));
#endif
    EXPECT_EQ(ReadHostFile(_T("C:\\s\\euro.txt")), (HostBytes{0x80, 0x00}));
    EXPECT_FALSE(CUtility::SaveStringToFile(nullptr, _T("abc")));
    // A null text is refused before the file is created, which the next check confirms.
    EXPECT_FALSE(CUtility::SaveStringToFile(_T("C:\\s\\none.txt"), nullptr));
    EXPECT_FALSE(CUtility::FileExists(_T("C:\\s\\none.txt")));
    // Saving does not make missing folders. That is why C:\s is ensured with CreateDir before the
    // first save.
    EXPECT_FALSE(CUtility::SaveStringToFile(_T("C:\\nofolder\\out.txt"), _T("abc")));

    const BYTE bytes[] = {9, 8, 7};
    EXPECT_TRUE(CUtility::SaveBufferToFile(_T("C:\\s\\out.txt"), bytes, 2));  // truncates
    // The file held 61 62 63 00 before. Writing two bytes without truncating would have left 09 08
    // 63 00.
    EXPECT_EQ(ReadHostFile(_T("C:\\s\\out.txt")), (HostBytes{9, 8}));
    // A length of zero, a null buffer and a negative length are refused. The check has to come
    // before the file is opened for writing, since opening it would already discard the old
    // content.
    EXPECT_FALSE(CUtility::SaveBufferToFile(_T("C:\\s\\out.txt"), bytes, 0));
    EXPECT_FALSE(CUtility::SaveBufferToFile(_T("C:\\s\\out.txt"), nullptr, 3));
    EXPECT_FALSE(CUtility::SaveBufferToFile(_T("C:\\s\\out.txt"), bytes, -1));
    EXPECT_EQ(ReadHostFile(_T("C:\\s\\out.txt")), (HostBytes{9, 8}));  // untouched
    EXPECT_FALSE(CUtility::SaveBufferToFile(nullptr, bytes, 3));
}

TEST_F(UtilityProduct, IdentityFromProductId) {
    const CString folder = CUtility::GetModulePath();
    // Without the file every key reads "Com".
    EXPECT_EQ(CUtility::GetProductID(), _T("Com"));
    EXPECT_EQ(CUtility::GetProductName(), _T("Com"));
    // The prefix is the product ID and an underscore, so it changes with the ID: "Com_M" here,
    // "P1_M" once the file exists.
    EXPECT_EQ(CUtility::AddPrefixToStr(_T("M")), _T("Com_M"));
    // The fallback ID doubles as the folder name, which leads programs without a Product.id to the
    // common folder. The call also makes that folder.
    EXPECT_EQ(CUtility::GetCfgProductPath(_T("x.xml")), folder + _T("Cfg\\Com\\x.xml"));
    EXPECT_TRUE(CUtility::DirectoryExists(folder + _T("Cfg\\Com")));

    // The file is found whatever the case of its name, and read on every call.
    const std::string ini = "[PRODUCT]\r\nNAME=P1\r\nFRENDLYNAME=Photo One\r\n";
    std::filesystem::path file = HostPath(folder + _T("Cfg\\product.ID"));
    // The bytes are copied from the string's range, so no terminating zero ends up in the file.
    WriteHostFile(folder + _T("Cfg\\product.ID"), HostBytes(ini.begin(), ini.end()));
    // NAME supplies the ID, which also names the product's folders, and FRENDLYNAME supplies the
    // display name.
    EXPECT_EQ(CUtility::GetProductID(), _T("P1"));
    EXPECT_EQ(CUtility::GetProductName(), _T("Photo One"));
    EXPECT_EQ(CUtility::AddPrefixToStr(_T("M")), _T("P1_M"));
    EXPECT_EQ(CUtility::AddPrefixToStr(CString(_T("Mutex"))), _T("P1_Mutex"));
    EXPECT_EQ(CUtility::GetCfgProductPath(_T("x.xml")), folder + _T("Cfg\\P1\\x.xml"));
    EXPECT_TRUE(std::filesystem::is_directory(HostPath(folder + _T("Cfg\\P1"))));
    // A true third argument chooses the common folder even though the product is P1. A null file
    // name gives the folder itself with its closing backslash.
    EXPECT_EQ(CUtility::GetCfgProductPath(nullptr, nullptr, true), folder + _T("Cfg\\COM\\"));
    EXPECT_EQ(CUtility::GetDataProductPath(_T("d")), folder + _T("Data\\P1\\d"));
    EXPECT_TRUE(std::filesystem::is_directory(HostPath(folder + _T("Data\\P1"))));
    EXPECT_EQ(CUtility::GetDataProductPath(_T("d"), nullptr, true), folder + _T("Data\\COM\\d"));

    const std::string other = "[PRODUCT]\r\nNAME=P2\r\n";
    // The same file is rewritten with another ID and no FRENDLYNAME. A value remembered from the
    // first reading would show up in the two checks below.
    WriteHostFile(folder + _T("Cfg\\product.ID"), HostBytes(other.begin(), other.end()));
    EXPECT_EQ(CUtility::GetProductID(), _T("P2"));
    EXPECT_EQ(CUtility::GetProductName(), _T("Com"));  // a missing key
}

// The Ex helpers look for an existing file, unlike GetCfgProductPath, which composes the product's
// path without looking.
TEST_F(UtilityProduct, ProductFileOrTheCommonOne) {
    const CString folder = CUtility::GetModulePath();
    const std::string ini = "[PRODUCT]\r\nNAME=P1\r\n";
    // This file and those below must be written before the table, because the table's initializers
    // already call the helpers.
    WriteHostFile(folder + _T("Cfg\\Product.id"), HostBytes(ini.begin(), ini.end()));
    WriteHostFile(folder + _T("Cfg\\COM\\common.xml"), {1});
    WriteHostFile(folder + _T("Cfg\\P1\\own.xml"), {1});
    // own.xml lies in both folders, so choosing P1 shows a preference and not merely the one place
    // where the file exists.
    WriteHostFile(folder + _T("Cfg\\COM\\own.xml"), {1});
    WriteHostFile(folder + _T("Data\\COM\\d.bin"), {1});

    struct Row {
        CString path;
        LPCTSTR expected;
    };
    // The product's folder wins when the file exists there; otherwise the answer is the common
    // folder. common.xml is only in COM, own.xml is in both and gives P1, and none.xml is in
    // neither and still gives the COM path, so a returned path does not prove that the file
    // exists.
    for (const Row& row : {
             Row{CUtility::GetCfgProductPathEx(_T("common.xml")), _T("Cfg\\COM\\common.xml")},
             Row{CUtility::GetCfgProductPathEx(_T("own.xml")), _T("Cfg\\P1\\own.xml")},
             Row{CUtility::GetCfgProductPathEx(_T("none.xml")), _T("Cfg\\COM\\none.xml")},
             Row{CUtility::GetDataProductPathEx(_T("d.bin")), _T("Data\\COM\\d.bin")},
         })
        EXPECT_EQ(row.path, folder + row.expected);
}
