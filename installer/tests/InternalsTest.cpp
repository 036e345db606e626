// The library's inner parts: the line reader over a text stream, the rich text's
// stream callback, the system's error texts, and the utility helpers built in.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OstridLog.h"
#include "OstridStart.h"
#include "OstridTestSupport.h"
#include "RichText.h"
#include "TextFileReader.h"
#include "Utility.h"
#include "Version.h"
#include "machine/Root.h"

namespace {

// A line longer than the limit is split, not cut: the 3000 letters come back as 2047 and then 953
// with the line end. The reader returns "\r\n" as "\n", and a last line without a line end is
// returned without one.
TEST(OstridTextFileReader, ReadsLinesOfAtMost2047Characters) {
    const std::string path = "C:\\lines.inf";
    ostrid_test::WriteFile(path, std::string(3000, 'a') + "\r\nshort\r\nlast");
    CTextFileReader reader;
    EXPECT_STREQ(reader.GetLine(), "NO_LINE");
    EXPECT_EQ(reader.GetFileName(), CString("NO_NAME"));
    // Before any Open, reading and closing both answer false and the getters give placeholder
    // texts, so a reader may be queried at any time.
    EXPECT_FALSE(reader.ReadLine());
    EXPECT_FALSE(reader.Close());

    ASSERT_TRUE(reader.Open(CString(path.c_str())));
    EXPECT_EQ(reader.GetFileName(), CString(path.c_str()));
    const std::string expected[] = {std::string(2047, 'a'), std::string(953, 'a') + "\n", "short\n",
                                    "last"};
    for (const std::string& line : expected) {
        ASSERT_TRUE(reader.ReadLine());
        EXPECT_EQ(reader.GetLine(), line);
    }
    EXPECT_FALSE(reader.ReadLine());
    // The failed read at the end of the file is counted too: four pieces plus that one attempt
    // make 5.
    EXPECT_EQ(reader.GetLineCount(), 5);
    EXPECT_TRUE(reader.Close());
    EXPECT_FALSE(reader.ReadLine());

    // Opening again starts the count again; a missing file opens nothing.
    ASSERT_TRUE(reader.Open(path.c_str()));
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.GetLineCount(), 1);
    // A failed Open also gives up the file opened before. That file still had lines left, yet the
    // next ReadLine answers false.
    EXPECT_FALSE(reader.Open("C:\\missing.inf"));
    EXPECT_FALSE(reader.ReadLine());
}

// The control's buffer holds what it asks for and no more: a piece of 0 bytes or
// fewer takes nothing out of the text.
TEST(OstridRichTextStream, HandsOutAtMostWhatTheControlAsksFor) {
    const std::string text = "{\\rtf1 Read me}";
    CRichTextSource source{text.data(), text.size()};
    const DWORD_PTR cookie = reinterpret_cast<DWORD_PTR>(&source);
    // The 8 extra bytes and the 0xEE filling show up a write past the piece handed out.
    const std::vector<BYTE> untouched(text.size() + 8, 0xEE);
    struct Piece {
        LONG asked;
        std::string given;
    };
    // All pieces draw on one source, so their order matters: 5 of the 15 bytes go first, the empty
    // request takes none, the next gets the remaining 10, and the last finds the text used up.
    for (const Piece& piece : {Piece{0, ""}, Piece{-1, ""}, Piece{-4096, ""}, Piece{5, "{\\rtf"},
                               Piece{0, ""}, Piece{4096, "1 Read me}"}, Piece{4096, ""}}) {
        SCOPED_TRACE(piece.asked);
        std::vector<BYTE> buffer = untouched;
        // The odd starting value proves that the callback stores a count itself, even for an empty
        // piece.
        LONG given = -7;
        EXPECT_EQ(RichTextStreamCallback(cookie, buffer.data(), piece.asked, &given), 0u);
        // This has to be fatal, because the count is used as an iterator offset just below.
        ASSERT_EQ(given, static_cast<LONG>(piece.given.size()));
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + given), piece.given);
        EXPECT_TRUE(std::equal(buffer.begin() + given, buffer.end(), untouched.begin() + given));
    }
}

// A known code is compared by its beginning only. 0x0ABCDEF0 has no system message, so the
// fallback prints it in decimal, 180150000.
TEST(OstridErrorText, TheSystemsMessageOrAFallback) {
    EXPECT_EQ(std::string(GetErrorText(ERROR_FILE_NOT_FOUND)).rfind("The system cannot find", 0),
              0u);
    EXPECT_STREQ(GetErrorText(0x0ABCDEF0), "Unexpected error (180150000) has occurred!");
}

TEST(OstridBuiltInHelpers, FileTextsAndVersionFields) {
    // The explicit length of 12 keeps the zero byte and "after" in the file; the loaded text
    // nevertheless ends at the zero byte.
    ostrid_test::WriteFile("C:\\text.txt", std::string("before\0after", 12));
    EXPECT_EQ(CUtility::LoadStringFromFile("C:\\text.txt"), CString("before"));
    EXPECT_EQ(CUtility::LoadStringFromFile("C:\\none.txt"), CString());
    EXPECT_EQ(CUtility::LoadStringFromFile(static_cast<LPCTSTR>(nullptr)), CString());
    struct Case {
        const char* text;
        int index;
        DWORD value;
    };
    // Fields are counted from 0, so index 3 of "5.1.2600.2180" is 2180. A field the text doesn't
    // have gives 0.
    for (const Case& c : {Case{"5.1.2600.2180", 0, 5}, Case{"5.1.2600.2180", 3, 2180},
                          Case{"5.1", 2, 0}, Case{"", 0, 0}}) {
        EXPECT_EQ(CVersion::ExtractValueFromString(c.text, c.index), c.value)
            << c.text << " " << c.index;
    }
}

TEST(OstridDetectOs, SetsTheSystemCodeWithoutALog) {
    struct Case {
        const char* version;
        int code;
    };
    // The code must still be unset here, so nothing in the same process may have run the detection
    // earlier.
    EXPECT_EQ(OstridSystemCode(), OS_UNKNOWN);
    for (const Case& c : {Case{"95", OS_WIN95}, Case{"98", OS_WIN98}, Case{"me", OS_WINME},
                          Case{"nt4", OS_WINNT4}, Case{"2000", OS_WIN2000}, Case{"xp", OS_WINXP},
                          Case{"xpsp2", OS_WINXP}, Case{"vista", OS_VISTA}}) {
        ASSERT_TRUE(plat::SetSetting("version", c.version));
        EXPECT_EQ(DetectOs(), 1) << c.version;
        EXPECT_EQ(OstridSystemCode(), c.code) << c.version;
    }
    // A system of no row keeps the code; an unknown platform fails the detection.
    ASSERT_TRUE(plat::SetSetting("version", "2003"));
    EXPECT_EQ(DetectOs(), 1);
    EXPECT_EQ(OstridSystemCode(), OS_VISTA);
    ASSERT_TRUE(plat::SetSetting("version", "win32s"));
    EXPECT_EQ(DetectOs(), 0);
    EXPECT_EQ(OstridSystemCode(), OS_VISTA);
    EXPECT_FALSE(ostrid_test::Exists(ostrid_test::WindowsFolder() + "\\Ostrid.log"));
}

}  // namespace
