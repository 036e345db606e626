// CFile, CStdioFile, CMemFile and CSharedFile on real files of the machine root.
#include <afx.h>
#include <gtest/gtest.h>

#include "Width.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Leaves out the terminating zero and stops at the first zero byte, so expectations with embedded
// zeros, such as UTF-16 text, are written as byte lists instead.
Bytes BytesOf(const char* text) { return Bytes(text, text + std::strlen(text)); }

// The result is ignored because the folder may exist already. Each test that uses the folder calls
// this first, so none depends on another having run.
void MakeFolder() { ::CreateDirectory(_T("C:\\fwfiles"), nullptr); }

// Replaces any earlier content. The destructor closes the file on return, so callers can reopen it
// at once; a failure to open or write surfaces as a thrown CFileException.
void WriteBytes(LPCTSTR name, const Bytes& bytes) {
    CFile f(name, CFile::modeCreate | CFile::modeWrite);
    f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

Bytes ReadBytes(LPCTSTR name) {
    CFile f(name, CFile::modeRead | CFile::shareDenyNone);
    Bytes bytes(static_cast<size_t>(f.GetLength()));
    // A short read is recorded as a failure, but the full-sized vector is still returned and the
    // caller carries on.
    EXPECT_EQ(f.Read(bytes.data(), static_cast<UINT>(bytes.size())), bytes.size());
    return bytes;
}

// The cause and Win32 error of the CFileException* that fn throws.
std::pair<int, LONG> FileErrorOf(const std::function<void()>& fn, CString* name = nullptr) {
    // Only CFileException is caught here; any other exception passes through to the caller.
    try {
        fn();
    } catch (CFileException* e) {
        // The values are copied out first because e and its strings are gone after Delete.
        std::pair<int, LONG> r{e->m_cause, e->m_lOsError};
        if (name) *name = e->m_strFileName;
        e->Delete();
        return r;
    }
    ADD_FAILURE() << "no CFileException";
    // ADD_FAILURE does not leave the function, so callers still get a pair to unpack. No caller
    // expects -1, so their own checks fail too.
    return {-1, -1};
}

// CMemFile with its buffer size in view.
class CPeekMemFile : public CMemFile {
public:
    using CMemFile::CMemFile;
    // The allocated size, which can exceed GetLength: 40 bytes written in steps of 16 occupy 48.
    SIZE_T BufferSize() const { return m_nBufferSize; }
};

}  // namespace

TEST(WIDTH_SUITE(File), OpenModesCreateTruncateOrRefuse) {
    MakeFolder();
    struct Case {
        const TCHAR* name;
        bool exists;  // with the 5 bytes "hello"
        UINT flags;
        // When true, cause and osError are not looked at; when false, length is not.
        bool ok;
        int cause;
        LONG osError;
        // Shows what the flags did to the five bytes: modeCreate alone cuts them to 0,
        // modeNoTruncate keeps all 5, and modeWrite without modeCreate also leaves 5. For a
        // missing file, modeCreate with modeNoTruncate still creates one of length 0.
        ULONGLONG length;  // after opening
    } cases[] = {
        {_T("C:\\fwfiles\\missing.txt"), false, CFile::modeRead, false,
         CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, 0},
        {_T("C:\\fwfiles\\nodir\\x.txt"), false, CFile::modeCreate | CFile::modeWrite, false,
         CFileException::badPath, ERROR_PATH_NOT_FOUND, 0},
        {_T("C:\\fwfiles\\new.txt"), false, CFile::modeCreate | CFile::modeWrite, true, 0, 0, 0},
        {_T("C:\\fwfiles\\trunc.txt"), true, CFile::modeCreate | CFile::modeReadWrite, true, 0, 0,
         0},
        {_T("C:\\fwfiles\\keep.txt"), true,
         CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite, true, 0, 0, 5},
        {_T("C:\\fwfiles\\keep2.txt"), false,
         CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite, true, 0, 0, 0},
        {_T("C:\\fwfiles\\exist.txt"), true, CFile::modeWrite, true, 0, 0, 5},
        {_T("C:\\fwfiles\\EXIST.TXT"), true, CFile::modeRead, true, 0, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags);
        if (c.exists) WriteBytes(c.name, BytesOf("hello"));
        CFile f;
        CFileException e;
        // Given an exception object, Open fills it in and returns FALSE instead of throwing.
        // ASSERT stops here because the checks below depend on which way the open went.
        ASSERT_EQ(f.Open(c.name, c.flags, &e) != FALSE, c.ok);
        if (!c.ok) {
            EXPECT_EQ(e.m_cause, c.cause);
            EXPECT_EQ(e.m_lOsError, c.osError);
            EXPECT_EQ(e.m_strFileName, c.name);
            EXPECT_EQ(f.m_hFile, CFile::hFileNull);
            // The constructor throws the same.
            CString thrownName;
            // A constructor has no return value to report with, so the same failure arrives as a
            // thrown pointer, with the same cause, error and name.
            auto [cause, os] = FileErrorOf([&] { CFile g(c.name, c.flags); }, &thrownName);
            EXPECT_EQ(cause, c.cause);
            EXPECT_EQ(os, c.osError);
            EXPECT_EQ(thrownName, c.name);
            continue;
        }
        EXPECT_NE(f.m_hFile, CFile::hFileNull);
        EXPECT_EQ(f.GetLength(), c.length);
        EXPECT_EQ(f.GetPosition(), 0u);
        f.Close();
        // Close resets the handle, which is how a closed file is told from an open one.
        EXPECT_EQ(f.m_hFile, CFile::hFileNull);
    }
}

TEST(WIDTH_SUITE(File), ShareModesDecideWhoElseMayOpen) {
    MakeFolder();
    const TCHAR* name = _T("C:\\fwfiles\\shared.bin");
    WriteBytes(name, BytesOf("data"));
    const UINT r = CFile::modeRead, w = CFile::modeWrite, rw = CFile::modeReadWrite;
    struct Case {
        UINT first;
        UINT second;
        // Sharing is checked in both directions: the second open's access must be allowed by the
        // first's share mode, and the first's access by the second's. A writer that denies nothing
        // still blocks a later reader with shareDenyWrite, because the writing is already going
        // on.
        bool ok;
    } cases[] = {
        {r | CFile::shareDenyWrite, r | CFile::shareDenyNone, true},
        {r | CFile::shareDenyWrite, w | CFile::shareDenyNone, false},
        {r | CFile::shareDenyWrite, r | CFile::shareDenyWrite, true},
        {r | CFile::shareExclusive, r | CFile::shareDenyNone, false},
        {r | CFile::shareCompat, r | CFile::shareDenyNone, false},
        {rw | CFile::shareDenyNone, rw | CFile::shareDenyNone, true},
        {w | CFile::shareDenyRead, r | CFile::shareDenyNone, false},
        {w | CFile::shareDenyRead, w | CFile::shareDenyNone, true},
        {w | CFile::shareDenyNone, r | CFile::shareDenyWrite, false},
        {r | CFile::shareDenyNone, r | CFile::shareExclusive, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.first << " then " << c.second);
        // Both files close at the end of each round, so no handle from one row influences the
        // next.
        CFile first(name, c.first);
        CFile second;
        CFileException e;
        EXPECT_EQ(second.Open(name, c.second, &e) != FALSE, c.ok);
        if (!c.ok) {
            EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
            EXPECT_EQ(e.m_lOsError, ERROR_SHARING_VIOLATION);
        }
    }
}

TEST(WIDTH_SUITE(File), ReadWriteSeekAndLength) {
    MakeFolder();
    CFile f(_T("C:\\fwfiles\\Data.bin"), CFile::modeCreate | CFile::modeReadWrite);
    EXPECT_EQ(f.GetFileName(), _T("Data.bin"));
    EXPECT_EQ(f.GetFileTitle(), _T("Data"));
    // Compared without case, so the test does not depend on how the drive and folder are spelled
    // in the full path.
    EXPECT_EQ(f.GetFilePath().CompareNoCase(_T("C:\\fwfiles\\Data.bin")), 0);
    f.Write("0123456789", 10);
    EXPECT_EQ(f.GetPosition(), 10u);
    EXPECT_EQ(f.GetLength(), 10u);

    char buf[16] = {};
    EXPECT_EQ(f.Seek(3, CFile::begin), 3u);
    EXPECT_EQ(f.Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "3456");
    // The read of 4 bytes from 3 left the position at 7, so two back is 5.
    EXPECT_EQ(f.Seek(-2, CFile::current), 5u);
    EXPECT_EQ(f.Seek(-1, CFile::end), 9u);
    // From position 9 of 10 only one byte is left. A short count, and then 0, signals the end;
    // neither throws.
    EXPECT_EQ(f.Read(buf, 16), 1u);  // fewer bytes at the end
    EXPECT_EQ(f.Read(buf, 16), 0u);
    f.SeekToBegin();
    EXPECT_EQ(f.GetPosition(), 0u);
    EXPECT_EQ(f.SeekToEnd(), 10u);

    // A move to before the start throws instead of clamping to 0.
    auto [cause, os] = FileErrorOf([&] { f.Seek(-1, CFile::begin); });
    EXPECT_EQ(cause, CFileException::badSeek);
    EXPECT_EQ(os, ERROR_NEGATIVE_SEEK);

    // Cutting the file also moves the position, which was at 10, to the new end at 4.
    f.SetLength(4);
    EXPECT_EQ(f.GetLength(), 4u);
    EXPECT_EQ(f.GetPosition(), 4u);
    f.SetLength(6);  // grows with zeros
    f.SeekToBegin();
    EXPECT_EQ(f.Read(buf, 16), 6u);
    // The length of 6 is passed explicitly because the expected text contains zeros that would
    // otherwise end it.
    EXPECT_EQ(std::string(buf, 6), std::string("0123\0\0", 6));
    f.Flush();

    // A duplicate shares the position.
    std::unique_ptr<CFile> dup(f.Duplicate());
    // dup is a separate heap object with a handle of its own, so it stays open after f is closed
    // and closes when the unique_ptr goes.
    ASSERT_TRUE(dup);
    f.Seek(2, CFile::begin);
    EXPECT_EQ(dup->GetPosition(), 2u);
    EXPECT_EQ(dup->GetFileName(), _T("Data.bin"));

    f.Close();
    // Close clears the stored path along with the handle.
    EXPECT_TRUE(f.GetFilePath().IsEmpty());
    // Reading from a closed file throws; it does not return 0 as it would at the end of a file.
    EXPECT_EQ(FileErrorOf([&] { f.Read(buf, 1); }).second, ERROR_INVALID_HANDLE);
    f.Abort();  // harmless when closed
}

TEST(WIDTH_SUITE(File), WritingAReadOnlyOpenIsDenied) {
    MakeFolder();
    WriteBytes(_T("C:\\fwfiles\\ro.bin"), BytesOf("abc"));
    CFile f(_T("C:\\fwfiles\\ro.bin"), CFile::modeRead);
    // The open itself succeeds; the missing write access shows only when Write is called.
    auto [cause, os] = FileErrorOf([&] { f.Write("x", 1); });
    EXPECT_EQ(cause, CFileException::accessDenied);
    EXPECT_EQ(os, ERROR_ACCESS_DENIED);
}

TEST(WIDTH_SUITE(File), RemoveAndRenameThrowWithCauses) {
    MakeFolder();
    WriteBytes(_T("C:\\fwfiles\\a.txt"), BytesOf("a"));
    WriteBytes(_T("C:\\fwfiles\\b.txt"), BytesOf("b"));
    struct Case {
        std::function<void()> fn;
        int cause;
        LONG os;
        // The name the exception should carry. For Rename that is the old name, even when the new
        // one is what stands in the way.
        const TCHAR* name;
    } cases[] = {
        {[] { CFile::Remove(_T("C:\\fwfiles\\none.txt")); }, CFileException::fileNotFound,
         ERROR_FILE_NOT_FOUND, _T("C:\\fwfiles\\none.txt")},
        {[] { CFile::Remove(_T("C:\\fwfiles\\nodir\\none.txt")); }, CFileException::badPath,
         ERROR_PATH_NOT_FOUND, _T("C:\\fwfiles\\nodir\\none.txt")},
        {[] { CFile::Rename(_T("C:\\fwfiles\\none.txt"), _T("C:\\fwfiles\\c.txt")); },
         CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, _T("C:\\fwfiles\\none.txt")},
        {[] { CFile::Rename(_T("C:\\fwfiles\\a.txt"), _T("C:\\fwfiles\\b.txt")); },
         CFileException::accessDenied, ERROR_ALREADY_EXISTS, _T("C:\\fwfiles\\a.txt")},
    };
    for (const Case& c : cases) {
        // The names are TCHAR strings, so they are narrowed for the trace in the wide build.
        SCOPED_TRACE(CStringA(c.name).GetString());
        CString name;
        auto [cause, os] = FileErrorOf(c.fn, &name);
        EXPECT_EQ(cause, c.cause);
        EXPECT_EQ(os, c.os);
        EXPECT_EQ(name, c.name);
    }
    // The failed rename in the table must have left a.txt in place for this to work. c.txt must
    // not exist either, since Rename refuses an existing target; the Remove below leaves the
    // folder ready for another run.
    CFile::Rename(_T("C:\\fwfiles\\a.txt"), _T("C:\\fwfiles\\c.txt"));
    EXPECT_EQ(ReadBytes(_T("C:\\fwfiles\\c.txt")), BytesOf("a"));
    CFile::Remove(_T("C:\\fwfiles\\c.txt"));
    CFile probe;
    // Without an exception object a failed Open just returns FALSE.
    EXPECT_FALSE(probe.Open(_T("C:\\fwfiles\\c.txt"), CFile::modeRead));
}

TEST(WIDTH_SUITE(File), StatusGivesSizeNameAndTimes) {
    MakeFolder();
    WriteBytes(_T("C:\\fwfiles\\status.bin"), BytesOf("12345678"));
    CFileStatus st{};
    // The static form looks the file up by name, without regard to case; the member form below
    // asks through the open file. Both must agree on size and modification time.
    ASSERT_TRUE(CFile::GetStatus(_T("c:\\FWFILES\\status.bin"), st));
    EXPECT_EQ(st.m_size, 8u);
    EXPECT_EQ(st.m_attribute & CFile::directory, 0);
    EXPECT_GT(st.m_mtime.GetTime(), 0);
    EXPECT_EQ(CString(st.m_szFullName).CompareNoCase(_T("C:\\fwfiles\\status.bin")), 0);

    CFile f(_T("C:\\fwfiles\\status.bin"), CFile::modeRead);
    CFileStatus open{};
    ASSERT_TRUE(f.GetStatus(open));
    EXPECT_EQ(open.m_size, 8u);
    EXPECT_EQ(open.m_mtime, st.m_mtime);

    // A missing file gives FALSE and no exception.
    EXPECT_FALSE(CFile::GetStatus(_T("C:\\fwfiles\\nothing.bin"), st));
}

// ---- CStdioFile
TEST(WIDTH_SUITE(StdioFile), TextModeWritesCrLfAndReadsLines) {
    MakeFolder();
    const TCHAR* name = _T("C:\\fwfiles\\lines.txt");
    {
        // The inner block closes the file, so buffered text is on disk before ReadBytes opens it.
        CStdioFile f(name, CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        f.WriteString(_T("first line\n"));
        f.WriteString(_T("second\n\nlast"));
    }
    EXPECT_EQ(ReadBytes(name), BytesOf("first line\r\nsecond\r\n\r\nlast"));

    CStdioFile f(name, CFile::modeRead);  // text is the default
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, _T("first line"));
    // Ten letters plus CR LF make 12. The position counts bytes on disk, not the characters handed
    // out or the bytes read ahead.
    EXPECT_EQ(f.GetPosition(), 12u);  // past the CR LF on disk
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, _T("second"));
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, _T(""));
    // The last line has no newline but still counts as a line. Only the next call returns FALSE,
    // which is what tells the end from the empty line before it, where the string is empty too.
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, _T("last"));
    EXPECT_FALSE(f.ReadString(line));
    EXPECT_TRUE(line.IsEmpty());

    // The buffer form keeps the newline and stops at nMax - 1 characters.
    f.SeekToBegin();
    TCHAR buf[8];
    ASSERT_NE(f.ReadString(buf, 8), nullptr);
    EXPECT_EQ(CString(buf), _T("first l"));
    ASSERT_NE(f.ReadString(buf, 8), nullptr);
    // The first call took 7 characters and left "ine" and the newline; this one stops at the
    // newline with room to spare.
    EXPECT_EQ(CString(buf), _T("ine\n"));
    f.Seek(-4, CFile::end);
    ASSERT_NE(f.ReadString(buf, 8), nullptr);
    EXPECT_EQ(CString(buf), _T("last"));
    EXPECT_EQ(f.ReadString(buf, 8), nullptr);
    // The same file is rewritten next, so this handle must be gone by then.
    f.Close();

    // Read folds CR LF too; a lone CR stays.
    WriteBytes(name, BytesOf("a\r\nb\rc"));
    CStdioFile g(name, CFile::modeRead | CFile::typeText);
    char raw[16];
    // Six bytes on disk become five, as only the CR LF pair shrinks to one character.
    EXPECT_EQ(g.Read(raw, 16), 5u);
    EXPECT_EQ(std::string(raw, 5), "a\nb\rc");
    g.Close();

    // Ctrl+Z ends a text file; a binary one reads on.
    WriteBytes(name, BytesOf("ab\r\ncd\x1A"
                             "ef\r\n"));
    // Both readers are open on the file at once, hence shareDenyNone on each.
    CStdioFile text(name, CFile::modeRead | CFile::shareDenyNone);
    ASSERT_TRUE(text.ReadString(line));
    ASSERT_TRUE(text.ReadString(line));
    EXPECT_EQ(line, _T("cd"));
    // The text reader stops at the 1A byte, so "ef" is never seen as a line.
    EXPECT_FALSE(text.ReadString(line));
    CStdioFile binary(name, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary);
    // All bytes count here: "ab", CR LF, "cd", the 1A byte, "ef" and CR LF make 11.
    EXPECT_EQ(binary.Read(raw, 16), 11u);
}

TEST(WIDTH_SUITE(StdioFile), BinaryModeLeavesBytesAlone) {
    MakeFolder();
    const TCHAR* name = _T("C:\\fwfiles\\binary.txt");
    {
        CStdioFile f(name, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        f.WriteString(_T("a\nb\r\n"));
    }
#ifdef UNICODE
    // The wide build's binary files hold UTF-16 units.
    EXPECT_EQ(ReadBytes(name), (Bytes{'a', 0, '\n', 0, 'b', 0, '\r', 0, '\n', 0}));
#else
    EXPECT_EQ(ReadBytes(name), BytesOf("a\nb\r\n"));
#endif
    CStdioFile f(name, CFile::modeRead | CFile::typeBinary);
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, _T("a"));
    ASSERT_TRUE(f.ReadString(line));
    // Only LF ends a line and only LF is removed; with no folding in binary mode the CR stays in
    // the string.
    EXPECT_EQ(line, _T("b\r"));
    EXPECT_FALSE(f.ReadString(line));
}

// typeUnicode keeps UTF-16 units on disk in both widths; text mode folds CR LF.
TEST(WIDTH_SUITE(StdioFile), UnicodeFilesHoldUtf16InEitherWidth) {
    MakeFolder();
    const TCHAR* name = _T("C:\\fwfiles\\unicode.txt");
#ifdef UNICODE
    const CString euro(u"\u20AC");
#else
    const CString euro("\x80");  // Windows-1252
#endif
    struct Row {
        UINT mode;
        // The units are stored low byte first and without a byte order mark: the euro sign U+20AC
        // becomes AC 20.
        Bytes disk;
        // The same in both modes. Text mode writes the LF of "b\r\n" as CR LF, giving CR CR LF on
        // disk; reading folds the last pair back to LF, so one CR remains in the line.
        LPCTSTR secondLine;  // as read back
    };
    const Row rows[] = {
        {CFile::typeBinary, {0xAC, 0x20, '\n', 0, 'b', 0, '\r', 0, '\n', 0}, _T("b\r")},
        {CFile::typeText,
         {0xAC, 0x20, '\r', 0, '\n', 0, 'b', 0, '\r', 0, '\r', 0, '\n', 0},
         _T("b\r")},
    };
    for (const Row& row : rows) {
        {
            CStdioFile f(name,
                         CFile::modeCreate | CFile::modeWrite | CFile::typeUnicode | row.mode);
            f.WriteString(euro + _T("\nb\r\n"));
        }
        EXPECT_EQ(ReadBytes(name), row.disk) << row.mode;
        CStdioFile f(name, CFile::modeRead | CFile::typeUnicode | row.mode);
        CString line;
        ASSERT_TRUE(f.ReadString(line));
        EXPECT_EQ(line, euro);
        ASSERT_TRUE(f.ReadString(line));
        EXPECT_EQ(line, row.secondLine);
        EXPECT_FALSE(f.ReadString(line));
        // The fixed-size reader gives whole characters up to its limit.
        f.SeekToBegin();
        // Has room for 7 characters and a terminator, but the read ends earlier, at the newline
        // after the euro sign.
        TCHAR buffer[8] = {};
        ASSERT_NE(f.ReadString(buffer, 8), nullptr);
        EXPECT_EQ(CString(buffer), euro + _T("\n"));
    }
    // A unit that holds the byte 1A is no end of file in a UTF-16 text file.
    WriteBytes(name, {0x1A, 0x01, '\r', 0, '\n', 0});
    // The first unit, bytes 1A 01, is U+011A. Testing for Ctrl+Z byte by byte would end the file
    // before its first line.
    CStdioFile f(name, CFile::modeRead | CFile::typeUnicode);
    CString line;
    ASSERT_TRUE(f.ReadString(line));
#ifdef UNICODE
    EXPECT_EQ(line, CString(u"\u011A"));
#else
    EXPECT_EQ(line, _T("?"));    // no such letter in Windows-1252
#endif
}

TEST(WIDTH_SUITE(StdioFile), TextGoesThroughTheAnsiCodePage) {
    MakeFolder();
    const TCHAR* name = _T("C:\\fwfiles\\ansi.txt");
    // One byte per character in both builds: E9 is the accented e and 80 the euro sign, so the
    // wide build has to convert on writing and again on reading.
    const Bytes disk = {'c', 'a', 'f', 0xE9, ' ', 0x80, '\r', '\n'};  // Windows-1252
#ifdef UNICODE
    const CString text = CStringW(u"caf\u00e9 \u20ac");
#else
    const CString text = "caf\xE9 \x80";
#endif
    {
        CStdioFile f(name, CFile::modeCreate | CFile::modeWrite);
        f.WriteString(text + _T("\n"));
    }
    EXPECT_EQ(ReadBytes(name), disk);
    CStdioFile f(name, CFile::modeRead);
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    // The round trip is exact because each character of the text exists in the code page.
    EXPECT_EQ(line, text);
}

TEST(WIDTH_SUITE(StdioFile), WritingAfterReadingContinuesAtTheLogicalPosition) {
    MakeFolder();
    const TCHAR* name = _T("C:\\fwfiles\\mixed.txt");
    WriteBytes(name, BytesOf("one\r\ntwo\r\n"));
    CStdioFile f(name, CFile::modeReadWrite);
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    // Reading the first line may have buffered the whole file, yet the write has to land at byte
    // 5, right after "one" and its CR LF. "TWO" with CR LF is as long as the line it overwrites,
    // so nothing of the old text is left over.
    f.WriteString(_T("TWO\n"));
    f.Close();
    EXPECT_EQ(ReadBytes(name), BytesOf("one\r\nTWO\r\n"));
}

// ---- CMemFile
TEST(WIDTH_SUITE(MemFile), GrowsByItsStepAndReadsShortAtTheEnd) {
    CPeekMemFile f(16);
    EXPECT_EQ(f.GetLength(), 0u);
    std::string data(40, 'x');
    for (int i = 0; i < 40; ++i) data[i] = static_cast<char>('a' + i % 26);
    f.Write(data.data(), 40);
    EXPECT_EQ(f.GetLength(), 40u);
    // The buffer grows in whole steps of 16, so 40 bytes need three of them.
    EXPECT_EQ(f.BufferSize(), 48u);
    EXPECT_EQ(f.GetPosition(), 40u);

    char buf[64];
    f.Seek(30, CFile::begin);
    // Asks for 64 but only the bytes from 30 to 39 exist; Read reports 10 and does not throw.
    EXPECT_EQ(f.Read(buf, 64), 10u);
    EXPECT_EQ(std::string(buf, 10), data.substr(30));
    EXPECT_EQ(f.Read(buf, 64), 0u);

    // Writing past the end leaves zeros in the gap.
    EXPECT_EQ(f.Seek(4, CFile::end), 44u);
    // Seeking to 44 left the length at 40; only this write extends it, to 45. The bytes from 40 to
    // 43 were never written and must read as zeros.
    f.Write("Z", 1);
    EXPECT_EQ(f.GetLength(), 45u);
    f.Seek(40, CFile::begin);
    EXPECT_EQ(f.Read(buf, 8), 5u);
    EXPECT_EQ(std::string(buf, 5), std::string("\0\0\0\0Z", 5));

    f.SetLength(10);
    // The position was 45, so shortening the file has to pull it back to 10.
    EXPECT_EQ(f.GetPosition(), 10u);
    EXPECT_EQ(f.GetLength(), 10u);
    // Eleven back from 10 would be -1.
    auto [cause, os] = FileErrorOf([&] { f.Seek(-11, CFile::current); });
    EXPECT_EQ(cause, CFileException::badSeek);

    // Taken first because Detach resets the length to 0, and the buffer it returns has no
    // terminator to measure by.
    ULONGLONG length = f.GetLength();
    BYTE* owned = f.Detach();
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(owned), static_cast<size_t>(length)),
              data.substr(0, 10));
    // Detach gave the buffer to the caller. CMemFile allocates with the C runtime, so free is the
    // matching release.
    std::free(owned);
    EXPECT_EQ(f.GetLength(), 0u);
    f.Write("again", 5);  // a fresh buffer of its own
    EXPECT_EQ(f.GetLength(), 5u);
}

TEST(WIDTH_SUITE(MemFile), FixedBufferRefusesToGrow) {
    BYTE buffer[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    CMemFile f(buffer, sizeof(buffer));
    // Attached without a grow-by size, the buffer's bytes are the file's content at once, so the
    // length is 8, not 0.
    EXPECT_EQ(f.GetLength(), 8u);
    char buf[8];
    EXPECT_EQ(f.Read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "abc");
    // The position is 3 after the read, so this overwrites the d and e in the caller's array.
    f.Write("XY", 2);  // in place
    EXPECT_EQ(buffer[3], 'X');
    EXPECT_EQ(buffer[4], 'Y');
    f.Seek(6, CFile::begin);
    bool thrown = false;
    try {
        // Three bytes from position 6 would end at 9, one past the buffer, so the write throws and
        // the length stays 8.
        f.Write("123", 3);
    } catch (CMemoryException* e) {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(f.GetLength(), 8u);
    // The caller gets its own array back, and here there is nothing to free.
    EXPECT_EQ(f.Detach(), buffer);
    EXPECT_EQ(f.GetLength(), 0u);

    // Attached with a grow-by size the file starts empty and moves out when it
    // outgrows the caller's buffer, which it leaves as it was.
    f.Attach(buffer, sizeof(buffer), 16);
    EXPECT_EQ(f.GetLength(), 0u);
    f.Write("0123", 4);
    EXPECT_EQ(buffer[0], '0');
    // Four plus six is 10, more than the 8 bytes attached, so the content moves to a block of the
    // file's own.
    f.Write("456789", 6);
    EXPECT_EQ(f.GetLength(), 10u);
    BYTE* moved = f.Detach();
    ASSERT_NE(moved, buffer);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(moved), 10), "0123456789");
    // Still the value from the earlier write. The "4" went only into the new block, which shows
    // that the move came before the copy.
    EXPECT_EQ(buffer[4], 'Y');
    // The moved block came from the file, so unlike buffer it must be freed.
    std::free(moved);
}

// ---- CSharedFile
TEST(WIDTH_SUITE(SharedFile), HandsItsGlobalBlockOverAndTakesOneBack) {
    std::string data(40, 'x');
    for (int i = 0; i < 40; ++i) data[i] = static_cast<char>('a' + i % 26);
    CSharedFile writer(GMEM_MOVEABLE | GMEM_SHARE, 16);
    writer.Write(data.data(), 10);
    // The first write needs one step of 16; reaching 40 bytes needs three, which gives the 48 seen
    // by GlobalSize below.
    writer.Write(data.data() + 10, 30);  // grows into a new block, content kept
    EXPECT_EQ(writer.GetLength(), 40u);
    HGLOBAL block = writer.Detach();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(::GlobalSize(block), 48u);  // whole steps of the grow-by size
    // A movable block is only a handle; it has an address while locked, so each lock is paired
    // with an unlock before the handle is passed on.
    const char* seen = static_cast<const char*>(::GlobalLock(block));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(std::string(seen, 40), data);
    ::GlobalUnlock(block);
    // The writer is empty and starts afresh.
    EXPECT_EQ(writer.GetLength(), 0u);
    // With no block to hand over, Detach gives null.
    EXPECT_EQ(writer.Detach(), nullptr);
    writer.Write("again", 5);
    EXPECT_EQ(writer.GetLength(), 5u);

    // The receiver reads the whole block and frees it when it is done.
    CSharedFile reader;
    // FALSE forbids growth. From here the reader owns the block, so the test does not free it.
    reader.SetHandle(block, FALSE);
    // The receiver sees the size of the block, not the 40 bytes written, so it has to know the
    // real length by other means.
    EXPECT_EQ(reader.GetLength(), 48u);
    char buf[64];
    EXPECT_EQ(reader.Read(buf, 40), 40u);
    EXPECT_EQ(std::string(buf, 40), data);
    reader.Write("12345678", 8);  // in place, up to the block's end
    reader.Seek(0, CFile::end);
    bool thrown = false;
    try {
        reader.Write("!", 1);
    } catch (CMemoryException* e) {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    reader.Close();
    EXPECT_EQ(reader.GetLength(), 0u);

    // A block taken over with growth allowed moves to a larger one.
    HGLOBAL small = ::GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(::GlobalLock(small), "abcd", 4);
    ::GlobalUnlock(small);
    CSharedFile grower;
    // Growth is allowed by default, so the write at offset 4 may replace the block.
    grower.SetHandle(small);
    grower.Seek(0, CFile::end);
    grower.Write("efgh", 4);
    // small may no longer be the file's block, so only the handle Detach returns is used and freed
    // from here on.
    HGLOBAL grown = grower.Detach();
    EXPECT_EQ(std::string(static_cast<const char*>(::GlobalLock(grown)), 8), "abcdefgh");
    ::GlobalUnlock(grown);
    ::GlobalFree(grown);
}
