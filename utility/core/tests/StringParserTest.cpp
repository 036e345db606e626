// CStringParser over escaped texts and character-set descriptions, and CIntList.
#include <gtest/gtest.h>

#include "IntList.h"
#include "StringParser.h"

#include <memory>
#include <string>
#include <vector>

// Texts of either width in failure messages.
inline std::string Show(LPCTSTR text) {
    // A null pointer has to be caught first, because std::string cannot be built from one.
    return text ? std::string(CStringA(text).GetString()) : "null";
}

TEST(StringParser, EscapedCharactersCountAsOne) {
    CStringParser parser(_T("a\\,b"));
    // The backslash and the comma behind it count as one character, so four stored characters give
    // a length of 3.
    EXPECT_EQ(parser.GetLength(), 3);
    EXPECT_EQ(parser.NextChar(), _T('a'));
    EXPECT_EQ(parser.NextChar(), _T(','));
    EXPECT_EQ(parser.NextChar(), _T('b'));
    EXPECT_TRUE(parser.EndOfString());

    struct Row {
        LPCTSTR text;
        int length;
    };
    // Two backslashes are one escaped backslash and count 1. A backslash at the very end has
    // nothing to escape and counts for itself, so the third row's neighbour with a before it gives
    // 2.
    for (Row row :
         {Row{_T(""), 0}, {_T("abc"), 3}, {_T("\\\\"), 1}, {_T("a\\"), 2}, {_T("\\a\\b"), 2}})
        EXPECT_EQ(CStringParser(row.text).GetLength(), row.length) << Show(row.text);

    CStringParser other(_T("x/yz"));
    other.SetEscapeChar(_T('/'));
    EXPECT_EQ(other.GetLength(), 3);
    EXPECT_EQ(other.NextChar(), _T('x'));
    EXPECT_EQ(other.NextChar(), _T('y'));
    // The copy is taken after x and the escaped y were read, so its next character is z and not x.
    CStringParser copy(other);  // escape character and position come along
    EXPECT_EQ(copy.NextChar(), _T('z'));
    CStringParser assigned(_T(""));
    assigned = other;
    EXPECT_EQ(assigned.GetData(), _T("x/yz"));
    EXPECT_EQ(assigned.GetLength(), 3);
}

TEST(StringParser, PositionLeftRightAndTokens) {
    CStringParser parser(_T("key=value;next"));
    // NextToken leaves the position on the delimiter it found. Neither Left nor Right contains
    // that character, and IncPosition(1) has to step over it before the next token is read, or the
    // token would begin with the equals sign.
    EXPECT_EQ(parser.NextToken(_T('=')), _T("key"));
    EXPECT_EQ(parser.Left(), _T("key"));
    EXPECT_EQ(parser.Right(), _T("value;next"));
    EXPECT_EQ(parser.NextToken(_T('#')), _T(""));  // no delimiter: position kept
    EXPECT_EQ(parser.Left(), _T("key"));
    parser.IncPosition(1);
    EXPECT_EQ(parser.NextToken(_T(';')), _T("value"));
    // Moving back further than the text reaches stops at 0, just as moving forward stops at the
    // end.
    parser.DecPosition(100);
    EXPECT_EQ(parser.Left(), _T(""));
    parser.IncPosition(100);  // stays at the end
    EXPECT_TRUE(parser.EndOfString());
    EXPECT_EQ(parser.NextChar(), 0);
    EXPECT_EQ(parser.Right(), _T(""));
    parser.Reset();
    EXPECT_EQ(parser.NextChar(), _T('k'));

    // The escape character does not protect a delimiter from NextToken.
    CStringParser escaped(_T("a\\,b,c"));
    EXPECT_EQ(escaped.NextToken(_T(',')), _T("a\\"));
}

TEST(StringParser, Blanks) {
    CStringParser parser(_T("  \tx y"));
    // The result tells whether the position moved: three blanks are passed the first time, and
    // none the second time since x is already reached.
    EXPECT_TRUE(parser.SkipBlanks());
    EXPECT_EQ(parser.Left(), _T("  \t"));
    EXPECT_FALSE(parser.SkipBlanks());
    CStringParser none(_T("x"));
    EXPECT_FALSE(none.SkipBlanks());
    EXPECT_EQ(none.Left(), _T(""));

    struct Row {
        LPCTSTR text;
        LPCTSTR kept;
        int removed;
    };
    // An escaped blank stays together with its backslash. In the third row three blanks go before
    // the a and two behind it, which makes 5.
    for (Row row : {Row{_T("a b\\ c"), _T("ab\\ c"), 1},
                    {_T(""), _T(""), 0},
                    {_T(" \t a \t"), _T("a"), 5},
                    {_T("a \\"), _T("a\\"), 1}}) {
        CStringParser text(row.text);
        // Leaving the start first gives the later check of the position a meaning, except for the
        // empty text, where there is nowhere to go.
        text.IncPosition(1);
        EXPECT_EQ(text.DeleteBlanks(), row.removed) << Show(row.text);
        EXPECT_EQ(text.GetData(), row.kept) << Show(row.text);
        EXPECT_EQ(text.Left(), _T(""));  // position back at 0
    }
}

TEST(StringParser, CharacterSets) {
    struct Row {
        LPCTSTR description;
        LPCTSTR set;
    };
    // Items are parted by commas inside and outside the brackets, and their characters are
    // appended in order with repeats kept, so a-b given twice yields abab. Inside brackets an item
    // needs two ends: q alone adds nothing, and neither does a range running backwards. Escaping
    // lets a hyphen be an end, as in the range from hyphen to dot.
    for (Row row : {Row{_T("[a-c,x-z]_"), _T("abcxyz_")},
                    {_T("[0-9],.,-"), _T("0123456789.-")},
                    {_T("[c-a]"), _T("")},
                    {_T("[a-a,q]"), _T("a")},
                    {_T("[\\--\\.]"), _T("-.")},
                    {_T("[\\,-\\.]"), _T("")},  // the list splits at every comma
                    {_T("[a-b]\\,x"), _T("abx")},
                    {_T("[a-b,a-b]"), _T("abab")},
                    {_T(""), _T("")}}) {
        CStringParser parser(row.description);
        EXPECT_EQ(parser.ToCharset(), row.set) << Show(row.description);
        EXPECT_EQ(parser.Left(), _T(""));
    }

    struct Range {
        LPCTSTR text;
        bool range;
        LPCTSTR set;
    };
    // IsRange looks for both brackets and does not judge what is between them, so a backward or
    // empty range is still one, with an empty set. Two characters without a hyphen give both, and
    // a single one gives none.
    for (Range row : {Range{_T("[a-c]"), true, _T("abc")},
                      {_T("[ab]"), true, _T("ab")},
                      {_T("[a]"), true, _T("")},
                      {_T("[]"), true, _T("")},
                      {_T("["), false, _T("")},
                      {_T("a-c]"), false, _T("")},
                      {_T("[c-a]"), true, _T("")}}) {
        EXPECT_EQ(CStringParser::IsRange(row.text), row.range) << Show(row.text);
        EXPECT_EQ(CStringParser::CharsetFromRange(row.text), row.set) << Show(row.text);
    }
    EXPECT_FALSE(CStringParser::IsRange(nullptr));
    EXPECT_EQ(CStringParser::CharsetFromRange(nullptr), _T(""));
}

TEST(IntList, DigitRunsInOrder) {
    struct Row {
        LPCTSTR text;
        std::vector<int> values;
        LPCTSTR joined;
    };
    // Whatever is not a digit only separates, so the minus of -5 is lost and the value is 5.
    // 4294967295 has all 32 bits set and reads as -1 in an int. The run of twenty nines also ends
    // as -1, where plain wrapping to 32 bits would give another number.
    for (const Row& row : {Row{_T("1, 2;30x4"), {1, 2, 30, 4}, _T("1,2,30,4")},
                           Row{_T(""), {}, _T("")}, Row{_T("-5"), {5}, _T("5")},
                           Row{_T("007"), {7}, _T("7")}, Row{_T("4294967295"), {-1}, _T("-1")},
                           Row{_T("99999999999999999999,1"), {-1, 1}, _T("-1,1")}}) {
        CIntList list(row.text);
        std::vector<int> values;
        // GetNext returns the value and moves pos on; pos becomes null after the last element and
        // ends the loop.
        for (POSITION pos = list.GetHeadPosition(); pos;) values.push_back(list.GetNext(pos));
        EXPECT_EQ(values, row.values) << Show(row.text);
        EXPECT_EQ(list.ToString(), row.joined) << Show(row.text);
    }
    CIntList list(_T("3 1 2"));
    CIntList other(_T("9"));
    other = list;
    EXPECT_EQ(other.ToString(), _T("3,1,2"));
    const CIntList& self = other;
    // An assignment that emptied the target before reading the source would lose all three values
    // here.
    other = self;  // self-assignment
    EXPECT_EQ(other.GetCount(), 3);
    EXPECT_EQ(CIntList().ToString(), _T(""));
}
