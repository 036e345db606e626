/*
 * Runs the platform's printf-style functions in char and WCHAR and compares text, return value and
 * bytes left in the buffer. A table row is a generic lambda held once per width; Own and Other
 * choose its literals, and the Print overloads choose the function by the buffer's type. The other
 * tests call Print, Count or the library functions directly for bounds, lengths and code page
 * conversion. The table and its test share g_untouched, which is read after the last row has run
 * in both widths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include <windows.h>

#include "plat/Format.h"
#include "machine/Root.h"

namespace {

// The same text in the width of Ch (and in the other width).
template <class Ch>
const Ch* Own(const char* narrow, const char16_t* wide) {
    // This has to be decided at compile time: in the char instance, returning the wide pointer as
    // const char* would not compile, so that branch must be discarded.
    if constexpr (sizeof(Ch) == 1) {
        return narrow;
    } else {
        return wide;
    }
}
template <class Ch>
const void* Other(const char* narrow, const char16_t* wide) {
    // The result is const void* because its real type is the opposite of Ch; the format's %S tells
    // the formatter how to read it.
    if constexpr (sizeof(Ch) == 1) {
        return wide;
    } else {
        return narrow;
    }
}

// The overloads let one lambda body serve both widths. In both, n counts characters of the
// buffer's type, not bytes.
int Print(char* b, size_t n, const char* f, ...) {
    va_list a;
    va_start(a, f);
    int r = _vsnprintf(b, n, f, a);
    va_end(a);
    return r;
}
int Print(WCHAR* b, size_t n, const WCHAR* f, ...) {
    va_list a;
    va_start(a, f);
    int r = _vsnwprintf(b, n, f, a);
    va_end(a);
    return r;
}

// The expected text is kept once, in ASCII, and widened for the wide run. The row's own line is
// stored because a failing check would otherwise point only into the loop.
struct FormatCase {
    int line;
    const char* expected;
    std::function<int(char*, size_t)> narrow;
    std::function<int(WCHAR*, size_t)> wide;
};

// The lambda is copied into both members; each std::function's signature fixes Ch, so the body is
// compiled once for char and once for WCHAR.
template <class F>
FormatCase Make(int line, const char* expected, F f) {
    return {line, expected, f, f};
}

// The rows' lambdas capture nothing, so an object they point to needs static storage. A %n that
// did store would write 1 here, the count after "a".
int g_untouched = 1234;

// One case runs in both widths: the format is spelt once; S(...) is a text of the
// call's own width, X(...) one of the other width.
#define CASE(expected, fmt, ...)                                              \
    Make(__LINE__, expected, []<class Ch>(Ch* b, size_t n) {                  \
        return Print(b, n, Own<Ch>(fmt, u"" fmt) __VA_OPT__(, ) __VA_ARGS__); \
    })
// S and X work only inside CASE, where Ch is the lambda's template parameter, and only with
// literals, since u"" is joined to the text by the compiler.
#define S(text) Own<Ch>(text, u"" text)
#define X(text) Other<Ch>(text, u"" text)

// Some rows rest on less familiar rules. Precision sets the digits and width then pads: 42 with
// %5.3d becomes 042, then two blanks before it. With a precision the 0 flag no longer counts, so
// %05.3d gives the same. A negative * width aligns left, so -5 gives "42   ", and a negative *
// precision counts as none. A lone % at the end vanishes, and an unknown letter is printed itself.
const FormatCase kCases[] = {
    CASE("plain text", "plain text"),
    CASE("100%", "100%%"),
    CASE("a", "a%"),
    CASE("ayb", "a%yb"),
    // integers
    CASE("42 -42 4294967295", "%d %i %u", 42, -42, -1),
    CASE("ff FF 17", "%x %X %o", 255, 255, 15),
    CASE("  42|42  |0042|-042", "%4d|%-4d|%04d|%04d", 42, 42, 42, -42),
    CASE("+42| 42|+42|-42", "%+d|% d|%+ d|% d", 42, 42, 42, -42),
    CASE("  042|00042|", "%5.3d|%.5d|%.0d", 42, 42, 0),
    CASE("  042", "%05.3d", 42),
    CASE("0x1f|0X1F|0|017|0", "%#x|%#X|%#x|%#o|%#.0o", 31, 31, 0, 15, 0),
    CASE("0x001f", "%#06x", 31),
    CASE("   42|42   |00042|42", "%*d|%*d|%.*d|%.*d", 5, 42, -5, 42, 5, 42, -1, 42),
    CASE("-1 65535 -1 255", "%hd %hu %hhd %hhu", 65535, -1, 255, -1),
    CASE("-1 4294967295 ffffffff", "%ld %lu %lx", -1, 0xFFFFFFFFu, 0xFFFFFFFFu),
    CASE("9223372036854775807 -9223372036854775808", "%lld %I64d", INT64_MAX, INT64_MIN),
    CASE("18446744073709551615 ffffffffffffffff", "%I64u %llx", UINT64_MAX, UINT64_MAX),
    CASE("ffffffff 1234567890123 1234567890123", "%I32x %Id %zu", -1, intptr_t{1234567890123},
         size_t{1234567890123}),
    // pointers
    CASE("00000000DEADBEEF|0000000000000000", "%p|%p", reinterpret_cast<void*>(0xDEADBEEF),
         nullptr),
    CASE("  00000000000000FF|00000000000000FF  ", "%18p|%-18p", reinterpret_cast<void*>(0xFF),
         reinterpret_cast<void*>(0xFF)),
    // floating point (two-digit exponents)
    CASE("3.140000|3.14|  3.1|003.1|-03.1", "%f|%.2f|%5.1f|%05.1f|%05.1f", 3.14, 3.14159, 3.14,
         3.14, -3.14),
    CASE("+3|3.|3.5 ", "%+.0f|%#.0f|%-4.1f", 3.0, 3.0, 3.5),
    CASE("1.500000e+00|1.5E+10|1e-05|0.0001|1E+20", "%e|%.1E|%g|%g|%G", 1.5, 1.5e10, 1e-5, 1e-4,
         1e20),
    CASE("0x1.0000000000000p+0|0x1.8p+1|-0X1.0000000000000P-1", "%a|%.1a|%A", 1.0, 3.0, -0.5),
    CASE("inf|-inf|nan", "%f|%f|%.1f", HUGE_VAL, -HUGE_VAL, std::nan("")),
    CASE("2.50", "%.2Lf", 2.5L),
    // texts and characters in both widths
    CASE("abc|abc|abc|abc|abc", "%s|%hs|%ls|%ws|%S", S("abc"), "abc", u"abc", u"abc", X("abc")),
    CASE("abc|abc", "%hS|%lS", "abc", u"abc"),
    CASE("  abc|abc  |ab|(null)|(nu", "%5hs|%-5ls|%.2s|%hs|%.3ls", "abc", u"abc", S("abc"),
         static_cast<const char*>(nullptr), static_cast<const WCHAR*>(nullptr)),
    CASE("00abc", "%05hs", "abc"),
    CASE("A|B|C|D|E|  x|y  ", "%c|%hc|%lc|%wc|%C|%3c|%-3c", 'A', 'B', u'C', u'D', 'E', 'x', 'y'),
    // %n is refused: nothing printed, nothing stored
    CASE("ab", "a%nb", &g_untouched),
};

#undef CASE
#undef S
#undef X

// Copies unit by unit, which is right for ASCII only; texts beyond it are compared with u""
// literals instead.
std::u16string Widen(const char* ascii) { return std::u16string(ascii, ascii + strlen(ascii)); }

TEST(Format, TableInBothWidths) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        char narrow[256];
        int n = c.narrow(narrow, sizeof narrow);
        // The returned length leaves out the terminator, as strlen does.
        EXPECT_EQ(n, static_cast<int>(strlen(c.expected)));
        EXPECT_EQ(std::string(narrow), c.expected);
        WCHAR wide[256];
        int w = c.wide(wide, 256);
        EXPECT_EQ(w, n);
        EXPECT_EQ(std::u16string(wide), Widen(c.expected));
    }
    // Checked after the loop, so it covers the %n row in both widths.
    EXPECT_EQ(g_untouched, 1234);
}

// A buffer with guard characters after count, to see that nothing is written past it.
template <class Ch>
void CheckBounds() {
    SCOPED_TRACE(sizeof(Ch) == 1 ? "narrow" : "wide");
    const Ch* fmt = Own<Ch>("%s%d", u"%s%d");
    const Ch* abc = Own<Ch>("abc", u"abc");
    // The text is "abc7", four characters. A count of 4 holds it without a terminator and still
    // returns 4; a count of 3 stores "abc" and returns -1. Callers therefore can't rely on a
    // terminator unless the result is below the count.
    struct Bound {
        size_t count;
        int result;
        size_t stored;
        bool terminated;
    } bounds[] = {
        {8, 4, 4, true},    // room to spare
        {5, 4, 4, true},    // exact fit with the terminator
        {4, 4, 4, false},   // exact fit without it
        {3, -1, 3, false},  // one short
        {1, -1, 1, false},
    };
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.count);
        Ch buffer[16];
        // Refilled for each bound, so characters from the round before can't pass for new output.
        std::fill(std::begin(buffer), std::end(buffer), Ch('#'));
        EXPECT_EQ(Print(buffer, b.count, fmt, abc, 7), b.result);
        for (size_t i = 0; i < b.stored; ++i) EXPECT_EQ(buffer[i], Ch("abc7"[i]));
        // The place just after the text holds either the terminator or an untouched guard.
        EXPECT_EQ(buffer[b.stored], b.terminated ? Ch(0) : Ch('#'));
        for (size_t i = b.stored + 1; i < 16; ++i) EXPECT_EQ(buffer[i], Ch('#'));
    }
    // A huge width stops at the bound.
    Ch buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), Ch('#'));
    // Eight blanks fill places 0 to 7, the digit is never reached, and no terminator is added.
    EXPECT_EQ(Print(buffer, 8, Own<Ch>("%100000d", u"%100000d"), 1), -1);
    EXPECT_EQ(buffer[7], Ch(' '));
    EXPECT_EQ(buffer[8], Ch('#'));
    // No buffer and no count: the length needed.
    EXPECT_EQ(Print(static_cast<Ch*>(nullptr), 0, fmt, abc, 12345), 8);
    // A null format is answered with -1, although buffer and count are usable.
    EXPECT_EQ(Print(buffer, 4, static_cast<const Ch*>(nullptr)), -1);
}

TEST(Format, BoundedBufferNeverOverruns) {
    CheckBounds<char>();
    CheckBounds<WCHAR>();
}

// Measures the text without a buffer; the overloads differ in width just as those of Print do.
int Count(const char* f, ...) {
    va_list a;
    va_start(a, f);
    int r = _vscprintf(f, a);
    va_end(a);
    return r;
}
int Count(const WCHAR* f, ...) {
    va_list a;
    va_start(a, f);
    int r = _vscwprintf(f, a);
    va_end(a);
    return r;
}

TEST(Format, CountsAndStrings) {
    // "ab-" is 3 characters and the padded number 5, which makes 8.
    EXPECT_EQ(Count("%s-%5d", "ab", 1), 8);
    EXPECT_EQ(Count(u"%s-%5d", u"ab", 1), 8);
    EXPECT_EQ(_scprintf("%hs", "abcd"), 4);
    EXPECT_EQ(plat::FormatString("%s=%d", "key", 7), "key=7");
    EXPECT_EQ(plat::FormatString(u"%s=%d", u"key", 7), u"key=7");
    // A long result shows that the string is not cut at some small buffer size.
    EXPECT_EQ(plat::FormatString("%3000d", 1).size(), 3000u);
    char narrow[16];
    EXPECT_EQ(_snprintf(narrow, sizeof narrow, "%hs%c", "ab", 'c'), 3);
    EXPECT_STREQ(narrow, "abc");
    WCHAR wide[16];
    EXPECT_EQ(_swprintf_win(wide, u"%d%s", 1, u"x"), 2);
    EXPECT_EQ(std::u16string(wide), u"1x");
    EXPECT_EQ(_sprintf_win(narrow, "%S", u"wide"), 4);
    EXPECT_STREQ(narrow, "wide");
}

TEST(Format, WsprintfLimitsOutputAndHasNoFloatingPoint) {
    char out[1100];
    std::fill(std::begin(out), std::end(out), '#');
    // Output stops at 1023 characters plus the terminator, 1024 in all. The array is larger so
    // that place 1024 can act as a guard.
    EXPECT_EQ(wsprintfA(out, "%2000d", 5), 1023);
    EXPECT_EQ(out[1022], ' ');
    EXPECT_EQ(out[1023], 0);
    EXPECT_EQ(out[1024], '#');
    // %f is unknown here, so it prints its letter and takes no argument; the 2 goes to the
    // following %d.
    EXPECT_EQ(wsprintfA(out, "%d %f %d|%s", 1, 2, "x"), 7);
    EXPECT_STREQ(out, "1 f 2|x");
    WCHAR wide[64];
    EXPECT_EQ(wsprintfW(wide, u"%s %hs %08lX", u"a", "b", 0xBEEFu), 12);
    EXPECT_EQ(std::u16string(wide), u"a b 0000BEEF");
}

TEST(Format, CrossWidthTextGoesThroughTheAnsiPage) {
    char narrow[32];
    // Each character becomes one byte of the page, and U+4E00, which the page lacks, becomes '?':
    // 2+1+1+1+1+1+1 = 8.
    EXPECT_EQ(_snprintf(narrow, sizeof narrow, "%ls|%S|%C|%ls", u"\u00E9\u20AC", u"\u0178",
                        u'\u20AC', u"\u4E00"),
              8);
    EXPECT_STREQ(narrow, "\xE9\x80|\x9F|\x80|?");
    WCHAR wide[32];
    EXPECT_EQ(_snwprintf(wide, 32, u"%hs|%S|%C", "\xE9\x80", "\x9F", '\x80'), 6);
    EXPECT_EQ(std::u16string(wide), u"\u00E9\u20AC|\u0178|\u20AC");

    // Holds code page 932 until the scope ends, however the test is left. The checks above need
    // the single-byte page, so they must come before this object.
    struct Japanese {
        Japanese() { EXPECT_TRUE(plat::SetSetting("codepage", "932")); }
        ~Japanese() { plat::SetSetting("codepage", ""); }
    } japanese;
    // Precision never cuts a double-byte character in two.
    EXPECT_EQ(
        _snprintf(narrow, sizeof narrow, "%ls|%.1ls|%.3ls", u"\u3042", u"\u3042", u"\u3042\u3044"),
        6);
    // Precision counts output bytes. Each character takes two, so .1 leaves room for none and .3
    // for one: 2+1+0+1+2 = 6.
    EXPECT_STREQ(narrow, "\x82\xA0||\x82\xA0");
    // In the wide direction precision counts source bytes: three of the four hold one whole
    // character, and the odd lead byte is dropped.
    EXPECT_EQ(_snwprintf(wide, 32, u"%hs|%.1hs|%.3hs", "\x82\xA0", "\x82\xA0", "\x82\xA0\x82\xA2"),
              4);
    EXPECT_EQ(std::u16string(wide), u"\u3042||\u3042");
}

}  // namespace
