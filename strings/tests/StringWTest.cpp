// CStringW: UTF-16 text, counted in units.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "StrovelTest.h"

using namespace Strovel;
using namespace strovel_test;

namespace {

// Turns a search result into an index, so that one number covers a hit and a miss: the distance in
// units from the start of s, or -1 for null. The pointer must point into s itself; one at the w of
// "hello world" gives 6.
long long At(const CStringW& s, const WCHAR* p) {
    return p ? p - static_cast<const WCHAR*>(s) : -1;
}

}  // namespace

// Each case builds a string from its start text, runs one edit on it and compares both the text
// and the length. An edit that does nothing, as for the surrogate pair, leaves the constructor
// alone to be checked.
TEST(CStringW, ConstructAssignAppendAndAdd) {
    const CStringW abc(u"abc");
    struct Case {
        const char* name;
        const char16_t* start;
        std::function<void(CStringW&)> edit;
        std::u16string expected;
    } cases[] = {
        {"default", u"x", [](CStringW& s) { s = CStringW(); }, u""},
        {"copy", u"", [&](CStringW& s) { s = CStringW(abc); }, u"abc"},
        {"from the ANSI code page", u"", [](CStringW& s) { s = CStringW("h\xe9\x80"); },
         u"h\u00e9\u20ac"},
        {"surrogate pair", u"\U0001F600", [](CStringW&) {}, u"\U0001F600"},
        {"assign string", u"old text", [&](CStringW& s) { s = abc; }, u"abc"},
        {"assign text", u"old text", [](CStringW& s) { s = u"xy"; }, u"xy"},
        {"assign self", u"abc", [](CStringW& s) { s = static_cast<const CStringW&>(s); }, u"abc"},
        {"assign own tail", u"abcdef", [](CStringW& s) { s = s.Find(u'd'); }, u"def"},
        {"append string", u"x", [&](CStringW& s) { s += abc; }, u"xabc"},
        {"append text", u"x", [](CStringW& s) { s += u"yz"; }, u"xyz"},
        {"append self", u"ab", [](CStringW& s) { s += s; }, u"abab"},
        {"append unit", u"x", [](CStringW& s) { s += u'\u00e9'; }, u"x\u00e9"},
        {"append unit after a shortened text", u"abcdef",
         [](CStringW& s) {
             // Shortening "abcdef" to "ab" moves the end to index 2, and the next append has to
             // land there rather than behind the six units of the old text.
             s.Copy(u"ab", 2);
             s += u'c';
         },
         u"abc"},
        {"append unit 0", u"x",
         [](CStringW& s) {
             // Appending unit 0 must not lengthen the text: the y that follows has to stand right
             // behind the x, and the length ends at 2, not 3.
             s += WCHAR(0);
             s += u'y';
         },
         u"xy"},
        {"plus string", u"x", [&](CStringW& s) { s = s + abc; }, u"xabc"},
        {"plus text", u"x", [](CStringW& s) { s = s + u"yz"; }, u"xyz"},
        {"plus unit", u"x", [](CStringW& s) { s = s + u'y'; }, u"xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStringW s(c.start);
        c.edit(s);
        EXPECT_EQ(Wide(s), c.expected);
        // The length counts units, so the single character U+1F600 counts as 2.
        EXPECT_EQ(s.StrLen(), c.expected.size());
    }
}

TEST(CStringW, FormatFollowsTheWindowsRulesAndGrowsByDoubling) {
    CStringW s(u"old");
    // In a wide format %s takes wide text and %hs takes narrow text, so one call covers both kinds
    // of argument.
    s.Format(u"%d-%s-%hs-%c", -7, u"wide", "narrow", u'q');
    EXPECT_EQ(Wide(s), u"-7-wide-narrow-q");

    // 63 units fit the first block; 300 fit once the request has doubled to 1280 bytes.
    std::u16string longText(300, u'L');
    CStringW big;
    big.Format(u"%s", longText.c_str());
    EXPECT_EQ(Wide(big), longText);
    EXPECT_EQ(big.GetCapacity(), 1280u);

    // Six fields of 200,000,000 units make 1,200,000,000 units, or 2,400,000,000 bytes, which is
    // more than a signed 32-bit count can hold.
    const WCHAR* six =
        u"%200000000d%200000000d%200000000d"
        u"%200000000d%200000000d%200000000d";
    CStringW kept(u"kept");
    // The failure has to come as code 1 and leave the earlier text in place, which the next check
    // confirms.
    EXPECT_EQ(ThrownCode([&] { kept.Format(six, 1, 2, 3, 4, 5, 6); }), 1u);
    EXPECT_EQ(Wide(kept), u"kept");

    CStringW self(u"abc");
    // Both arguments point into the string being formatted, so its old text has to stay readable
    // until the result is complete.
    self.Format(u"%s/%s", static_cast<const WCHAR*>(self), static_cast<const WCHAR*>(self));
    EXPECT_EQ(Wide(self), u"abc/abc");
}

TEST(CStringW, LowerAndUpper) {
    // U+00C0 and U+0416 show that case changes reach beyond ASCII, while the blank, the digit and
    // the mark stay as they are.
    CStringW s(u"Hello \u00c0\u0416 1!");
    s.Lower();
    EXPECT_EQ(Wide(s), u"hello \u00e0\u0436 1!");
    s.Upper();
    EXPECT_EQ(Wide(s), u"HELLO \u00c0\u0416 1!");
}

TEST(CStringW, GetAtSetAtAndCopy) {
    CStringW s(u"ab\u00e9");
    EXPECT_EQ(s.GetAt(2), u'\u00e9');
    EXPECT_EQ(s[0], u'a');
    s.SetAt(1, u'X');
    EXPECT_EQ(Wide(s), u"aX\u00e9");
    // In a string of three units, index 3 is the first one past the end and -1 lies before the
    // start.
    for (int bad : {3, -1}) {
        EXPECT_EQ(ThrownCode([&] { s.GetAt(bad); }), 2u) << bad;
        EXPECT_EQ(ThrownCode([&] { s.SetAt(bad, u'x'); }), 2u) << bad;
    }

    struct Case {
        DWORD n;
        const char16_t* expected;  // null: invalid argument
    } cases[] = {{3, u"abc"}, {6, u"abcdef"}, {0xFFFFFFFFu, u"abcdef"}, {0, u""}, {7, nullptr}};
    // The count may be at most the six units of the source, so 7 is refused, while 0xFFFFFFFF
    // stands for the whole text. A refused copy must leave the old text untouched, which is why t
    // starts with a text of its own.
    for (const Case& c : cases) {
        CStringW t(u"a longer text than any");
        DWORD code = ThrownCode([&] { t.Copy(u"abcdef", c.n); });
        EXPECT_EQ(code, c.expected ? 0u : 2u) << c.n;
        EXPECT_EQ(Wide(t), c.expected ? c.expected : u"a longer text than any") << c.n;
    }
    EXPECT_EQ(ThrownCode([&] { s.Copy(nullptr, 1); }), 2u);
}

TEST(CStringW, StrToUL) {
    struct Case {
        const char16_t* text;
        int base;
        ULONG value;
    } cases[] = {
        {u" 42", 10, 42}, {u"-1", 10, 0xFFFFFFFFu},          {u"0x10", 0, 16},
        {u"777", 8, 511}, {u"99999999999", 10, 0xFFFFFFFFu}, {u"q", 10, 0},
    };
    // Base 0 takes the base from the prefix, so "0x10" gives 16. "777" in base 8 is 7*64 + 7*8 + 7
    // = 511, "-1" wraps to the highest value, a number too large stops there as well, and text
    // without digits gives 0.
    for (const Case& c : cases) {
        EXPECT_EQ(CStringW(c.text).StrToUL(c.base), c.value) << c.base;
    }
}

TEST(CStringW, SixComparisonsInThreeFormsAndStrnCmp) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        // The sign of a compared with b by unit value. U+1F600 begins with the surrogate 0xD83D
        // and so comes before U+FFFF, although its code point is higher.
        int order;
    } cases[] = {
        {u"abc", u"abc", 0}, {u"abc", u"abd", -1}, {u"ab", u"abc", -1},
        {u"", u"", 0},       {u"\u00e9", u"z", 1}, {u"\U0001F600", u"\uffff", -1},
    };
    for (const Case& c : cases) {
        const CStringW a(c.a), b(c.b);
        // The order is ==, !=, >, >=, <, <= here and in the three arrays below, because the loop
        // compares them by position.
        BOOL expected[6] = {c.order == 0, c.order != 0, c.order > 0,
                            c.order >= 0, c.order < 0,  c.order <= 0};
        BOOL strings[6] = {a == b, a != b, a > b, a >= b, a < b, a <= b};
        BOOL stringText[6] = {a == c.b, a != c.b, a > c.b, a >= c.b, a < c.b, a <= c.b};
        BOOL textString[6] = {c.a == b, c.a != b, c.a > b, c.a >= b, c.a < b, c.a <= b};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(strings[i], expected[i]) << i;
            EXPECT_EQ(stringText[i], expected[i]) << i;
            EXPECT_EQ(textString[i], expected[i]) << i;
        }
    }
    const WCHAR* none = nullptr;
    EXPECT_EQ(ThrownCode([&] { (void)(CStringW(u"a") != none); }), 2u);

    struct Prefix {
        const char16_t* own;
        const char16_t* text;
        DWORD n;
        DWORD result;  // 2: invalid argument
    } prefixes[] = {
        {u"abcdef", u"abcxyz", 3, 1}, {u"abc", u"abd", 3, 0},  {u"abc", u"ab", 3, 0},
        {u"abc", u"x", 0, 1},         {u"abc", u"abcd", 4, 2}, {u"abc", nullptr, 1, 2},
    };
    for (const Prefix& c : prefixes) {
        DWORD result = 99;
        DWORD code = ThrownCode([&] { result = CStringW(c.own).StrnCmp(c.text, c.n); });
        // A thrown code takes precedence over the returned value, so one column holds both: 0 or 1
        // is an answer and 2 an exception. Asking for 4 units of "abc" throws, while a text
        // shorter than n merely compares unequal.
        EXPECT_EQ(code ? code : result, c.result) << c.n;
    }
}

TEST(CStringW, FindReverseFindAndFindOneOf) {
    const CStringW s(u"hello world");
    struct Case {
        int index;
        WCHAR ch;
        const char16_t* text;
        long long chAt, textAt;
    } cases[] = {
        {0, u'o', u"o", 4, 4},     {5, u'o', u"or", 7, 7},   {8, u'o', u"o", -1, -1},
        {0, u'z', u"xyz", -1, -1}, {0, u'h', u"", 0, 0},     {11, u'h', u"", -1, 11},
        {12, u'h', u"", -1, -1},   {-1, u'h', u"h", -1, -1}, {3, u'l', u"lo w", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Index 11 equals the length: an empty text is still found there, but no unit is. Index 12
        // and -1 find neither.
        EXPECT_EQ(At(s, s.Find(c.index, c.ch)), c.chAt);
        EXPECT_EQ(At(s, s.Find(c.index, c.text)), c.textAt);
    }
    EXPECT_EQ(At(s, s.Find(u'w')), 6);
    EXPECT_EQ(At(s, s.Find(u"world")), 6);
    EXPECT_EQ(At(s, s.ReverseFind(u'l')), 9);
    EXPECT_EQ(At(s, s.ReverseFind(u'z')), -1);

    struct OneOf {
        int index;
        const char16_t* set;
        // The number of units from index up to the first one in the set, or up to the end when
        // none matches. From 7 in "hello world" the d is 3 units on, and "xyz" gives the remaining
        // 11 - 7 = 4.
        int count;
    } oneOf[] = {
        {0, u"wd", 6},  {0, u"h", 0},  {0, u"xyz", 11}, {7, u"d", 3},
        {7, u"xyz", 4}, {11, u"x", 0}, {12, u"x", 0},   {-1, u"x", 0},
    };
    for (const OneOf& c : oneOf) {
        EXPECT_EQ(s.FindOneOf(c.index, c.set), c.count) << c.index;
    }
    EXPECT_EQ(s.FindOneOf(u"o"), 4);

    EXPECT_EQ(ThrownCode([&] { s.Find(0, static_cast<const WCHAR*>(nullptr)); }), 2u);
    EXPECT_EQ(ThrownCode([&] { s.FindOneOf(nullptr); }), 2u);
}

TEST(CStringW, TrimLeftAndTrimRight) {
    struct Case {
        const char16_t* text;
        const char16_t* set;
        const char16_t* left;
        const char16_t* right;
    } cases[] = {
        {u"  ab  ", u" ", u"ab  ", u"  ab"},
        {u"\u00e9\u00e9a\u00e9", u"\u00e9", u"a\u00e9", u"\u00e9\u00e9a"},
        {u"xx", u"x", u"", u""},
        {u"ab", u"x", u"ab", u"ab"},
    };
    for (const Case& c : cases) {
        CStringW left(c.text), right(c.text);
        left.TrimLeft(c.set);
        right.TrimRight(c.set);
        EXPECT_EQ(Wide(left), c.left);
        EXPECT_EQ(Wide(right), c.right);
    }
    CStringW s(u"ab");
    // A null set and an empty one are both refused, rather than taken as nothing to trim.
    for (const WCHAR* bad : {static_cast<const WCHAR*>(nullptr), u""}) {
        EXPECT_EQ(ThrownCode([&] { s.TrimLeft(bad); }), 2u);
        EXPECT_EQ(ThrownCode([&] { s.TrimRight(bad); }), 2u);
    }
}
