// CString in the build's width (this file is built narrow and wide), and the
// conversions between CStringA and CStringW.
#include <afx.h>
#include <gtest/gtest.h>

#include "Width.h"

#include <string>
#include <vector>

namespace {

// Readable failure output in both widths.
std::string Show(const CString& s) { return std::string(CStringA(s).GetString()); }
// Both sides become narrow text, so one macro serves either build and failures print legibly.
// Conversion stops at an embedded null and replaces characters outside the code page, so tests
// about those compare directly.
#define EXPECT_CSTR(actual, expected) EXPECT_EQ(Show(actual), Show(CString(expected)))

// A text of the other width, for %S.
#ifdef UNICODE
#define OTHER_TEXT(s) s
#else
// Pastes the prefix onto the token, so the argument must be a literal.
#define OTHER_TEXT(s) u##s
#endif

}  // namespace

TEST(WIDTH_SUITE(CString), Construction) {
    EXPECT_CSTR(CString(), _T(""));
    EXPECT_CSTR(CString(_T("abc")), _T("abc"));
    // The cast picks the string constructor; a null pointer gives an empty string.
    EXPECT_CSTR(CString(static_cast<LPCTSTR>(nullptr)), _T(""));
    EXPECT_CSTR(CString(_T('x'), 3), _T("xxx"));
    EXPECT_CSTR(CString(_T('x'), 0), _T(""));
    EXPECT_CSTR(CString(_T("abcdef"), 4), _T("abcd"));
    EXPECT_CSTR(CString(_T("abcdef"), -1), _T(""));
    EXPECT_CSTR(CString("narrow"), _T("narrow"));
    EXPECT_CSTR(CString(u"wide"), _T("wide"));
    EXPECT_CSTR(CString(u"wide text", 4), _T("wide"));

    // The explicit length carries the copy past the null; without it the text would end after "a".
    CString embedded(_T("a\0b"), 3);
    EXPECT_EQ(embedded.GetLength(), 3);
    EXPECT_FALSE(embedded.IsEmpty());
    embedded.Empty();
    EXPECT_TRUE(embedded.IsEmpty());
}

TEST(WIDTH_SUITE(CString), ValueSemantics) {
    CString a(_T("shared"));
    // Whether or not the copy shares storage with a, both ways of writing to b below must leave a
    // as it was.
    CString b = a;
    b.SetAt(0, _T('S'));
    // Room for at least 10 characters, with the present text kept, so only index 1 changes.
    // ReleaseBuffer then measures the text up to its terminator.
    LPTSTR buffer = b.GetBuffer(10);
    buffer[1] = _T('H');
    b.ReleaseBuffer();
    EXPECT_CSTR(a, _T("shared"));
    EXPECT_CSTR(b, _T("SHared"));
    const CString& self = a;
    a = self;               // self-assignment keeps the text
    // The source lies inside the string being replaced, so its characters must be copied before
    // that storage is given up or overwritten.
    a = a.GetString() + 1;  // assignment from its own buffer
    EXPECT_CSTR(a, _T("hared"));
}

TEST(WIDTH_SUITE(CString), CharactersAndBounds) {
    CString s(_T("abc"));
    EXPECT_EQ(s.GetAt(0), _T('a'));
    EXPECT_EQ(s[2], _T('c'));
    EXPECT_EQ(s.GetAt(3), 0);  // the terminator
    // One step outside the readable range 0 to 3 on either side.
    for (int bad : {-1, 4}) {
        try {
            s.GetAt(bad);
            ADD_FAILURE() << bad;
        } catch (CInvalidArgException* e) {
            // MFC exceptions are caught by pointer, and the handler that ends them must delete
            // them.
            e->Delete();
        }
    }
    try {
        // Writing is stricter than reading: index 3, the length, can be read but not set, which
        // keeps the terminator in place.
        s.SetAt(3, _T('d'));
        ADD_FAILURE();
    } catch (CException* e) {
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CInvalidArgException)));
        e->Delete();
    }
    EXPECT_STREQ(CStringA(static_cast<LPCTSTR>(s)).GetString(), "abc");
}

TEST(WIDTH_SUITE(CString), Comparisons) {
    // The expected values are signs. "Zeta" sorts before "alpha" by code, as 'Z' is 0x5A and 'a'
    // is 0x61, but after it once case is folded. Collate is held to the same results as Compare,
    // so no language ordering is expected.
    struct {
        const TCHAR* a;
        const TCHAR* b;
        int compare;
        int noCase;
    } cases[] = {
        {_T("abc"), _T("abc"), 0, 0},  {_T("abc"), _T("ABC"), 1, 0},
        {_T("ab"), _T("abc"), -1, -1}, {_T("b"), _T("abc"), 1, 1},
        {_T(""), _T(""), 0, 0},        {_T("Zeta"), _T("alpha"), -1, 1},
        {_T("a_b"), _T("A_B"), 1, 0},
    };
    // Only the sign of a comparison matters, so any negative or positive value will do.
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const auto& c : cases) {
        CString a(c.a);
        SCOPED_TRACE(Show(a) + " vs " + Show(CString(c.b)));
        EXPECT_EQ(sign(a.Compare(c.b)), c.compare);
        EXPECT_EQ(sign(a.Collate(c.b)), c.compare);
        EXPECT_EQ(sign(a.CompareNoCase(c.b)), c.noCase);
        EXPECT_EQ(sign(a.CollateNoCase(c.b)), c.noCase);
        EXPECT_EQ(a == c.b, c.compare == 0);
        // With the literal on the left the operands swap: c.b < a holds when a compares greater.
        EXPECT_EQ(c.b == a, c.compare == 0);
        EXPECT_EQ(a == CString(c.b), c.compare == 0);
        EXPECT_EQ(a != c.b, c.compare != 0);
        EXPECT_EQ(a < c.b, c.compare < 0);
        EXPECT_EQ(c.b<a, c.compare> 0);
        EXPECT_EQ(a <= CString(c.b), c.compare <= 0);
        EXPECT_EQ(a > c.b, c.compare > 0);
        EXPECT_EQ(a >= c.b, c.compare >= 0);
    }
    EXPECT_TRUE(CString(_T("x")) == _T('x'));
    // A character equals only a string of exactly that one character, not one that starts with it.
    EXPECT_TRUE(CString(_T("xy")) != _T('x'));
}

TEST(WIDTH_SUITE(CString), Concatenation) {
    CString s(_T("ab"));
    s += _T("cd");
    s += _T('e');
    s += CString(_T("f"));
    EXPECT_CSTR(s, _T("abcdef"));
    EXPECT_CSTR(s + _T("!"), _T("abcdef!"));
    EXPECT_CSTR(_T("<") + s, _T("<abcdef"));
    EXPECT_CSTR(s + _T('?'), _T("abcdef?"));
    EXPECT_CSTR(_T('[') + s + CString(_T("]")), _T("[abcdef]"));
    s.AppendChar(_T('g'));
    // The length limits the source, so only "hi" is added.
    s.Append(_T("hij"), 2);
    EXPECT_CSTR(s, _T("abcdefghi"));
}

TEST(WIDTH_SUITE(CString), Extraction) {
    const CString s(_T("Hello"));
    // Requests outside the text are cut down, not refused. Mid(3, 10) has two characters left and
    // gives "lo", Mid(-2, 2) starts from 0 and gives "He", and negative counts give an empty
    // string.
    struct {
        CString actual;
        const TCHAR* expected;
    } cases[] = {
        {s.Mid(1, 3), _T("ell")},
        {s.Mid(3, 10), _T("lo")},
        {s.Mid(9, 2), _T("")},
        {s.Mid(-2, 2), _T("He")},
        {s.Mid(2, -1), _T("")},
        {s.Mid(2), _T("llo")},
        {s.Mid(7), _T("")},
        {s.Left(2), _T("He")},
        {s.Left(9), _T("Hello")},
        {s.Left(-1), _T("")},
        {s.Right(3), _T("llo")},
        {s.Right(9), _T("Hello")},
        {s.Right(-3), _T("")},
        {CString(_T("123abc")).SpanIncluding(_T("0123456789")), _T("123")},
        {CString(_T("abc123")).SpanIncluding(_T("0123456789")), _T("")},
        {CString(_T("key=value")).SpanExcluding(_T("=;")), _T("key")},
        {CString(_T("plain")).SpanExcluding(_T("=;")), _T("plain")},
    };
    for (const auto& c : cases) EXPECT_CSTR(c.actual, c.expected);
}

TEST(WIDTH_SUITE(CString), Searching) {
    const CString s(_T("abcabc"));
    // Results are positions in the whole string even with a start: Find('b', 2) passes over index
    // 1 and returns 4. A character search from 6, the length, or from -1 finds nothing, while an
    // empty text is found at 0.
    struct {
        int actual;
        int expected;
    } cases[] = {
        {s.Find(_T('b')), 1},         {s.Find(_T('b'), 2), 4},      {s.Find(_T('z')), -1},
        {s.Find(_T('a'), 6), -1},     {s.Find(_T('a'), -1), -1},    {s.Find(_T("ca")), 2},
        {s.Find(_T("bc"), 2), 4},     {s.Find(_T("bc"), 7), -1},    {s.Find(_T("")), 0},
        {s.ReverseFind(_T('a')), 3},  {s.ReverseFind(_T('z')), -1}, {s.FindOneOf(_T("xc")), 2},
        {s.FindOneOf(_T("xyz")), -1}, {s.FindOneOf(_T("")), -1},
    };
    // The rows hold only numbers, so the index is printed to identify a failing one.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].actual, cases[i].expected) << i;
}

TEST(WIDTH_SUITE(CString), Changes) {
    CString s(_T("a-b-c"));
    EXPECT_EQ(s.Replace(_T('-'), _T('+')), 2);
    EXPECT_CSTR(s, _T("a+b+c"));
    EXPECT_EQ(s.Replace(_T("+"), _T("::")), 2);
    EXPECT_CSTR(s, _T("a::b::c"));
    // A null replacement deletes the matches.
    EXPECT_EQ(s.Replace(_T("::"), nullptr), 2);
    EXPECT_CSTR(s, _T("abc"));
    // An empty search text matches nowhere and leaves the string alone.
    EXPECT_EQ(s.Replace(_T(""), _T("x")), 0);
    EXPECT_EQ(s.Replace(_T("q"), _T("x")), 0);
    // Insert returns the new length, and positions are clamped: 99 appends "!!" to "a-bc" for 6,
    // and -5 puts "<" in front for 7.
    EXPECT_EQ(s.Insert(1, _T('-')), 4);
    EXPECT_EQ(s.Insert(99, _T("!!")), 6);
    EXPECT_EQ(s.Insert(-5, _T("<")), 7);
    EXPECT_CSTR(s, _T("<a-bc!!"));
    // Remove returns how many characters went, whereas Delete returns the length that is left:
    // "<a-bc" becomes "a-bc" (4), then "a" (1). Deleting at 5, past the end, changes nothing.
    EXPECT_EQ(s.Remove(_T('!')), 2);
    EXPECT_EQ(s.Delete(0), 4);
    EXPECT_EQ(s.Delete(1, 99), 1);
    EXPECT_EQ(s.Delete(5, 1), 1);
    EXPECT_CSTR(s, _T("a"));

    CString c(_T("MiXeD 1a"));
    // The Make functions change the string in place, so each works on a copy of c.
    EXPECT_CSTR(CString(c).MakeUpper(), _T("MIXED 1A"));
    EXPECT_CSTR(CString(c).MakeLower(), _T("mixed 1a"));
    EXPECT_CSTR(CString(c).MakeReverse(), _T("a1 DeXiM"));
    // The "C" locale folds A-Z only.
    EXPECT_EQ(CStringW(u"\u00e9a").MakeUpper(), u"\u00e9A");
    // The literal is split because 'A' is a hex digit and would be read as part of the escape.
    EXPECT_STREQ(CStringA("\xe9"
                          "A")
                     .MakeLower()
                     .GetString(),
                 "\xe9"
                 "a");
    CString t(_T("abcdef"));
    t.Truncate(3);
    EXPECT_CSTR(t, _T("abc"));
}

TEST(WIDTH_SUITE(CString), Trimming) {
    // A string argument is a set of characters, not a sequence to match: "<>[]" strips both
    // brackets from each side of "<[x]>". Trimming stops at the first character outside the set,
    // and may leave nothing.
    struct {
        CString actual;
        const TCHAR* expected;
    } cases[] = {
        {CString(_T(" \t x y \r\n")).Trim(), _T("x y")},
        {CString(_T("  x  ")).TrimLeft(), _T("x  ")},
        {CString(_T("  x  ")).TrimRight(), _T("  x")},
        {CString(_T("   ")).Trim(), _T("")},
        {CString(_T("--x--")).Trim(_T('-')), _T("x")},
        {CString(_T("--x--")).TrimLeft(_T('-')), _T("x--")},
        {CString(_T("--x--")).TrimRight(_T('-')), _T("--x")},
        {CString(_T("<[x]>")).Trim(_T("<>[]")), _T("x")},
        {CString(_T("<[x]>")).TrimLeft(_T("<[")), _T("x]>")},
        {CString(_T("<[x]>")).TrimRight(_T("]>")), _T("<[x")},
        {CString(_T("xx")).Trim(_T("x")), _T("")},
    };
    for (const auto& c : cases) EXPECT_CSTR(c.actual, c.expected);
}

TEST(WIDTH_SUITE(CString), FormatFollowsTheWindowsRules) {
    CString other(_T("str"));
    // Taking the arguments by value turns literals into pointers and copies CString objects, which
    // then go into Format's variable arguments as objects.
    auto fmt = [](auto... args) {
        CString s;
        s.Format(args...);
        return s;
    };
    // In "%05d" the sign counts towards the width, so -42 gives "-0042". %s takes text of the
    // build's width and %S the other one, while %hs is narrow and %ls wide in both builds. A
    // CString may be passed straight to %s, and a null pointer prints as "(null)".
    struct {
        CString actual;
        const TCHAR* expected;
    } cases[] = {
        {fmt(_T("%d|%5d|%-5d|%05d"), 42, 42, 42, -42), _T("42|   42|42   |-0042")},
        {fmt(_T("%x %X %#x %o"), 255u, 255u, 255u, 8u), _T("ff FF 0xff 10")},
        {fmt(_T("%s/%S/%hs/%ls"), _T("own"), OTHER_TEXT("other"), "narrow", u"wide"),
         _T("own/other/narrow/wide")},
        {fmt(_T("[%s|%-4s]"), other, CString(_T("ab"))), _T("[str|ab  ]")},
        {fmt(_T("%c%c"), _T('o'), _T('k')), _T("ok")},
        {fmt(_T("%I64d %lld"), static_cast<LONGLONG>(-1234567890123LL), 5LL),
         _T("-1234567890123 5")},
        {fmt(_T("%.2f %g"), 3.14159, 0.5), _T("3.14 0.5")},
        {fmt(_T("%s"), static_cast<LPCTSTR>(nullptr)), _T("(null)")},
        {fmt(_T("100%%")), _T("100%")},
    };
    for (const auto& c : cases) EXPECT_CSTR(c.actual, c.expected);

    CString appended(_T("n="));
    appended.AppendFormat(_T("%d;"), 5);
    appended.AppendFormat(_T("%s"), other);
    EXPECT_CSTR(appended, _T("n=5;str"));
}

TEST(WIDTH_SUITE(CString), ConvertsBetweenWidthsThroughTheAnsiCodePage) {
    // Windows-1252: e-acute is 0xE9, the euro sign 0x80.
    CStringW wide(u"Caf\u00e9 \u20ac5");
    // Seven characters become seven bytes, one each in this code page; the "!" added later makes
    // the length 8.
    CStringA narrow(wide);
    EXPECT_STREQ(narrow.GetString(),
                 "Caf\xe9 \x80"
                 "5");
    EXPECT_EQ(CStringW(narrow), wide);
    // Covers conversion on initialisation from a wide pointer; the assignment below covers the
    // opposite direction.
    CStringA fromPointer = u"\u00fc";
    EXPECT_STREQ(fromPointer.GetString(), "\xfc");
    CStringW assigned;
    assigned = "\xe9t\xe9";
    EXPECT_EQ(assigned, u"\u00e9t\u00e9");
    // Not in the page: the default character.
    EXPECT_STREQ(CStringA(u"\u4e2d").GetString(), "?");
    narrow += u"!";
    EXPECT_EQ(narrow.GetLength(), 8);
    // In Format, %S takes the other width and converts it too.
    CStringA formatted;
    // The meaning of %S depends on the string's own type, not on the build: wide here, narrow in
    // the CStringW call below.
    formatted.Format("%S|%s", u"\u00e9", "x");
    EXPECT_STREQ(formatted.GetString(), "\xe9|x");
    CStringW formattedW;
    formattedW.Format(u"%S|%s", "\xe9", u"x");
    EXPECT_EQ(formattedW, u"\u00e9|x");
}

TEST(WIDTH_SUITE(CString), DirectBufferAccess) {
    CString s;
    // Room for 16 characters, of which 7 are used. lstrcpy writes the terminator that
    // ReleaseBuffer looks for; until that call the string's recorded length does not match the
    // buffer.
    LPTSTR p = s.GetBuffer(16);
    lstrcpy(p, _T("written"));
    s.ReleaseBuffer();  // up to the terminator
    EXPECT_CSTR(s, _T("written"));
    // The allocation may exceed the text, so only a lower bound is checked.
    EXPECT_GE(s.GetAllocLength(), 7);

    p = s.GetBuffer(0);  // at least the current text
    p[0] = _T('W');
    // An explicit length cuts the text there without looking for a terminator: "Written" becomes
    // "Wri".
    s.ReleaseBuffer(3);
    EXPECT_CSTR(s, _T("Wri"));

    // Sets the length to 5 at once. Growing from "Wri" leaves the added characters without defined
    // contents, so the loop fills all five.
    p = s.GetBufferSetLength(5);
    for (int i = 0; i < 5; ++i) p[i] = static_cast<TCHAR>(_T('0') + i);
    s.ReleaseBuffer(99);  // clamped to the buffer
    EXPECT_CSTR(s, _T("01234"));

    // Between the two calls the buffer is not shared with other strings, so writing through the
    // pointer changes s alone.
    p = s.LockBuffer();
    p[4] = _T('!');
    s.UnlockBuffer();
    EXPECT_CSTR(s, _T("0123!"));
    // These two change only the capacity, never the text.
    s.Preallocate(100);
    s.FreeExtra();
    EXPECT_CSTR(s, _T("0123!"));
}

TEST(WIDTH_SUITE(CString), Tokenize) {
    CString s(_T("  alpha,beta;;gamma "));
    int pos = 0;
    std::vector<std::string> tokens;
    // Tokenize moves pos along, and -1 afterwards means there was no token, so pos is tested
    // rather than the text. Runs of delimiters are skipped, so ";;" yields no empty token.
    for (CString t = s.Tokenize(_T(" ,;"), pos); pos != -1; t = s.Tokenize(_T(" ,;"), pos)) {
        tokens.push_back(Show(t));
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"alpha", "beta", "gamma"}));

    // next is one past the delimiter that ended the token: "a" in "a,b" ends at index 1, giving 2.
    // The last token ends at the terminator, index 3, giving 4, and a call from there finds
    // nothing and sets -1. With no delimiters the rest of the text is one token, so "abc" from 1
    // gives "bc".
    struct {
        const TCHAR* text;
        const TCHAR* tokens;
        int start;
        const TCHAR* token;
        int next;
    } cases[] = {
        {_T("a,b"), _T(","), 0, _T("a"), 2},  {_T("a,b"), _T(","), 2, _T("b"), 4},
        {_T("a,b"), _T(","), 3, _T(""), -1},  {_T(",,,"), _T(","), 0, _T(""), -1},
        {_T("abc"), _T(","), -1, _T(""), -1}, {_T("abc"), _T(""), 1, _T("bc"), 4},
        {_T("abc"), _T(""), 4, _T(""), -1},
    };
    for (const auto& c : cases) {
        // A copy, because Tokenize changes the position it is given.
        int at = c.start;
        EXPECT_CSTR(CString(c.text).Tokenize(c.tokens, at), c.token);
        EXPECT_EQ(at, c.next) << Show(CString(c.text)) << " from " << c.start;
    }
}
