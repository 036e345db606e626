// CStringB: counted bytes, zeros included.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "StrovelTest.h"

using namespace Strovel;
using namespace strovel_test;
using namespace std::string_literals;

namespace {

long long At(const CStringB& b, const BYTE* p) { return p ? p - static_cast<const BYTE*>(b) : -1; }

// The pointer belongs to the std::string passed in. A temporary such as "\0y"s lives until the end
// of the full expression, so the result can go straight into a call but must not be stored.
const BYTE* Raw(const std::string& s) { return reinterpret_cast<const BYTE*>(s.data()); }

}  // namespace

TEST(CStringB, ConstructAssignAppendAndAdd) {
    // The s suffix keeps all four bytes; a plain literal would be read only up to its first zero.
    const CStringB zeros = MakeB("a\0b\0"s);
    // With the 'q' in front this makes 200 bytes, and appending them to themselves outgrows the
    // 256-byte block. The 'q' matters: new buffer space is zero, so with zeros alone a lost copy
    // would look like a good one.
    const std::string z199(199, '\0');
    struct Case {
        const char* name;
        std::string start;
        std::function<void(CStringB&)> edit;
        std::string expected;
    } cases[] = {
        {"default", "x", [](CStringB& b) { b = CStringB(); }, ""},
        {"n zero bytes", "", [](CStringB& b) { b = CStringB(5); }, std::string(5, '\0')},
        {"copy with zeros", "", [&](CStringB& b) { b = CStringB(zeros); }, "a\0b\0"s},
        {"no bytes", "x", [](CStringB& b) { b = CStringB(Raw("y"), 0); }, ""},
        {"assign", "old content", [&](CStringB& b) { b = zeros; }, "a\0b\0"s},
        {"assign self", "ab", [](CStringB& b) { b = static_cast<const CStringB&>(b); }, "ab"},
        {"append string", "x", [&](CStringB& b) { b += zeros; }, "xa\0b\0"s},
        {"append bytes", "x", [](CStringB& b) { b.Append(Raw("\0y"s), 2); }, "x\0y"s},
        {"append byte", "x", [](CStringB& b) { b += BYTE(0); }, "x\0"s},
        {"append self", "ab", [](CStringB& b) { b += b; }, "abab"},
        {"append own bytes past the block", "q" + z199, [](CStringB& b) { b.Append(b, 200); },
         "q" + z199 + "q" + z199},
        {"plus string", "x", [&](CStringB& b) { b = b + zeros; }, "xa\0b\0"s},
        {"plus byte", "x", [](CStringB& b) { b = b + BYTE('y'); }, "xy"},
        {"copy", "a longer content", [](CStringB& b) { b.Copy(Raw("\0\1"s), 2); }, "\0\1"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStringB b = MakeB(c.start);
        c.edit(b);
        EXPECT_EQ(Bytes(b), c.expected);
        EXPECT_EQ(b.StrLen(), c.expected.size());
    }
}

TEST(CStringB, EmptyKeepsBytesAndCapacity) {
    // 300 bytes take two blocks, hence the 512 below. Empty resets only the count, so the 'k' can
    // still be read from the buffer.
    CStringB b(300);
    b.SetAt(0, 'k');
    b.Empty();
    EXPECT_EQ(b.StrLen(), 0u);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.GetCapacity(), 512u);
    EXPECT_EQ(static_cast<const BYTE*>(b)[0], 'k');
}

TEST(CStringB, GetAtAndSetAt) {
    CStringB b = MakeB("a\0c"s);
    EXPECT_EQ(b.GetAt(0), 'a');
    // A zero byte inside the content is an ordinary value with a valid index.
    EXPECT_EQ(b[1], 0);
    b.SetAt(1, 0xFF);
    EXPECT_EQ(Bytes(b),
              "a\xff"
              "c");
    for (int bad : {3, 4, -1}) {
        EXPECT_EQ(ThrownCode([&] { b.GetAt(bad); }), 2u) << bad;
        EXPECT_EQ(ThrownCode([&] { b.SetAt(bad, 1); }), 2u) << bad;
    }
    EXPECT_EQ(ThrownCode([] { CStringB().GetAt(0); }), 2u);
}

TEST(CStringB, EqualityAndStrnCmp) {
    // Both the count and every byte must agree. "a\0b" and "a\0c" differ only after the zero,
    // where a text comparison would already have stopped.
    struct Case {
        std::string a, b;
        BOOL equal;
    } cases[] = {
        {"abc", "abc", 1},     {"", "", 1},      {"a\0b"s, "a\0b"s, 1},
        {"a\0b"s, "a\0c"s, 0}, {"ab", "abc", 0}, {"abc", "ab", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeB(c.a) == MakeB(c.b), c.equal) << c.a << " " << c.b;
    }
    CStringB emptied = MakeB("xyz");
    emptied.Empty();
    EXPECT_EQ(emptied == CStringB(), 1);

    // As with CStringA, 1 means equal and a count beyond the string's own content is refused.
    // Zeros do not end the comparison: the first pair is compared through its third byte.
    struct Prefix {
        std::string own, bytes;
        DWORD n;
        DWORD result;  // 2: invalid argument
    } prefixes[] = {
        {"a\0bc"s, "a\0bx"s, 3, 1}, {"a\0bc"s, "a\1"s, 2, 0}, {"abc", "xyz", 0, 1}, {"", "", 0, 1},
        {"abc", "abcd", 4, 2},
    };
    for (const Prefix& c : prefixes) {
        DWORD result = 99;
        DWORD code = ThrownCode([&] { result = MakeB(c.own).StrnCmp(Raw(c.bytes), c.n); });
        EXPECT_EQ(code ? code : result, c.result) << c.n;
    }
    EXPECT_EQ(ThrownCode([] { MakeB("abc").StrnCmp(nullptr, 1); }), 2u);
}

TEST(CStringB, FindAndReverseFind) {
    // Seven bytes: "ab" at 0 and 3, zeros at 2 and 5, 'c' at 6.
    CStringB b = MakeB("ab\0ab\0c"s);
    EXPECT_EQ(At(b, b.Find(BYTE('b'))), 1);
    EXPECT_EQ(At(b, b.Find(BYTE(0))), 2);
    EXPECT_EQ(At(b, b.Find(BYTE('z'))), -1);
    // The first argument is the index to start from, so the 'b' at 1 is passed over. A start at
    // the count, 7, or at -1 finds nothing and does not throw, unlike GetAt.
    EXPECT_EQ(At(b, b.Find(2, BYTE('b'))), 4);
    EXPECT_EQ(At(b, b.Find(6, BYTE('c'))), 6);
    EXPECT_EQ(At(b, b.Find(7, BYTE('c'))), -1);
    EXPECT_EQ(At(b, b.Find(-1, BYTE('a'))), -1);
    EXPECT_EQ(At(b, b.ReverseFind(BYTE('a'))), 3);
    EXPECT_EQ(At(b, b.ReverseFind(BYTE('q'))), -1);

    // An empty sequence is found nowhere, whereas CStringA finds an empty text at 0. The last
    // needle has eight bytes, one more than the content.
    struct Sequence {
        std::string needle;
        long long first, last;
    } sequences[] = {
        {"ab", 0, 3},    {"b\0"s, 1, 4}, {"\0c"s, 5, 5},
        {"abc", -1, -1}, {"", -1, -1},   {"ab\0ab\0cd"s, -1, -1},
    };
    for (const Sequence& c : sequences) {
        SCOPED_TRACE(c.needle);
        auto n = static_cast<DWORD>(c.needle.size());
        EXPECT_EQ(At(b, b.Find(Raw(c.needle), n)), c.first);
        EXPECT_EQ(At(b, b.ReverseFind(Raw(c.needle), n)), c.last);
        EXPECT_EQ(At(b, b.ReverseFind(MakeB(c.needle))), c.last);
    }

    // Bytes after the content are no part of it.
    CStringB cut = MakeB("xyz");
    cut.Copy(Raw("x"), 1);
    EXPECT_EQ(At(cut, cut.Find(BYTE('y'))), -1);
    EXPECT_EQ(At(cut, cut.Find(Raw("xy"), 2)), -1);

    EXPECT_EQ(ThrownCode([&] { b.Find(nullptr, 1); }), 2u);
    EXPECT_EQ(ThrownCode([&] { b.ReverseFind(nullptr, 1); }), 2u);
}

TEST(CStringB, FindOneOfAnswersZeroForMatchAtZeroAndForNoMatch) {
    // A result of 0 does not tell a match at the first byte from no match, so a caller has to look
    // at that byte itself. Otherwise the earliest place in the content counts, not the order of
    // the set: "cb" in "abc" gives 1.
    struct Case {
        std::string content, set;
        int index;
    } cases[] = {
        {"abc", "a", 0},  {"abc", "xyz", 0},    {"", "a", 0},
        {"abc", "cb", 1}, {"ab\0c"s, "\0"s, 2}, {"abc", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeB(c.content).FindOneOf(Raw(c.set), static_cast<DWORD>(c.set.size())), c.index)
            << c.content << " / " << c.set;
    }
    EXPECT_EQ(ThrownCode([] { MakeB("abc").FindOneOf(nullptr, 1); }), 2u);
}
