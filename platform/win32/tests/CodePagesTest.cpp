/*
 * Checks the conversions between code pages and UTF-16, and the settings that choose the ANSI and
 * OEM pages. Two tables drive the conversion tests: each row is first measured with a size query,
 * then, if it should succeed, converted into an exact buffer and refused a buffer one unit short.
 * The remaining tests change the machine's settings, which outlive a single call, so each one puts
 * the default back before it ends. The last test runs a separate program, because what it checks
 * happens while a process exits.
 */
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "ChildProcess.h"
#include "plat/CodePages.h"
#include "machine/Root.h"

namespace {

// Switches the machine's ANSI code page for one test.
class AnsiCodePage {
public:
    explicit AnsiCodePage(const char* page) { EXPECT_TRUE(plat::SetSetting("codepage", page)); }
    // An empty value brings the default page back. Being in the destructor, this also runs when a
    // failed ASSERT leaves the test early.
    ~AnsiCodePage() { plat::SetSetting("codepage", ""); }
};

constexpr DWORD kOk = 0;

// One conversion to UTF-16 with its expected outcome. For a row with an error, out is not looked
// at.
struct ToWideCase {
    const char* name;
    UINT page;
    DWORD flags;
    std::string in;
    int inLen;  // -1: through the terminator
    std::u16string out;
    // The last error after the size query; kOk also means that a successful call leaves the 0 set
    // beforehand.
    DWORD error;
};

// Without the strict flag, bad input is replaced: page 932 gives U+30FB, UTF-8 gives U+FFFD. In
// UTF-8 a truncated but so far valid start counts once, so E2 82 41 gives one mark and A, while
// each byte of ED A0 80 gets its own. Bytes that 1252 leaves unassigned, such as 81, map to the
// control code of the same value even in strict mode. The row with a counted terminator gives its
// length, 4, since a plain literal would stop at the zero.
const ToWideCase kToWide[] = {
    {"1252 upper half", 1252, 0, "A\x80\x81\x8D\x8F\x90\x9D\x9F\xE9\xFF", 10,
     u"A\u20AC\u0081\u008D\u008F\u0090\u009D\u0178\u00E9\u00FF", kOk},
    {"1252 terminator counted", 1252, 0, "abc", -1, std::u16string(u"abc\0", 4), kOk},
    {"1252 strict has no invalid bytes", 1252, MB_ERR_INVALID_CHARS, "\x81\x8D", 2, u"\u0081\u008D",
     kOk},
    {"iso-8859-1", 28591, 0, "\x80\xE9", 2, u"\u0080\u00E9", kOk},
    {"437", 437, 0, "\x82\xE1\xB0", 3, u"\u00E9\u00DF\u2591", kOk},
    {"437 controls", 437, 0, "\x01\x7F", 2, u"\u0001\u007F", kOk},
    {"437 glyphs", 437, MB_USEGLYPHCHARS, "\x01\x7F", 2, u"\u263A\u2302", kOk},
    {"932 mixed widths", 932, 0, "\x82\xA0\x83\x41\xB1\x5C\x87\x40", 8,
     u"\u3042\u30A2\uFF71\\\u2460", kOk},
    {"932 backslash trail byte", 932, 0, "\x95\x5C\\", 3, u"\u8868\\", kOk},
    {"932 lone lead byte", 932, 0, "A\x82", 2, u"A\u30FB", kOk},
    {"932 lone lead byte strict", 932, MB_ERR_INVALID_CHARS, "A\x82", 2, u"",
     ERROR_NO_UNICODE_TRANSLATION},
    {"932 undefined pair", 932, 0, "\x85\x40z", 3, u"\u30FBz", kOk},
    {"932 undefined pair strict", 932, MB_ERR_INVALID_CHARS, "\x85\x40", 2, u"",
     ERROR_NO_UNICODE_TRANSLATION},
    {"utf-8", CP_UTF8, 0, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 10, u"a\u00E9\u20AC\U0001F600",
     kOk},
    {"utf-8 stray continuation", CP_UTF8, 0, "a\x80z", 3, u"a\uFFFDz", kOk},
    {"utf-8 stray continuation strict", CP_UTF8, MB_ERR_INVALID_CHARS, "a\x80z", 3, u"",
     ERROR_NO_UNICODE_TRANSLATION},
    {"utf-8 overlong", CP_UTF8, 0, "\xC0\xAF", 2, u"\uFFFD\uFFFD", kOk},
    {"utf-8 overlong strict", CP_UTF8, MB_ERR_INVALID_CHARS, "\xE0\x80\xAF", 3, u"",
     ERROR_NO_UNICODE_TRANSLATION},
    {"utf-8 surrogate", CP_UTF8, 0, "\xED\xA0\x80", 3, u"\uFFFD\uFFFD\uFFFD", kOk},
    {"utf-8 surrogate strict", CP_UTF8, MB_ERR_INVALID_CHARS, "\xED\xA0\x80", 3, u"",
     ERROR_NO_UNICODE_TRANSLATION},
    {"utf-8 above 10FFFF", CP_UTF8, 0, "\xF4\x90\x80\x80", 4, u"\uFFFD\uFFFD\uFFFD\uFFFD", kOk},
    {"utf-8 above 10FFFF strict", CP_UTF8, MB_ERR_INVALID_CHARS, "\xF4\x90\x80\x80", 4, u"",
     ERROR_NO_UNICODE_TRANSLATION},
    {"utf-8 truncated sequence", CP_UTF8, 0,
     "\xE2\x82"
     "A",
     3, u"\uFFFDA", kOk},
    {"utf-8 truncated at the end", CP_UTF8, 0, "A\xF0\x9F\x98", 4, u"A\uFFFD", kOk},
    {"utf-8 flags", CP_UTF8, MB_PRECOMPOSED, "a", 1, u"", ERROR_INVALID_FLAGS},
    {"composite with precomposed", 1252, MB_PRECOMPOSED | MB_COMPOSITE, "a", 1, u"",
     ERROR_INVALID_FLAGS},
    {"unknown flag", 1252, 0x1000, "a", 1, u"", ERROR_INVALID_FLAGS},
    {"unknown page", 1250, 0, "a", 1, u"", ERROR_INVALID_PARAMETER},
    {"zero length", 1252, 0, "a", 0, u"", ERROR_INVALID_PARAMETER},
    {"negative length", 1252, 0, "a", -2, u"", ERROR_INVALID_PARAMETER},
};

// Each row uses its size query's result as the buffer length for the real conversion, so the two
// must agree on the count.
TEST(MultiByteToWideChar, ConvertsEachPageAsWindowsDoes) {
    for (const auto& c : kToWide) {
        SCOPED_TRACE(c.name);
        // The size query, the exact buffer and a buffer one short.
        SetLastError(kOk);
        int need = MultiByteToWideChar(c.page, c.flags, c.in.data(), c.inLen, nullptr, 0);
        EXPECT_EQ(GetLastError(), c.error);
        // A row that must fail has to fail at the size query already, with nothing left to
        // convert.
        if (c.error != kOk) {
            EXPECT_EQ(need, 0);
            continue;
        }
        // Fatal on purpose: need is passed on as the buffer length below, and a larger value would
        // let the call write past out.
        ASSERT_EQ(need, static_cast<int>(c.out.size()));
        // The extra unit is a sentinel that shows a write beyond the stated length.
        std::u16string out(c.out.size() + 1, u'#');
        EXPECT_EQ(MultiByteToWideChar(c.page, c.flags, c.in.data(), c.inLen, out.data(), need),
                  need);
        EXPECT_EQ(out.substr(0, need), c.out);
        EXPECT_EQ(out[need], u'#');
        SetLastError(kOk);
        // Each row that gets here yields at least two units, so need - 1 is never 0; a length of 0
        // would turn the call into another size query.
        EXPECT_EQ(MultiByteToWideChar(c.page, c.flags, c.in.data(), c.inLen, out.data(), need - 1),
                  0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    }
}

// A null source is refused, and so is a null destination with a non-zero length; null is only good
// for output together with length 0, as in the size queries above.
TEST(MultiByteToWideChar, RefusesMissingBuffers) {
    WCHAR out[4];
    SetLastError(kOk);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, out, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(kOk);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a", -1, nullptr, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// One conversion from UTF-16 with its expected outcome.
struct ToMultiByteCase {
    const char* name;
    UINT page;
    DWORD flags;
    std::u16string in;
    int inLen;
    const char* defaultChar;
    // When false, a null pointer is passed. The UTF-8 rows need that, because there asking for the
    // flag is itself an invalid parameter.
    bool askUsedDefault;
    std::string out;
    // Compared only when askUsedDefault is set; in other rows the value has no effect.
    BOOL usedDefault;
    DWORD error;
};

// The input length counts UTF-16 units, so U+1F600 has length 2 and becomes two default characters
// in 1252. A default character may itself take two bytes in page 932. Some characters have more
// than one code in 932, and the row on duplicates pins which code is chosen for each.
const ToMultiByteCase kToMultiByte[] = {
    {"1252 upper half", 1252, 0, u"A\u20AC\u00E9\u0178\u0081", 5, nullptr, true,
     "A\x80\xE9\x9F\x81", FALSE, kOk},
    {"1252 terminator counted", 1252, 0, u"ab", -1, nullptr, true, std::string("ab\0", 3), FALSE,
     kOk},
    {"1252 unmappable", 1252, 0, u"a\u0100\u4E00", 3, nullptr, true, "a??", TRUE, kOk},
    {"1252 own default char", 1252, 0, u"a\u4E00", 2, "*", true, "a*", TRUE, kOk},
    {"1252 surrogate pair", 1252, 0, u"\U0001F600", 2, nullptr, true, "??", TRUE, kOk},
    {"1252 no best fit", 1252, WC_NO_BEST_FIT_CHARS, u"x\u0100", 2, nullptr, false, "x?", FALSE,
     kOk},
    {"iso-8859-1", 28591, 0, u"\u00FF\u20AC", 2, nullptr, true, "\xFF?", TRUE, kOk},
    {"437", 437, 0, u"\u00E9\u2591", 2, nullptr, true, "\x82\xB0", FALSE, kOk},
    {"932", 932, 0, u"\u3042\uFF71\u2460\\", 4, nullptr, true, "\x82\xA0\xB1\x87\x40\\", FALSE,
     kOk},
    {"932 canonical of duplicates", 932, 0, u"\u2170\uFFE2\u2160\u2252", 4, nullptr, true,
     "\xFA\x40\x81\xCA\x87\x54\x81\xE0", FALSE, kOk},
    {"932 unmappable", 932, 0, u"a\u00E9", 2, nullptr, true, "a?", TRUE, kOk},
    {"932 double-byte default", 932, 0, u"\u00E9", 1, "\x81\x45", true, "\x81\x45", TRUE, kOk},
    {"utf-8", CP_UTF8, 0, u"a\u00E9\u20AC\U0001F600", 5, nullptr, false,
     "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", FALSE, kOk},
    {"utf-8 lone surrogate", CP_UTF8, 0, u"a\xD800z", 3, nullptr, false, "a\xEF\xBF\xBDz", FALSE,
     kOk},
    {"utf-8 lone surrogate strict", CP_UTF8, WC_ERR_INVALID_CHARS, u"\xDC00", 1, nullptr, false, "",
     FALSE, ERROR_NO_UNICODE_TRANSLATION},
    {"utf-8 with used-default flag", CP_UTF8, 0, u"a", 1, nullptr, true, "", FALSE,
     ERROR_INVALID_PARAMETER},
    {"utf-8 with default char", CP_UTF8, 0, u"a", 1, "?", false, "", FALSE,
     ERROR_INVALID_PARAMETER},
    {"utf-8 flags", CP_UTF8, WC_NO_BEST_FIT_CHARS, u"a", 1, nullptr, false, "", FALSE,
     ERROR_INVALID_FLAGS},
    {"strict outside utf-8", 1252, WC_ERR_INVALID_CHARS, u"a", 1, nullptr, false, "", FALSE,
     ERROR_INVALID_FLAGS},
    {"default-char flag alone", 1252, WC_DEFAULTCHAR, u"a", 1, nullptr, false, "", FALSE,
     ERROR_INVALID_FLAGS},
    {"zero length", 1252, 0, u"a", 0, nullptr, false, "", FALSE, ERROR_INVALID_PARAMETER},
    {"unknown page", 1250, 0, u"a", 1, nullptr, false, "", FALSE, ERROR_INVALID_PARAMETER},
};

TEST(WideCharToMultiByte, ConvertsEachPageAsWindowsDoes) {
    for (const auto& c : kToMultiByte) {
        SCOPED_TRACE(c.name);
        // 7 is neither TRUE nor FALSE, so a call that leaves the flag alone fails the comparison
        // further down.
        BOOL used = 7;
        LPBOOL usedPtr = c.askUsedDefault ? &used : nullptr;
        SetLastError(kOk);
        int need = WideCharToMultiByte(c.page, c.flags, c.in.data(), c.inLen, nullptr, 0,
                                       c.defaultChar, usedPtr);
        EXPECT_EQ(GetLastError(), c.error);
        if (c.error != kOk) {
            EXPECT_EQ(need, 0);
            continue;
        }
        ASSERT_EQ(need, static_cast<int>(c.out.size()));
        std::string out(c.out.size() + 1, '#');
        // Set again because the size query may have written the flag already.
        used = 7;
        EXPECT_EQ(WideCharToMultiByte(c.page, c.flags, c.in.data(), c.inLen, out.data(), need,
                                      c.defaultChar, usedPtr),
                  need);
        EXPECT_EQ(out.substr(0, need), c.out);
        EXPECT_EQ(out[need], '#');
        if (usedPtr) {
            EXPECT_EQ(used, c.usedDefault);
        }
        SetLastError(kOk);
        // As in the other direction, each successful row gives at least two bytes, which keeps
        // this length above 0.
        EXPECT_EQ(WideCharToMultiByte(c.page, c.flags, c.in.data(), c.inLen, out.data(), need - 1,
                                      c.defaultChar, usedPtr),
                  0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    }
}

// Starts from the defaults, 1252 and 437, so it depends on other tests having cleared the settings
// they changed.
TEST(CodePages, FollowTheMachineSettings) {
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    EXPECT_FALSE(IsDBCSLeadByte(0x82));
    {
        AnsiCodePage japanese("932");
        EXPECT_EQ(GetACP(), 932u);
        EXPECT_TRUE(IsDBCSLeadByte(0x82));
        EXPECT_TRUE(IsDBCSLeadByte(0xFC));
        // Lead bytes of page 932 lie in 81 to 9F and E0 to FC; A0 falls in the gap between them.
        EXPECT_FALSE(IsDBCSLeadByte(0xA0));
        EXPECT_FALSE(IsDBCSLeadByte('\\'));
        // The Ex form goes by the page it is given, even while the machine's page is 932.
        EXPECT_FALSE(IsDBCSLeadByteEx(1252, 0x82));
        EXPECT_TRUE(IsDBCSLeadByteEx(932, 0xE0));
    }
    {
        AnsiCodePage unknown("1250");  // not available here: the default stays
        EXPECT_EQ(GetACP(), 1252u);
    }
    // The OEM page has its own setting and no guard object here, so it is cleared by hand two
    // lines down.
    ASSERT_TRUE(plat::SetSetting("oemcodepage", "932"));
    EXPECT_EQ(GetOEMCP(), 932u);
    ASSERT_TRUE(plat::SetSetting("oemcodepage", ""));
    EXPECT_TRUE(IsValidCodePage(65001));
    EXPECT_TRUE(IsValidCodePage(932));
    // CP_ACP is an alias that stands for the current page, not a page of its own.
    EXPECT_FALSE(IsValidCodePage(CP_ACP));
    EXPECT_FALSE(IsValidCodePage(1250));
}

// The path is chosen for its last kanji, 95 5C, whose second byte equals a backslash; code that
// went byte by byte would take it for a separator.
TEST(CodePages, DoubleByteTextRoundTripsThroughTheAnsiPage) {
    AnsiCodePage japanese("932");
    const std::string ansi = "C:\\\x93\xFA\x96\x7B\x8C\xEA\\\x95\x5C.txt";  // C:\日本語\表.txt
    WCHAR wide[32];
    int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.c_str(), -1, wide, 32);
    // Three units for the drive, three kanji, a backslash, one kanji, four for the extension and
    // the terminator: 13, against 17 bytes in the ANSI text.
    ASSERT_EQ(n, 13);
    EXPECT_EQ(std::u16string(wide), u"C:\\\u65E5\u672C\u8A9E\\\u8868.txt");
    char back[32];
    // Starts as TRUE so that the FALSE expected below has to come from the call.
    BOOL used = TRUE;
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, 32, nullptr, &used),
              static_cast<int>(ansi.size()) + 1);
    EXPECT_EQ(std::string(back), ansi);
    EXPECT_FALSE(used);
    // The layer's own helpers agree with the API.
    EXPECT_EQ(plat::MultiByteToWide(ansi), std::u16string(wide));
    EXPECT_EQ(plat::WideToMultiByte(wide), ansi);
}

// A library that ends with the program may trace its unload after the layer's
// static objects are gone: the code pages still convert then.
TEST(CodePages, ConvertUntilTheProgramsLastWords) {
    // The child converts four bytes and a terminator in its exit handler, hence 5, and prints
    // "converted" only if byte E9 became U+00E9. Its exit code of 0 shows that the earlier
    // conversion in main worked too.
    std::string output;
    EXPECT_EQ(plat::testing::RunProgram({plat::testing::BuiltProgram("win32_exit_child")}, &output),
              0);
    EXPECT_EQ(output, "5 converted\n");
}

}  // namespace
