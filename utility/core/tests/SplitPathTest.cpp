// CSplitPath: splitting, joining, setting parts and copying.
#include <gtest/gtest.h>

#include "CollectionsTestSupport.h"
#include "SplitPath.h"

namespace {

struct SplitRow {
    LPCTSTR path, drive, directory, filename, extension;
};

// Make must give back the row's path unchanged, which ties the split and the join together. In
// d:a/b.c/file.tar.gz the dot of b.c lies in the directory, and only the last dot of the name
// starts the extension, so the name is file.tar. A share path has no drive, and its server and
// share stay in the directory.
TEST(WIDTH_SUITE(SplitPath), SplitsIntoTheFourParts) {
    for (const SplitRow& row : {
             SplitRow{_T("C:\\dir\\name.ext"), _T("C:"), _T("\\dir\\"), _T("name"), _T(".ext")},
             SplitRow{_T("name"), _T(""), _T(""), _T("name"), _T("")},
             SplitRow{_T("d:a/b.c/file.tar.gz"), _T("d:"), _T("a/b.c/"), _T("file.tar"), _T(".gz")},
             SplitRow{_T("\\\\server\\share\\x"), _T(""), _T("\\\\server\\share\\"), _T("x"),
                      _T("")},
         }) {
        CSplitPath split(row.path);
        EXPECT_TEXT(split.GetDrive(), row.drive);
        EXPECT_TEXT(split.GetDirectory(), row.directory);
        EXPECT_TEXT(split.GetFilename(), row.filename);
        EXPECT_TEXT(split.GetExtension(), row.extension);
        TCHAR joined[_MAX_PATH] = {};
        split.Make(joined);
        EXPECT_TEXT(joined, row.path);
    }
}

TEST(WIDTH_SUITE(SplitPath), PartsAreSetAndCopiedWhole) {
    CSplitPath empty;
    EXPECT_TEXT(empty.GetDrive(), _T(""));
    EXPECT_TEXT(empty.GetDirectory(), _T(""));
    EXPECT_TEXT(empty.GetFilename(), _T(""));
    EXPECT_TEXT(empty.GetExtension(), _T(""));

    CSplitPath split(_T("C:\\a\\b.c"));
    split.SetDrive(_T("D:"));
    split.SetDirectory(_T("\\x\\y\\"));
    split.SetFilename(_T("name"));
    // Given without a dot, the extension is kept as txt, and Make puts the dot in when it joins
    // the parts.
    split.SetExtension(_T("txt"));
    TCHAR joined[_MAX_PATH] = {};
    split.Make(joined);
    EXPECT_TEXT(joined, _T("D:\\x\\y\\name.txt"));

    // Texts longer than their buffer are refused and the part keeps its text.
    split.SetDrive(_T("D:\\"));
    // With its terminator a text of 256 characters needs 257, so it is refused, while the 255
    // characters set further down still fit.
    split.SetDirectory(CString(_T('d'), 256));
    split.SetFilename(CString(_T('f'), 256));
    split.SetExtension(CString(_T('e'), 256));
    EXPECT_TEXT(split.GetDrive(), _T("D:"));
    EXPECT_TEXT(split.GetDirectory(), _T("\\x\\y\\"));
    EXPECT_TEXT(split.GetFilename(), _T("name"));
    EXPECT_TEXT(split.GetExtension(), _T("txt"));
    split.SetFilename(CString(_T('f'), 255));
    EXPECT_EQ(CString(split.GetFilename()).GetLength(), 255);

    CSplitPath copy;
    copy = split;
    EXPECT_TEXT(copy.GetFilename(), split.GetFilename());
    EXPECT_TEXT(copy.GetDirectory(), _T("\\x\\y\\"));
    // This compares addresses and not characters: equal texts at one address would mean the copy
    // still points into its source.
    EXPECT_NE(copy.GetFilename(), split.GetFilename());  // its own buffers

    // A path with a part too long for its buffer leaves the parts empty.
    CSplitPath tooLong(CString(_T("C:\\")) + CString(_T('n'), 300) + _T(".x"));
    EXPECT_TEXT(tooLong.GetFilename(), _T(""));
}

}  // namespace
