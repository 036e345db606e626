// The line log: lines through the library's trace file writer while the switch
// file exists, and the file deleted on reset.
#include <gtest/gtest.h>

#include <string>

#include "Log.h"
#include "Utility.h"
#include "TextPatterns.h"

namespace {

// Checks that the line log writes only while its switch file exists, puts the time before a line
// on request and deletes its file on reset. Bytes reads a file back raw, without denying others
// access, and returns a marker text when it cannot be opened, so a missing log differs from an
// empty one.
std::string Bytes(const CString& path) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return "<missing>";
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// UTF-16LE of 7-bit text.
std::string Utf16(const std::string& text) {
    std::string bytes;
    for (char ch : text) bytes += std::string{ch, '\0'};
    return bytes;
}

const CString kSwitch = _T("C:\\Debug.1");

}  // namespace

TEST(LineLog, WritesWhileSwitchedOnAndResets) {
    const CString path = _T("C:\\line.log");
    ::DeleteFile(kSwitch);
    CLog log(path, false, false);
    log.Log(_T("dropped"));
    EXPECT_EQ(Bytes(path), "<missing>") << "nothing without the switch file";

    CFile switchFile;
    ASSERT_TRUE(switchFile.Open(kSwitch, CFile::modeCreate | CFile::modeWrite));
    switchFile.Close();
    log.Log(_T("first"));
    log.UnderLine();
    // FF FE is the byte order mark of UTF-16LE; UnderLine adds the empty line after first.
    EXPECT_EQ(Bytes(path), "\xFF\xFE" + Utf16("first\r\n\r\n"));

    EXPECT_FALSE(log.GetDate());
    EXPECT_FALSE(log.GetTime());
    log.SetTime(true);
    EXPECT_TRUE(log.GetTime());
    log.Log(_T("timed"));
    const std::string all = Bytes(path);
    std::string narrow;
    // Starts behind the two mark bytes and keeps the low byte of each pair.
    for (size_t i = 2; i + 1 < all.size(); i += 2) narrow += all[i];
    EXPECT_TRUE(plat::testing::RegexSearch(narrow, R"(\r\n\d\d:\d\d:\d\d:- *\d+ : timed\r\n$)"))
        << narrow;

    log.ResetLog();
    EXPECT_FALSE(CUtility::FileExists(path));
    ::DeleteFile(kSwitch);
}
