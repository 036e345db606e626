/*
 * Checks the Windows and C run-time text functions: case mapping, stepping through characters,
 * copying, comparing, searching and number conversion, in narrow and wide forms. Most tests run
 * tables of inputs and expected results, and many pass one row through both widths so that the two
 * must agree. The narrow Windows calls depend on the process-wide "codepage" setting, which some
 * tests change for a scope through a guard object. The run-time helpers are held to other rules:
 * they fold only A-Z and work on 32-bit numbers.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <windows.h>

#include "plat/CodePages.h"
#include "machine/Root.h"

namespace {

// Holds the "codepage" setting for its own lifetime and writes it again on destruction, even when
// a test returns early. It must be a named local, since a temporary would end before the calls
// under test. A failed set is recorded, but the test goes on.
class AnsiCodePage {
public:
    explicit AnsiCodePage(const char* page) { EXPECT_TRUE(plat::SetSetting("codepage", page)); }
    ~AnsiCodePage() { plat::SetSetting("codepage", ""); }
};

// Two inputs and the result expected for each. In the present rows each result equals the opposite
// input, but separate fields leave room for a mapping that works one way only.
struct CaseMapping {
    const char* page;
    std::string lower;
    std::string upper;
    std::string upperOfLower;  // what CharUpperA makes of lower
    std::string lowerOfUpper;  // what CharLowerA makes of upper
};

// The page decides what can change: 0xFF becomes 0x9F in 1252, but stays as it is in 28591, which
// has no capital for it.
const CaseMapping kAnsiCases[] = {
    {"1252", "abc\xE0\xE9\xFE", "ABC\xC0\xC9\xDE", "ABC\xC0\xC9\xDE", "abc\xE0\xE9\xFE"},
    // ÿ š œ ž have their capitals in the 0x80 row
    {"1252", "\xFF\x9A\x9C\x9E", "\x9F\x8A\x8C\x8E", "\x9F\x8A\x8C\x8E", "\xFF\x9A\x9C\x9E"},
    // ß and µ have no single capital in the page; × ÷ are no letters
    {"1252", "\xDF\xB5\xD7\xF7", "\xDF\xB5\xD7\xF7", "\xDF\xB5\xD7\xF7", "\xDF\xB5\xD7\xF7"},
    {"28591", "\xE0\xFF", "\xC0\xFF", "\xC0\xFF", "\xE0\xFF"},
    // 932: a trail byte 'a' (in ヂ) stays; full-width ａ becomes Ａ
    {"932", "a\x83\x61z\x82\x81", "A\x83\x61Z\x82\x60", "A\x83\x61Z\x82\x60", "a\x83\x61z\x82\x81"},
};

TEST(Case, AnsiFollowsTheAnsiPage) {
    for (const auto& c : kAnsiCases) {
        SCOPED_TRACE(testing::Message() << c.page << " " << c.lower);
        AnsiCodePage page(c.page);
        // The calls convert in place, so each direction works on a fresh copy of the table's text.
        std::string s = c.lower;
        EXPECT_EQ(CharUpperA(s.data()), s.data());
        EXPECT_EQ(s, c.upperOfLower);
        s = c.upper;
        // The length counts bytes, not characters: the 932 row has 6 bytes for 4 characters, and
        // the call reports all 6.
        EXPECT_EQ(CharLowerBuffA(s.data(), static_cast<DWORD>(s.size())), s.size());
        EXPECT_EQ(s, c.lowerOfUpper);
    }
}

TEST(Case, CharacterValuesAndWideText) {
    // A pointer whose upper bits are zero is taken as a single character value, and the mapped
    // character comes back in the same form; no memory is read.
    auto one = [](unsigned value) {
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(value));
    };
    // No page is set in this test, so these values rest on the default one; the pair 0x9F and 0xFF
    // used below exists in 1252.
    EXPECT_EQ(CharUpperA(one(0xE0)), one(0xC0));
    EXPECT_EQ(CharUpperA(one('q')), one('Q'));
    EXPECT_EQ(CharLowerA(one(0x9F)), one(0xFF));
    EXPECT_EQ(CharUpperW(reinterpret_cast<LPWSTR>(uintptr_t{0x3B1})),
              reinterpret_cast<LPWSTR>(uintptr_t{0x391}));  // α -> Α

    std::u16string w = u"abc\u00E0\u00FF\u03B1\u0430\u00DF\U0001F600";
    // Wide mapping is not bound to a page: U+00FF gets its capital U+0178, while ß and the
    // surrogate pair pass unchanged.
    CharUpperW(w.data());
    EXPECT_EQ(w, u"ABC\u00C0\u0178\u0391\u0410\u00DF\U0001F600");
    // The count stops the call after "abc", so the capital in fourth place must survive.
    CharLowerBuffW(w.data(), 3);
    EXPECT_EQ(w.substr(0, 4), u"abc\u00C0");

    EXPECT_TRUE(IsCharAlphaA('\xE9'));
    EXPECT_FALSE(IsCharAlphaA('1'));
    EXPECT_TRUE(IsCharAlphaNumericA('1'));
    EXPECT_TRUE(IsCharUpperA('\xC0'));
    EXPECT_TRUE(IsCharLowerA('\xFF'));
    // 0xD7 is the multiplication sign, which lies among the capitals but is no letter.
    EXPECT_FALSE(IsCharUpperA('\xD7'));
    EXPECT_TRUE(IsCharAlphaW(u'\u3042'));
    EXPECT_FALSE(IsCharAlphaW(u'-'));
}

TEST(Case, StepsOverDoubleByteCharacters) {
    AnsiCodePage japanese("932");
    // The second byte of 表 is 0x5C, the same as a backslash. The characters start at offsets 0, 1
    // and 3, and the terminator is at 4.
    const char text[] = "a\x95\x5C\\";  // a 表 backslash
    EXPECT_EQ(CharNextA(text), text + 1);
    EXPECT_EQ(CharNextA(text + 1), text + 3);
    // At the terminator the step forward stays put, so a loop cannot run past the end.
    EXPECT_EQ(CharNextA(text + 4), text + 4);
    EXPECT_EQ(CharPrevA(text, text + 4), text + 3);
    // Stepping back needs the start of the text: the byte before offset 3 looks like a backslash,
    // and only the lead byte at 1 shows that it is a trail byte.
    EXPECT_EQ(CharPrevA(text, text + 3), text + 1);
    EXPECT_EQ(CharPrevA(text, text), text);
    auto* u = reinterpret_cast<const unsigned char*>(text);
    // A plain byte search would stop at offset 2, inside 表; the real backslash is at 3.
    EXPECT_EQ(_mbschr(u, '\\'), u + 3);
    EXPECT_EQ(_mbsrchr(u, '\\'), u + 3);
    // A double-byte character is passed as one number with its lead byte high.
    EXPECT_EQ(_mbschr(u, 0x955C), u + 1);
    EXPECT_EQ(_mbsnextc(u + 1), 0x955Cu);
    EXPECT_EQ(_mbsinc(u + 1), u + 3);
    EXPECT_EQ(_mbsdec(u, u + 3), u + 1);
    // The trail byte 0x61 equals 'a' and must not be raised, or the character would become another
    // one.
    unsigned char mixed[] = "a\x83\x61";
    _mbsupr(mixed);
    EXPECT_STREQ(reinterpret_cast<char*>(mixed), "A\x83\x61");
    EXPECT_EQ(_mbsicmp(reinterpret_cast<const unsigned char*>("AB\x83\x61"),
                       reinterpret_cast<const unsigned char*>("ab\x83\x61")),
              0);

    const WCHAR wide[] = u"ab";
    EXPECT_EQ(CharNextW(wide), wide + 1);
    EXPECT_EQ(CharNextW(wide + 2), wide + 2);
    EXPECT_EQ(CharPrevW(wide, wide + 2), wide + 1);
}

TEST(Lstr, CopyConcatenateAndMeasure) {
    // The limit includes the terminator: 3 gives "he" and 1 gives an empty text. With 0 nothing is
    // written, not even a terminator, so the filler remains.
    struct {
        const char* src;
        int max;
        const char* expected;
    } cases[] = {
        {"hello", 10, "hello"}, {"hello", 6, "hello"}, {"hello", 3, "he"},
        {"hello", 1, ""},       {"hello", 0, "####"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max);
        char narrow[8] = "####";
        EXPECT_EQ(lstrcpynA(narrow, c.src, c.max), narrow);
        EXPECT_STREQ(narrow, c.expected);
        WCHAR wide[8] = u"####";
        std::u16string src(c.src, c.src + strlen(c.src));
        EXPECT_EQ(lstrcpynW(wide, src.c_str(), c.max), wide);
        EXPECT_EQ(std::u16string(wide),
                  std::u16string(c.expected, c.expected + strlen(c.expected)));
    }
    char buffer[16];
    EXPECT_EQ(lstrcatA(lstrcpyA(buffer, "ab"), "cd"), buffer);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(lstrlenA(buffer), 4);
    EXPECT_EQ(lstrlenA(nullptr), 0);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    WCHAR wide[16];
    lstrcatW(lstrcpyW(wide, u"ab"), u"\u00E9");
    EXPECT_EQ(lstrlenW(wide), 3);
    // A null target makes the copy fail with a null result instead of a fault.
    EXPECT_EQ(lstrcpyA(nullptr, "x"), nullptr);
}

TEST(Lstr, CompareLikeAWordSort) {
    // Letters are compared first and case only breaks ties, lower case before upper: "a" precedes
    // "B" although its byte value is higher. Results must be exactly -1, 0 or 1, not just of the
    // right sign.
    struct {
        const char* a;
        const char* b;
        int cmp;
        int cmpi;
    } cases[] = {
        {"abc", "abc", 0, 0}, {"abc", "abd", -1, -1},  {"a", "B", -1, -1},
        {"a", "A", -1, 0},    {"A", "a", 1, 0},        {"ab", "a", 1, 1},
        {"", "", 0, 0},       {"\xE9", "\xC9", -1, 0}, {"Zeta", "alpha", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(lstrcmpA(c.a, c.b), c.cmp);
        EXPECT_EQ(lstrcmpiA(c.a, c.b), c.cmpi);
        // Widening through 1252 turns 0xE9 and 0xC9 into é and É, so one row serves both widths.
        std::u16string a = plat::MultiByteToWide(c.a, 1252), b = plat::MultiByteToWide(c.b, 1252);
        EXPECT_EQ(lstrcmpW(a.c_str(), b.c_str()), c.cmp);
        EXPECT_EQ(lstrcmpiW(a.c_str(), b.c_str()), c.cmpi);
    }
    EXPECT_EQ(lstrcmpA(nullptr, ""), 0);
}

TEST(WideHelpers, SearchCopyAndCompare) {
    const WCHAR* text = u"path\\to\\file.txt";
    EXPECT_EQ(wcslen(text), 16u);
    EXPECT_EQ(wcschr(text, u'\\'), text + 4);
    EXPECT_EQ(wcsrchr(text, u'\\'), text + 7);
    EXPECT_EQ(wcschr(text, u'\0'), text + 16);
    EXPECT_EQ(wcschr(text, u'#'), nullptr);
    EXPECT_EQ(wcsstr(text, u"file"), text + 8);
    EXPECT_EQ(wcsstr(text, u""), text);
    // The earliest character of the set wins: the backslash at 4 comes before the dot at 12.
    EXPECT_EQ(wcspbrk(text, u".\\"), text + 4);
    EXPECT_EQ(wcsspn(text, u"hapt"), 4u);
    EXPECT_EQ(wcscspn(text, u"."), 12u);
    WCHAR buffer[16];
    WCHAR* found = wcschr(wcscpy(buffer, u"ab"), u'b');  // mutable text gives a mutable result
    *found = u'c';
    EXPECT_EQ(std::u16string(buffer), u"ac");
    // The limit counts only the characters appended; the terminator is added beyond it.
    wcsncat(buffer, u"defg", 2);
    EXPECT_EQ(std::u16string(buffer), u"acde");
    WCHAR padded[6] = u"#####";
    // A short source is padded with zeros up to the count, so elements 2 and 3 are zero and
    // element 4 keeps its filler.
    wcsncpy(padded, u"ab", 4);
    EXPECT_EQ(padded[1], u'b');
    EXPECT_EQ(padded[3], 0);
    EXPECT_EQ(padded[4], u'#');
    EXPECT_LT(wcscmp(u"abc", u"abd"), 0);
    EXPECT_EQ(wcsncmp(u"abc", u"abd", 2), 0);
    // The run-time's "C" locale folds A-Z only.
    EXPECT_EQ(_wcsicmp(u"ABC", u"abc"), 0);
    EXPECT_NE(_wcsicmp(u"\u00C9", u"\u00E9"), 0);
    EXPECT_LT(_wcsnicmp(u"ABC", u"abd", 3), 0);
    WCHAR mixed[] = u"aB\u00E9";
    EXPECT_EQ(std::u16string(_wcsupr(mixed)), u"AB\u00E9");
    EXPECT_EQ(std::u16string(_wcslwr(mixed)), u"ab\u00E9");
    EXPECT_EQ(towupper(u'q'), u'Q');
    WCHAR* copy = _wcsdup(u"dup");
    EXPECT_EQ(std::u16string(copy), u"dup");
    // The duplicate is allocated for the caller, who must free it.
    free(copy);
    EXPECT_TRUE(iswspace(u'\u3000'));
    EXPECT_TRUE(iswalpha(u'\u00E9'));
    EXPECT_TRUE(iswxdigit(u'F'));
    EXPECT_FALSE(iswdigit(u'x'));
}

TEST(WideHelpers, NumbersWorkInThirtyTwoBits) {
    // The used field counts everything consumed, leading blanks included: "  42xyz" uses 4. Base 0
    // reads the prefix, so "0777" is octal, 7*64 + 7*8 + 7 = 511. Values outside 32 bits are
    // clamped and set ERANGE, even where long is wider. Without digits nothing is consumed.
    struct {
        const char16_t* text;
        int base;
        long value;
        size_t used;
        bool range;
    } cases[] = {
        {u"  42xyz", 10, 42, 4, false},
        {u"-0x10", 0, -16, 5, false},
        {u"0777", 0, 511, 4, false},
        {u"2147483647", 10, 2147483647, 10, false},
        {u"2147483648", 10, 2147483647, 10, true},
        {u"-2147483649", 10, -2147483647 - 1, 11, true},
        {u"\u3000 7", 10, 7, 3, false},
        {u"zz", 36, 1295, 2, false},
        {u"x", 10, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        WCHAR* end = nullptr;
        // Success leaves errno alone, so an earlier row's ERANGE would otherwise carry over.
        errno = 0;
        EXPECT_EQ(wcstol(c.text, &end, c.base), c.value);
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.used);
        EXPECT_EQ(errno == ERANGE, c.range);
    }
    // Two ways to the same number: -1 wraps around to 4294967295, while 4294967296 is too large
    // and is clamped to it.
    EXPECT_EQ(wcstoul(u"-1", nullptr, 10), 4294967295ul);
    EXPECT_EQ(wcstoul(u"4294967296", nullptr, 10), 4294967295ul);
    WCHAR* end = nullptr;
    EXPECT_DOUBLE_EQ(wcstod(u"1.5e3x", &end), 1500.0);
    EXPECT_EQ(*end, u'x');
    EXPECT_EQ(_wtoi(u" -12"), -12);
    EXPECT_EQ(_wtol(u"99999999999"), 2147483647);
}

TEST(NarrowHelpers, CaseAndNumberText) {
    EXPECT_EQ(_stricmp("Hello", "hELLO"), 0);
    // Folding both sides puts "a" before "B"; by raw bytes, 0x61 would come after 0x42.
    EXPECT_LT(_stricmp("a", "B"), 0);
    EXPECT_EQ(_strnicmp("abcX", "ABCY", 3), 0);
    char text[] = "aB\xE9";
    EXPECT_STREQ(_strupr(text), "AB\xE9");
    EXPECT_STREQ(_strlwr(text), "ab\xE9");
    char* copy = _strdup("x");
    EXPECT_STREQ(copy, "x");
    free(copy);

    // Only radix 10 writes a minus sign; otherwise the 32-bit pattern is shown, so -1 in radix 16
    // is "ffffffff". Radix 1 is invalid and gives an empty text.
    struct {
        long value;
        int radix;
        const char* text;
    } cases[] = {
        {-42, 10, "-42"}, {-1, 16, "ffffffff"}, {255, 2, "11111111"},
        {0, 8, "0"},      {35, 36, "z"},        {5, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The longest result, 32 binary digits and a terminator, fits in 40.
        char narrow[40];
        EXPECT_STREQ(_itoa(static_cast<int>(c.value), narrow, c.radix), c.text);
        EXPECT_STREQ(_ltoa(c.value, narrow, c.radix), c.text);
        WCHAR wide[40];
        std::string expected = c.text;
        EXPECT_EQ(std::u16string(_itow(static_cast<int>(c.value), wide, c.radix)),
                  std::u16string(expected.begin(), expected.end()));
    }
    char narrow[40];
    EXPECT_STREQ(_ultoa(4294967295ul, narrow, 10), "4294967295");
    WCHAR wide[40];
    EXPECT_EQ(std::u16string(_ultow(255, wide, 16)), u"ff");
    EXPECT_EQ(std::u16string(_ltow(-7, wide, 10)), u"-7");
}

}  // namespace
