// Input masks: the parser's elements checked against whole texts.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "FormatChar.h"

namespace {

// Checks input masks in two ways: whole texts against a mask, and one mask element at a given
// position. A parser gets its mask from the constructor or from SetFormatString, and Validate then
// judges one text at a time. The element test works without the parser: IsOk receives the position
// by reference and moves it past the characters it took. Failed rows print mask and text through
// Show, which also copes with null.
std::string Show(LPCTSTR text) { return text ? std::string(CStringA(text).GetString()) : "null"; }

}  // namespace

TEST(FormatCharParser, MasksAgainstTexts) {
    struct Row {
        LPCTSTR mask;
        LPCTSTR text;
        bool result;
    };
    // The whole text has to be used up: N{2,5} refuses 1 as too short and 123456 as too long. An
    // unclosed N{2 acts as a single N, so 7 passes and 77 fails. The count 4294967297 is 2^32 + 1
    // and would wrap to 1 in 32 bits, which would let 7 pass.
    const Row rows[] = {
        {_T("NNN-NNNN"), _T("555-1234"), true},
        {_T("NNN-NNNN"), _T("555 1234"), true},
        {_T("NNN-NNNN"), _T("555@1234"), true},
        {_T("NNN-NNNN"), _T("55-1234"), false},
        {_T("NNN-NNNN"), _T("555-12345"), false},
        {_T("NNN-NNNN"), _T("555x1234"), false},
        {_T("A*"), _T(""), true},
        {_T("A*"), _T("ABC"), true},
        {_T("A*"), _T("AbC"), false},
        {_T("AN+"), _T("B12"), true},
        {_T("AN+"), _T("B"), false},
        {_T("N{2,5}"), _T("1"), false},
        {_T("N{2,5}"), _T("12"), true},
        {_T("N{2,5}"), _T("12345"), true},
        {_T("N{2,5}"), _T("123456"), false},
        {_T("N{3}"), _T("12"), false},
        {_T("N{3}"), _T("123"), true},
        {_T("N{3}"), _T("1234"), false},
        {_T("N{2"), _T("7"), true},
        {_T("N{2"), _T("77"), false},
        {_T("C*N"), _T("abc1"), false},
        {_T("x"), _T("anything at all"), true},
        {_T("x"), _T(""), true},
        // Each of the six separator types takes any separator and nothing else.
        {_T(":"), _T("."), true},
        {_T(" "), _T(","), true},
        {_T("@"), _T("a"), false},
        {_T("a"), _T("q"), true},
        {_T("a"), _T("Q"), false},
        {_T("A"), _T("Q"), true},
        {_T("M"), _T("@"), false},
        {_T("M"), _T("."), true},
        {_T("C"), _T("@"), true},
        {_T("c"), _T("-"), false},
        {_T("c"), _T("%"), true},
        // NNN is one element of two digits and one of one.
        {_T("NNN"), _T("123"), true},
        {_T("NNN"), _T("12"), false},
        {_T("N+N"), _T("1"), false},
        {_T("N+N"), _T("12"), true},
        // Greedy elements stop at the first character they do not accept.
        {_T("a+N+"), _T("abc123"), true},
        {_T("a+N+"), _T("abc"), false},
        // Joining an element without upper limit keeps it unlimited.
        {_T("N*N"), _T(""), false},
        {_T("N*N"), _T("1234"), true},
        {_T("N+{3}"), _T("12"), false},
        {_T("N+{3}"), _T("123456"), true},
        // Huge counts saturate rather than wrap round to small or negative ones.
        {_T("N{99999999999999999999}"), _T("7"), false},
        {_T("N{99999999999999999999}"), _T(""), false},
        {_T("N{4294967297}"), _T("7"), false},
        {_T("N{2147483648,2147483648}"), _T("7"), false},
        {_T("N{0,99999999999999999999}"), _T(""), true},
        {_T("N{0,99999999999999999999}"), _T("123456789"), true},
        {_T("N{0,99999999999999999999}"), _T("12a"), false},
        {_T("N**"), _T(""), true},
        {_T("N**"), _T("99"), true},
    };
    for (const Row& row : rows) {
        CFormatCharParser parser(row.mask);
        EXPECT_EQ(parser.Validate(row.text), row.result)
            << Show(row.mask) << " on " << Show(row.text);
    }
}

// Without a mask a text is not restricted, yet a null text is still refused.
TEST(FormatCharParser, NullTextsAndReplacedMasks) {
    CFormatCharParser none(nullptr);
    EXPECT_TRUE(none.Validate(_T("abc")));
    EXPECT_FALSE(none.Validate(nullptr));

    CFormatCharParser parser(_T("NNN"));
    EXPECT_TRUE(parser.Validate(_T("123")));
    // The new mask replaces the elements of the old one; if NNN were still in force, XY would
    // fail.
    parser.SetFormatString(_T("AA"));
    EXPECT_TRUE(parser.Validate(_T("XY")));
    EXPECT_FALSE(parser.Validate(_T("123")));
    parser.SetFormatString(nullptr);
    EXPECT_TRUE(parser.Validate(_T("123")));
}

TEST(FormatChar, OneElementAtAPosition) {
    // The last two arguments are the least and the most characters the element takes, here two and
    // three.
    CFormatChar digits(_T('N'), 0, 2, 3);
    EXPECT_EQ(digits.IsSameCharType(_T('N')), 1);
    EXPECT_EQ(digits.IsSameCharType(_T('A')), 0);

    // Starting at 1 skips the x, so 1, 2 and 3 are taken and the position ends at 4.
    int position = 1;
    EXPECT_EQ(digits.IsOk(_T("x12345"), position), 1);
    EXPECT_EQ(position, 4);  // at most three taken
    // Only 4 and 5 are left, which still meets the minimum of two and moves the position to 6, the
    // length of the text.
    position = 4;
    EXPECT_EQ(digits.IsOk(_T("x12345"), position), 1);
    EXPECT_EQ(position, 6);
    position = 6;
    EXPECT_EQ(digits.IsOk(_T("x12345"), position), 0);  // at the end, two needed
    position = 7;
    EXPECT_EQ(digits.IsOk(_T("x12345"), position), 0);  // past the end
    // The x is no digit; a refusal leaves the position where it was.
    position = 0;
    EXPECT_EQ(digits.IsOk(_T("x12345"), position), 0);
    EXPECT_EQ(position, 0);

    CFormatChar counts(_T('C'), 0, 1, 1);
    // Adjusting adds to a count and stops at the limits of int: 1 + INT_MAX stays INT_MAX. The
    // maximum needs two calls, as the first gives INT_MIN + 1 and only the second would overflow.
    counts.AdjustMinCharsNb(INT_MAX);
    counts.AdjustMaxCharsNb(INT_MIN);
    counts.AdjustMaxCharsNb(INT_MIN);
    EXPECT_EQ(counts.GetMinCharsNb(), INT_MAX);
    EXPECT_EQ(counts.GetMaxCharsNb(), INT_MIN);
}
