// CUnicodeFileHandler: UTF-16 files with their byte-order mark, written and read
// line by line in either text width.
#include <gtest/gtest.h>

#include "CollectionsTestSupport.h"
#include "UnicodeFileHandler.h"

namespace {

#ifdef UNICODE
const TCHAR kEuro[] = {0x20AC, 0};
#else
const TCHAR kEuro[] = "\x80";  // the euro sign in the ANSI code page 1252
#endif

// Both tests that write and tests that read share one path, so each starts by deleting what an
// earlier one left; the result is ignored because the file may not exist.
class WIDTH_SUITE(UnicodeFile) : public testing::Test {
protected:
    void SetUp() override { ::DeleteFile(kPath); }
    static constexpr LPCTSTR kPath = _T("c:\\unicode.txt");
};

TEST_F(WIDTH_SUITE(UnicodeFile), WritesTheMarkThenUnitsWithoutLineEnds) {
    {
        // The handler lives in its own block so that the file is closed before its bytes are read
        // back below.
        CUnicodeFileHandler file;
        ASSERT_TRUE(file.Open(kPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
        EXPECT_TRUE(file.WriteUnicodeString(_T("a")));
        EXPECT_TRUE(file.WriteUnicodeString(CString(kEuro) + _T("\r\n")));
        EXPECT_TRUE(file.WriteUnicodeString(_T("")));
    }  // the destructor closes
    // One table serves both widths: the euro, whether held as 0x20AC or as the byte 0x80, must
    // come out as the unit AC 20, low byte first. It follows 'a' directly since no line end is
    // added, and the empty string adds nothing.
    EXPECT_EQ(ReadBytes(kPath), (Bytes{0xFF, 0xFE, 'a', 0, 0xAC, 0x20, '\r', 0, '\n', 0}));
    EXPECT_TRUE(CUnicodeFileHandler::IsUnicode(kPath));
}

TEST_F(WIDTH_SUITE(UnicodeFile), ReadsLinesAfterTheMark) {
    // After the mark come three lines: "k;", euro and carriage return; an empty one between the
    // two line feeds; and "z", which ends with the file.
    WriteBytes(kPath, {0xFF, 0xFE, 'k', 0, ';', 0, 0xAC, 0x20, '\r', 0, '\n', 0, '\n', 0, 'z', 0});
    CUnicodeFileHandler file;
    ASSERT_TRUE(file.Open(kPath, CFile::modeRead | CFile::typeBinary));
    // Old text in the variable shows that a read replaces it and does not append.
    CString line(_T("not emptied"));
    ASSERT_TRUE(file.ReadUnicodeString(line));
    // Binary mode: the line feed goes, the carriage return stays.
    EXPECT_TEXT(line, CString(_T("k;")) + kEuro + _T("\r"));
    // An empty line still returns true, so callers must tell the end by the return value, not by
    // an empty string.
    ASSERT_TRUE(file.ReadUnicodeString(line));
    EXPECT_TEXT(line, _T(""));
    ASSERT_TRUE(file.ReadUnicodeString(line));
    EXPECT_TEXT(line, _T("z"));
    // Filled again to show that the failed read at the end empties the string.
    line = _T("x");
    EXPECT_FALSE(file.ReadUnicodeString(line));
    EXPECT_TEXT(line, _T(""));
}

TEST_F(WIDTH_SUITE(UnicodeFile), RoundTripsLinesInBothModes) {
    const CString lines[] = {_T("first"), CString(_T("euro ")) + kEuro, _T("")};
    for (UINT mode : {CFile::typeBinary, CFile::typeText}) {
        {
            CUnicodeFileHandler file;
            ASSERT_TRUE(file.Open(kPath, CFile::modeCreate | CFile::modeWrite | mode));
            // The writer adds no line end, so each line brings its own "\n", which the reader
            // takes off again.
            for (const CString& line : lines) file.WriteUnicodeString(line + _T("\n"));
            file.Close();
            file.Close();  // closing a closed file does nothing
        }
        EXPECT_TRUE(CUnicodeFileHandler::IsUnicode(kPath)) << mode;
        CUnicodeFileHandler file;
        ASSERT_TRUE(file.Open(kPath, CFile::modeRead | mode));
        CString line;
        for (const CString& expected : lines) {
            ASSERT_TRUE(file.ReadUnicodeString(line)) << mode;
            EXPECT_TEXT(line, expected) << mode;
        }
        // The last "\n" closes the empty third line and does not open a fourth.
        EXPECT_FALSE(file.ReadUnicodeString(line)) << mode;
    }
}

TEST_F(WIDTH_SUITE(UnicodeFile), KnowsItsFilesByTheirMark) {
    struct Row {
        const char* what;
        Bytes bytes;
        bool unicode;
    };
    // Only FF followed by FE counts: the two bytes suffice without text, while the reverse order
    // or FF alone does not.
    for (const Row& row :
         {Row{"mark", {0xFF, 0xFE}, true}, Row{"mark and text", {0xFF, 0xFE, 'a', 0}, true},
          Row{"8-bit text", {'a', ';', '1', '\r', '\n'}, false},
          Row{"big-endian mark", {0xFE, 0xFF, 0, 'a'}, false}, Row{"one byte", {0xFF}, false},
          Row{"empty", {}, false}}) {
        WriteBytes(kPath, row.bytes);
        EXPECT_EQ(CUnicodeFileHandler::IsUnicode(kPath), row.unicode) << row.what;
    }
    EXPECT_FALSE(CUnicodeFileHandler::IsUnicode(_T("c:\\missing.txt")));

    CUnicodeFileHandler file;
    EXPECT_FALSE(file.Open(_T("c:\\missing.txt"), CFile::modeRead | CFile::typeBinary));
    file.Close();  // nothing was opened
}

}  // namespace
