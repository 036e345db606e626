// CStringA in the default ANSI code page (1252), and double-byte text in 932.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "StrovelTest.h"

using namespace Strovel;
using namespace strovel_test;

namespace {

// An edit applied to a string that starts as `start`.
struct Edit {
    const char* name;
    const char* start;
    std::function<void(CStringA&)> edit;
    std::string expected;
    int chars = -1;  // StrLen when it is not the byte count (double-byte text)
};

// Each case builds its own string, so no edit sees what an earlier one left behind. The bytes and
// StrLen are checked separately because StrLen counts characters: in page 932 "x\x82\xa0" is three
// bytes but two characters, so that case sets `chars` to 2.
void ExpectEdits(const std::vector<Edit>& cases) {
    for (const Edit& c : cases) {
        SCOPED_TRACE(c.name);
        CStringA s(c.start);
        c.edit(s);
        EXPECT_EQ(std::string(s), c.expected);
        // A negative `chars` falls back to the byte count. The cast keeps the comparison unsigned
        // on both sides.
        EXPECT_EQ(s.StrLen(), c.chars < 0 ? c.expected.size() : static_cast<size_t>(c.chars));
    }
}

// Offset of p in s, or -1 for null.
long long At(const CStringA& s, const char* p) { return p ? p - static_cast<const char*>(s) : -1; }

}  // namespace

TEST(CStringA, ConstructAssignAppendAndAdd) {
    // The lambdas below capture this by reference, which holds because ExpectEdits runs them all
    // before it returns.
    const CStringA abc("abc");
    // 200 characters and their terminator fit one 256-byte block, but 400 do not. Appending the
    // string's own tail therefore has to grow the buffer while the source pointer still points
    // into the old one.
    const std::string a200(200, 'a');
    // Character codes arrive as int, so '\xe9', negative where char is signed, and 0xE9 must
    // append the same byte. Code 0 appends nothing, and 0x8140, which is no character in page
    // 1252, appends a space. "assign own tail" reads from the buffer it overwrites: "abcdef" from
    // 'd' on becomes "def".
    ExpectEdits({
        {"default", "", [](CStringA& s) { s = CStringA(); }, ""},
        {"copy", "", [&](CStringA& s) { s = CStringA(abc); }, "abc"},
        {"from wide", "", [](CStringA& s) { s = CStringA(u"h\u00e9!"); }, "h\xe9!"},
        {"assign string", "old text", [&](CStringA& s) { s = abc; }, "abc"},
        {"assign text", "old text", [](CStringA& s) { s = "xy"; }, "xy"},
        {"assign self", "abc", [](CStringA& s) { s = static_cast<const CStringA&>(s); }, "abc"},
        {"assign own tail", "abcdef", [](CStringA& s) { s = s.Find('d'); }, "def"},
        {"append string", "x", [&](CStringA& s) { s += abc; }, "xabc"},
        {"append text", "x", [](CStringA& s) { s += "yz"; }, "xyz"},
        {"append self", "ab", [](CStringA& s) { s += s; }, "abab"},
        {"append own tail past the block", a200.c_str(), [](CStringA& s) { s += s.Find('a'); },
         a200 + a200},
        {"append char", "x", [](CStringA& s) { s += 'y'; }, "xy"},
        {"append sign-extended char", "x", [](CStringA& s) { s += '\xe9'; }, "x\xe9"},
        {"append byte code", "x", [](CStringA& s) { s += 0xE9; }, "x\xe9"},
        {"append code 0", "x", [](CStringA& s) { s += 0; }, "x"},
        {"append code of no character", "x", [](CStringA& s) { s += 0x8140; }, "x "},
        {"plus string", "x", [&](CStringA& s) { s = s + abc; }, "xabc"},
        {"plus text", "x", [](CStringA& s) { s = s + "yz"; }, "xyz"},
        {"plus char", "x", [](CStringA& s) { s = s + 'y'; }, "xy"},
    });
}

TEST(CStringA, FormatFollowsTheWindowsRulesAndGrowsByDoubling) {
    CStringA s("old");
    // The width in %5.2f counts the whole field, so 3.14159 is rounded to "3.14" and padded on the
    // left to five characters.
    s.Format("%d-%s-%c-%5.2f-%x", 42, "txt", 'q', 3.14159, 255u);
    EXPECT_STREQ(s, "42-txt-q- 3.14-ff");
    // In a narrow format the Windows rules read both %ls and %S as UTF-16 text, so both arguments
    // are wide.
    s.Format("%ls|%S", u"wide", u"too");
    EXPECT_STREQ(s, "wide|too");
    s.Format("");
    EXPECT_STREQ(s, "");

    // The first attempt allows a quarter of the first block (63 characters); each
    // retry doubles the request, so 300 characters fit once 1280 bytes are asked.
    std::string longText(300, 'L');
    CStringA big;
    big.Format("%s", longText.c_str());
    EXPECT_EQ(std::string(big), longText);
    // The 301 bytes of the result would fit in 512. The larger capacity shows that the size comes
    // from the retries and is not trimmed to the text afterwards.
    EXPECT_EQ(big.GetCapacity(), 1280u);

    CStringA fits;
    // 63 characters are the most the first attempt takes, so there is no retry and the string
    // stays at one block.
    fits.Format("%s", std::string(63, 'x').c_str());
    EXPECT_EQ(fits.GetCapacity(), 256u);

    // An output that no 32-bit capacity can hold fails at once.
    const char* six =
        "%200000000d%200000000d%200000000d"
        "%200000000d%200000000d%200000000d";
    // The six widths add up to 1,200,000,000 characters. The call must end in code 1, the memory
    // failure, with the old text still in place.
    CStringA kept("kept");
    EXPECT_EQ(ThrownCode([&] { kept.Format(six, 1, 2, 3, 4, 5, 6); }), 1u);
    EXPECT_STREQ(kept, "kept");

    CStringA self("abc");
    // Both arguments point into the buffer that receives the result, so the output has to be
    // complete before the old text is overwritten.
    self.Format("%s/%s", static_cast<const char*>(self), static_cast<const char*>(self));
    EXPECT_STREQ(self, "abc/abc");
}

TEST(CStringA, LowerAndUpper) {
    // 0xD6 and 0xF6 are the two cases of one accented letter in page 1252, so the conversion has
    // to follow the code page and not just A to Z. The digit, the spaces and the '!' stay as they
    // are.
    CStringA s("Hello W\xd6rld 1!");
    s.Lower();
    EXPECT_STREQ(s, "hello w\xf6rld 1!");
    s.Upper();
    EXPECT_STREQ(s, "HELLO W\xd6RLD 1!");
}

TEST(CStringA, GetAtAndSetAt) {
    const CStringA s("abc");
    EXPECT_EQ(s.GetAt(0), 'a');
    EXPECT_EQ(s[2], 'c');
    // The code comes back unsigned: 0xE9 is 233, not the negative number a signed char would give.
    EXPECT_EQ(CStringA("\xe9").GetAt(0), 0xE9);

    // Setting code 0 takes the character out and closes the gap: "abc" with 0 at index 1 becomes
    // "ac", not "a". The expected text "a\xe9" "c" is written in two pieces because a hex escape
    // would otherwise swallow the 'c' as another digit.
    struct Case {
        int index;
        int code;
        const char* expected;
    } cases[] = {
        {0, 'X', "Xbc"},
        {1, 'X', "aXc"},
        {2, 'X', "abX"},
        {1, '\xe9',
         "a\xe9"
         "c"},
        {1, 0, "ac"},
    };
    for (const Case& c : cases) {
        CStringA t("abc");
        t.SetAt(c.index, c.code);
        EXPECT_STREQ(t, c.expected) << c.index << " " << c.code;
    }

    CStringA t("abc");
    // Index 3 is where the terminator stands. It is refused just like the indices beyond it and
    // the negative one, so valid indices run from 0 to StrLen() - 1.
    for (int bad : {3, 4, -1}) {
        EXPECT_EQ(ThrownCode([&] { s.GetAt(bad); }), 2u) << bad;
        EXPECT_EQ(ThrownCode([&] { t.SetAt(bad, 'x'); }), 2u) << bad;
    }
    // An empty string has no valid index at all, not even 0.
    EXPECT_EQ(ThrownCode([] { CStringA().GetAt(0); }), 2u);
    EXPECT_STREQ(t, "abc");
}

TEST(CStringA, Copy) {
    // The count may not exceed the text: 7 of the six characters in "abcdef" is refused, not cut
    // down. 0xFFFFFFFF is the exception and means the whole text, though a null text is refused
    // even then.
    struct Case {
        const char* text;
        DWORD n;
        const char* expected;  // null: invalid argument
    } cases[] = {
        {"abcdef", 3, "abc"},  {"abcdef", 6, "abcdef"},         {"abcdef", 0xFFFFFFFFu, "abcdef"},
        {"abcdef", 0, ""},     {"abcdef", 7, nullptr},          {"", 1, nullptr},
        {nullptr, 1, nullptr}, {nullptr, 0xFFFFFFFFu, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // No successful case produces this text, so finding it afterwards proves that a refused
        // Copy changed nothing.
        CStringA s("a longer text than any");
        DWORD code = ThrownCode([&] { s.Copy(c.text, c.n); });
        if (c.expected) {
            EXPECT_EQ(code, 0u);
            EXPECT_STREQ(s, c.expected);
        } else {
            EXPECT_EQ(code, 2u);
            EXPECT_STREQ(s, "a longer text than any");
        }
    }
    CStringA s("abcdef");
    // The source lies inside the destination: two characters from offset 2 move to the front of
    // the same buffer.
    s.Copy(s.Find('c'), 2);
    EXPECT_STREQ(s, "cd");
}

TEST(CStringA, StrToUL) {
    // The rules are those of the C library's strtoul with a 32-bit result. Blanks and a sign are
    // skipped and reading stops at the first non-digit, so "  \t+7x" gives 7. A minus wraps, so
    // "-2" gives 0xFFFFFFFE. Base 0 goes by the prefix: "017" is octal, 8 + 7 = 15. In base 36
    // "zz" is 35 * 36 + 35 = 1295. Bases 1 and 37 lie outside 2 to 36 and give 0.
    struct Case {
        const char* text;
        int base;
        ULONG value;
    } cases[] = {
        {"123", 10, 123},
        {"  \t+7x", 10, 7},
        {"-1", 10, 0xFFFFFFFFu},
        {"-2", 10, 0xFFFFFFFEu},
        {"4294967295", 10, 0xFFFFFFFFu},
        {"4294967296", 10, 0xFFFFFFFFu},  // out of range: the largest value
        {"-4294967296", 10, 0xFFFFFFFFu},
        {"ff", 16, 255},
        {"0x1F", 16, 31},
        {"0x1F", 0, 31},
        {"017", 0, 15},
        {"19", 0, 19},
        {"zz", 36, 1295},
        {"101", 2, 5},
        {"12", 1, 0},
        {"12", 37, 0},
        {"", 10, 0},
        {"abc", 10, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CStringA(c.text).StrToUL(c.base), c.value) << c.text << " base " << c.base;
    }
}

TEST(CStringA, SixComparisonsInThreeForms) {
    // The order is by unsigned character code, not by dictionary: 0xE9 sorts after 'z' (0x7A), and
    // 'Z' (0x5A) before 'a' (0x61). A text that is a prefix of the other sorts first.
    struct Case {
        const char* a;
        const char* b;
        int order;  // sign of a compared with b
    } cases[] = {
        {"abc", "abc", 0}, {"abc", "abd", -1}, {"abd", "abc", 1}, {"ab", "abc", -1},
        {"", "", 0},       {"", "a", -1},      {"\xe9", "z", 1},  {"Z", "a", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const CStringA a(c.a), b(c.b);
        // The slots stand for ==, !=, >, >=, <, <= in that order, and the three arrays below must
        // keep it, since the loop compares them by index.
        BOOL expected[6] = {c.order == 0, c.order != 0, c.order > 0,
                            c.order >= 0, c.order < 0,  c.order <= 0};
        BOOL strings[6] = {a == b, a != b, a > b, a >= b, a < b, a <= b};
        // One operand has to stay a CStringA: with c.a and c.b on both sides the built-in
        // operators would compare pointers.
        BOOL stringText[6] = {a == c.b, a != c.b, a > c.b, a >= c.b, a < c.b, a <= c.b};
        BOOL textString[6] = {c.a == b, c.a != b, c.a > b, c.a >= b, c.a < b, c.a <= b};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(strings[i], expected[i]) << i;
            EXPECT_EQ(stringText[i], expected[i]) << i;
            EXPECT_EQ(textString[i], expected[i]) << i;
        }
    }
    const CStringA a("a");
    const char* none = nullptr;
    EXPECT_EQ(ThrownCode([&] { (void)(a == none); }), 2u);
    EXPECT_EQ(ThrownCode([&] { (void)(none < a); }), 2u);
}

TEST(CStringA, StrnCmpAndCompareNoCaseAnswerOneForEqual) {
    // Equal prefixes answer 1, the reverse of the C function's 0. The count may not exceed the
    // string's own length, so 4 on "abc" is refused, while a shorter argument such as "ab" with 3
    // merely compares as different. A count of 0 is always equal.
    struct Case {
        const char* own;
        const char* text;
        DWORD n;
        DWORD result;  // 2: invalid argument
    } cases[] = {
        {"abcdef", "abcxyz", 3, 1}, {"abcdef", "abd", 3, 0}, {"abc", "abc", 3, 1},
        {"abc", "ab", 3, 0},        {"abc", "xyz", 0, 1},    {"abc", "abcd", 4, 2},
        {"abc", nullptr, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // 99 is neither an answer nor an error code, so a call that set nothing would show up.
        DWORD result = 99;
        DWORD code = ThrownCode([&] { result = CStringA(c.own).StrnCmp(c.text, c.n); });
        EXPECT_EQ(code ? code : result, c.result);
    }

    struct NoCase {
        const char* a;
        const char* b;
        BOOL equal;
    } noCase[] = {
        {"Hello", "hELLO", 1}, {"Hello", "Help", 0},          {"", "", 1},
        {"a", "", 0},          {"\xc9t\xe9", "\xe9T\xc9", 1},
    };
    for (const NoCase& c : noCase) {
        EXPECT_EQ(CStringA(c.a).CompareNoCase(CStringA(c.b)), c.equal) << c.a << " " << c.b;
    }
}

TEST(CStringA, FindReverseFindAndFindOneOf) {
    CStringA s("hello world");
    EXPECT_EQ(At(s, s.Find('o')), 4);
    EXPECT_EQ(At(s, s.ReverseFind('o')), 7);
    EXPECT_EQ(At(s, s.Find('z')), -1);
    EXPECT_EQ(At(s, s.ReverseFind('z')), -1);
    // Searching for code 0 finds the terminator, which gives a pointer to the end of the text.
    EXPECT_EQ(At(s, s.Find(0)), 11);
    EXPECT_EQ(At(s, s.Find("wor")), 6);
    EXPECT_EQ(At(s, s.Find("o")), 4);
    EXPECT_EQ(At(s, s.Find("worlds")), -1);
    EXPECT_EQ(At(s, s.Find("")), 0);
    // FindOneOf returns an index, not a pointer, and reports no match as the length, here 11. The
    // earliest place in the string wins: 'w' at 6 comes before 'd' at 10.
    EXPECT_EQ(s.FindOneOf("wd"), 6);
    EXPECT_EQ(s.FindOneOf("xyz"), 11);
    EXPECT_EQ(s.FindOneOf(""), 11);
    EXPECT_EQ(s.FindOneOf("h"), 0);
    CStringA accented("caf\xe9!");
    EXPECT_EQ(At(accented, accented.Find('\xe9')), 3);
    EXPECT_EQ(At(accented, accented.Find(0xE9)), 3);

    // Find on a non-const string points into the string's own buffer, so a write through the
    // result changes the text itself.
    char* writable = s.Find('w');
    *writable = 'W';
    EXPECT_STREQ(s, "hello World");

    EXPECT_EQ(ThrownCode([&] { s.Find(static_cast<const char*>(nullptr)); }), 2u);
    EXPECT_EQ(ThrownCode([&] { s.FindOneOf(nullptr); }), 2u);
}

TEST(CStringA, TrimLeftAndTrimRight) {
    // The second text is a set of characters, not a sequence: trimming "xy" from the left of
    // "xyabyx" stops at the first 'a', and from the right it removes "yx" as well.
    struct Case {
        const char* text;
        const char* set;
        const char* left;
        const char* right;
    } cases[] = {
        {"  ab  ", " ", "ab  ", "  ab"},
        {"xyabyx", "xy", "abyx", "xyab"},
        {"aaa", "a", "", ""},
        {"", "a", "", ""},
        {"ab", "x", "ab", "ab"},
        {"\xe9\xe9"
         "a\xe9",
         "\xe9", "a\xe9",
         "\xe9\xe9"
         "a"},
        {"\t\r\n text \r\n", " \t\r\n", "text \r\n", "\t\r\n text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CStringA left(c.text), right(c.text);
        left.TrimLeft(c.set);
        right.TrimRight(c.set);
        EXPECT_STREQ(left, c.left);
        EXPECT_STREQ(right, c.right);
    }
    CStringA s("ab");
    // An empty set is refused like a null one, and does not count as nothing to trim.
    for (const char* bad : {static_cast<const char*>(nullptr), ""}) {
        EXPECT_EQ(ThrownCode([&] { s.TrimLeft(bad); }), 2u);
        EXPECT_EQ(ThrownCode([&] { s.TrimRight(bad); }), 2u);
    }
}

namespace {

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

// Few and thousands of occurrences, replaced by longer, shorter and empty text.
TEST(CStringA, Replace) {
    // Matches are taken from left to right without overlap, and replaced text is not searched
    // again. "abababa" matches "aba" at 0, goes on at 3 and matches again at 4, giving "XbX".
    // "aaaa" with "aa" to "a" stops at "aa". Of 1001 'a's, 500 pairs become 1500 characters and
    // the odd one stays, 1501 in all.
    struct Case {
        std::string text;
        const char* oldText;
        const char* newText;
        int count;
        std::string result;
    } cases[] = {
        {"aaa", "a", "aa", 3, "aaaaaa"},
        {"hello world", "o", "0", 2, "hell0 w0rld"},
        {"abcabc", "abc", "", 2, ""},
        {"abc", "x", "y", 0, "abc"},
        {"aaaa", "aa", "a", 2, "aa"},
        {"aaa", "aa", "b", 1, "ba"},
        {"xyz", "xyz", "longer", 1, "longer"},
        {"", "a", "b", 0, ""},
        {std::string(200, 'a'), "a", "bb", 200, std::string(400, 'b')},
        {Repeat("ab-", 5000), "ab", "xyz", 5000, Repeat("xyz-", 5000)},
        {Repeat("ab-", 5000), "ab", "q", 5000, Repeat("q-", 5000)},
        {Repeat("ab-", 5000), "ab-", "", 5000, ""},
        {Repeat("ab-", 5000) + "a", "b-a", "+", 5000, "a" + Repeat("+", 5000)},
        {"aaaaa", "aa", "b", 2, "bba"},
        {"abababa", "aba", "X", 2, "XbX"},
        {Repeat("a", 1001), "aa", "aaa", 500, Repeat("a", 1501)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20) + " " + c.oldText + " -> " + c.newText);
        CStringA s(c.text.c_str());
        EXPECT_EQ(s.Replace(c.oldText, c.newText), c.count);
        EXPECT_EQ(std::string(s), c.result);
        EXPECT_EQ(s.StrLen(), c.result.size());
        // Growth takes exactly the blocks the result needs.
        EXPECT_EQ(s.GetCapacity(), std::max<DWORD>(CStringA(c.text.c_str()).GetCapacity(),
                                                   DWORD((c.result.size() / 256 + 1) * 256)));
    }

    CStringA own("abc");
    // The string is its own search text, so it matches once as a whole.
    EXPECT_EQ(own.Replace(own, "x"), 1);
    EXPECT_STREQ(own, "x");

    CStringA s("abc");
    EXPECT_EQ(ThrownCode([&] { s.Replace(nullptr, "x"); }), 2u);
    // An empty old text is refused, whereas an empty new text is valid and deletes the matches.
    EXPECT_EQ(ThrownCode([&] { s.Replace("", "x"); }), 2u);
    EXPECT_EQ(ThrownCode([&] { s.Replace("a", nullptr); }), 2u);
    EXPECT_STREQ(s, "abc");
}

// A new text that lies in the string's own buffer, which the replacement overwrites.
TEST(CStringA, ReplaceWithNewTextFromItsOwnBuffer) {
    CStringA longer("a-b");
    // The new text is the whole of "a-b", put between 'a' and 'b'. The '-' it brings along is not
    // replaced again.
    EXPECT_EQ(longer.Replace("-", longer), 1);
    EXPECT_STREQ(longer, "aa-bb");
    CStringA shorter("abcab");
    // The last 'b' is at the end, so the new text is just "b", and "ab", "c", "ab" becomes "b",
    // "c", "b".
    EXPECT_EQ(shorter.Replace("ab", shorter.ReverseFind('b')), 2);
    EXPECT_STREQ(shorter, "bcb");
    CStringA big(Repeat("ab", 200).c_str());
    // Each of the 200 'b's becomes the full 400-character text, so the result is 200 * 401 =
    // 80,200 characters. The buffer must grow far beyond its 512 bytes while the new text still
    // comes from the old content.
    EXPECT_EQ(big.Replace("b", big.Find("ab")), 200);
    EXPECT_EQ(std::string(big), Repeat("a" + Repeat("ab", 200), 200));
}

// Text in code page 932, where a lead byte and a trail byte make one character and
// a trail byte may look like an ASCII letter: 0x83 0x41 is one katakana letter.
TEST_F(DoubleByte, CharactersCountOnceAndTrailBytesAreNoCharacters) {
    const CStringA s("x\x83\x41y");
    EXPECT_EQ(s.StrLen(), 3u);
    // A two-byte character is returned as one code with the lead byte high: 0x83 and 0x41 give
    // 0x8341.
    EXPECT_EQ(s.GetAt(1), 0x8341);
    EXPECT_EQ(s.GetAt(2), 'y');
    // The text has four bytes, but indices count characters, so 3 is already past the end.
    EXPECT_EQ(ThrownCode([&] { s.GetAt(3); }), 2u);
    EXPECT_EQ(At(s, s.Find('A')), -1);
    EXPECT_EQ(At(s, s.ReverseFind('A')), -1);
    EXPECT_EQ(At(s, s.Find(0x8341)), 1);
    EXPECT_EQ(At(s, s.Find("A")), -1);
    EXPECT_EQ(At(s, s.Find("\x83\x41")), 1);
    EXPECT_EQ(s.FindOneOf("A"), 3);
    // FindOneOf counts characters, while At measures bytes: 'y' is character 2 but lies at byte
    // offset 3. The 3 expected for "A" above is therefore the length, meaning no match.
    EXPECT_EQ(s.FindOneOf("y"), 2);
    EXPECT_EQ(CStringA("\x83\x41"
                       "A")
                  .FindOneOf("A"),
              1);
    // A needle ending in a lone lead byte never matches half a character.
    EXPECT_EQ(At(s, s.Find("x\x83")), -1);

    // Ordered by character codes: the single-byte 0xA1 comes before 0x8140.
    EXPECT_TRUE(CStringA("\xa1") < "\x81\x40");
    // The 2 counts characters, so it covers 'x' and the three-byte prefix's double-byte letter,
    // and the differing last characters are not compared.
    EXPECT_EQ(CStringA("x\x83\x41y").StrnCmp("x\x83\x41z", 2), 1);
    EXPECT_EQ(CStringA("x\x83\x41y").StrnCmp("x\x83\x42y", 2), 0);
    EXPECT_EQ(ThrownCode([&] { s.StrnCmp("x\x83\x41y", 4); }), 2u);
}

TEST_F(DoubleByte, EditsKeepCharactersWhole) {
    // A single edit may change the byte length: setting 'Z' over 0x8341 shrinks four bytes to
    // three. In "\x83\x41\x41" the first 0x41 is a trail byte and the second a real 'A', so only
    // the second is replaced. Lowering a trail byte 0x41 to 0x61 would turn the letter into a
    // different one.
    ExpectEdits({
        {"set single over double", "x\x83\x41y", [](CStringA& s) { s.SetAt(1, 'Z'); }, "xZy"},
        {"set double over single", "x\x83\x41y", [](CStringA& s) { s.SetAt(0, 0x82A0); },
         "\x82\xa0\x83\x41y", 3},
        {"append double", "x", [](CStringA& s) { s += 0x82A0; }, "x\x82\xa0", 2},
        {"append code of no character", "x", [](CStringA& s) { s += 0x1234; }, "x "},
        {"copy counts characters", "", [](CStringA& s) { s.Copy("x\x83\x41y", 2); }, "x\x83\x41",
         2},
        {"lower skips trail bytes", "X\x83\x41Y", [](CStringA& s) { s.Lower(); }, "x\x83\x41y", 3},
        {"upper skips trail bytes", "x\x83\x61y", [](CStringA& s) { s.Upper(); }, "X\x83\x61Y", 3},
        {"replace no trail byte", "x\x83\x41y", [](CStringA& s) { s.Replace("A", "b"); },
         "x\x83\x41y", 3},
        {"replace a character", "x\x83\x41y", [](CStringA& s) { s.Replace("\x83\x41", "-"); },
         "x-y"},
        {"replace after a character", "\x83\x41\x41", [](CStringA& s) { s.Replace("A", "b"); },
         "\x83\x41"
         "b",
         2},
        {"trim left whole characters", "\x83\x41\x83\x41y",
         [](CStringA& s) { s.TrimLeft("\x83\x41"); }, "y"},
        {"trim right no trail byte", "x\x83\x41", [](CStringA& s) { s.TrimRight("A"); },
         "x\x83\x41", 2},
        {"trim right whole characters", "x\x83\x41\x83\x41",
         [](CStringA& s) { s.TrimRight("\x83\x41"); }, "x"},
    });
    EXPECT_EQ(ThrownCode([] {
                  CStringA s;
                  // Four bytes are there but only three characters, so a count of 4 is refused.
                  s.Copy("x\x83\x41y", 4);
              }),
              2u);
}

TEST_F(DoubleByte, ReplaceAndSearchKeepCharactersWholeInLongText) {
    // Each piece is four bytes and three characters, giving 8000 bytes and 6000 characters. Every
    // 0x41 trail byte is directly followed by a real 'A', so a search by bytes would stop one byte
    // early.
    std::string text = Repeat(
        "\x83\x41"
        "A-",
        2000);
    CStringA s(text.c_str());
    EXPECT_EQ(s.StrLen(), 6000u);
    EXPECT_EQ(At(s, s.Find('A')), 2);
    // The last piece starts at byte 1999 * 4 = 7996, and its real 'A' is two bytes further on.
    EXPECT_EQ(At(s, s.ReverseFind('A')), 7998);
    EXPECT_EQ(At(s, s.Find("A-\x83")), -1);
    EXPECT_EQ(At(s, s.Find("A-\x83\x41")), 2);
    // The count is 2000 and not 4000 because the trail bytes are left alone. Each piece then has
    // four characters, hence the 8000 below.
    EXPECT_EQ(s.Replace("A", "bb"), 2000);
    EXPECT_EQ(std::string(s), Repeat("\x83\x41"
                                     "bb-",
                                     2000));
    EXPECT_EQ(s.StrLen(), 8000u);
    EXPECT_EQ(s.Replace("\x83\x41", "A"), 2000);
    EXPECT_EQ(std::string(s), Repeat("Abb-", 2000));
}

// A text's length in characters is counted in the code page in force when asked.
TEST_F(DoubleByte, LengthFollowsTheCodePage) {
    CStringA s("x\x83\x41y");
    CStringA ascii("xAy");
    EXPECT_EQ(s.StrLen(), 3u);
    // In page 1252 each byte is a character, so the same buffer now has length 4 and its 0x41 is
    // an 'A' that can be found. A character count kept from before the switch would be wrong here,
    // and again after switching back.
    ASSERT_TRUE(plat::SetSetting("codepage", "1252"));
    EXPECT_EQ(s.StrLen(), 4u);
    EXPECT_EQ(At(s, s.Find('A')), 2);
    EXPECT_EQ(ascii.StrLen(), 3u);
    ASSERT_TRUE(plat::SetSetting("codepage", "932"));
    EXPECT_EQ(s.StrLen(), 3u);
    EXPECT_EQ(At(s, s.Find('A')), -1);
}
