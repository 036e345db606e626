// The buffer rules every Strovel string shares: block growth, no shrinking,
// zeroed growth, and failures thrown as CException by value.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "StrovelTest.h"

using namespace Strovel;
using namespace strovel_test;

TEST(Growth, CapacityIsWholeBlocksOfWhatTheContentNeeds) {
    struct Case {
        DWORD length;
        DWORD capacityA;  // an 8-bit text needs length + 1 bytes
        DWORD capacityW;  // a UTF-16 text 2 * length + 2
        DWORD capacityB;  // bytes need their count
    } cases[] = {
        {0, 256, 256, 256},   {1, 256, 256, 256},    {127, 256, 256, 256},
        {128, 256, 512, 256}, {255, 256, 512, 256},  {256, 512, 768, 256},
        {257, 512, 768, 512}, {511, 512, 1024, 512}, {512, 768, 1280, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(CStringA(std::string(c.length, 'x').c_str()).GetCapacity(), c.capacityA);
        EXPECT_EQ(CStringW(std::u16string(c.length, u'x').c_str()).GetCapacity(), c.capacityW);
        EXPECT_EQ(CStringB(c.length).GetCapacity(), c.capacityB);
    }
    EXPECT_EQ(CStringA().GetCapacity(), CString::s_nBlockSize);
}

TEST(Growth, KeepsOldBytesZeroesNewOnesAndNeverShrinks) {
    CStringA s(std::string(255, 'x').c_str());
    ASSERT_EQ(s.GetCapacity(), 256u);
    s += 'y';
    ASSERT_EQ(s.GetCapacity(), 512u);
    EXPECT_EQ(std::string(s), std::string(255, 'x') + "y");
    const char* buffer = s;
    EXPECT_EQ(std::string(buffer + 257, 512 - 257), std::string(512 - 257, '\0'));

    s = "short";
    EXPECT_EQ(s.GetCapacity(), 512u);
    s.Empty();
    EXPECT_EQ(s.GetCapacity(), 512u);
    EXPECT_TRUE(s.IsEmpty());

    CStringB b(300);
    EXPECT_EQ(Bytes(b), std::string(300, '\0'));
}

TEST(Growth, CopyKeepsTheCapacity) {
    CStringA a(std::string(600, 'x').c_str());
    a = "x";
    CStringA copy(a);
    EXPECT_EQ(copy.GetCapacity(), 768u);
    EXPECT_STREQ(copy, "x");
}

TEST(Exception, MemoryFailureIsCodeOneAndLeavesTheStringAsItWas) {
    // More than a 32-bit capacity can hold: the growth fails without trying.
    EXPECT_EQ(ThrownCode([] { CStringB huge(0xFFFFFFFFu); }), 1u);
    EXPECT_EQ(ThrownCode([] { CStringB huge(0xFFFFFF01u); }), 1u);

    CStringB b = MakeB("abc");
    const BYTE more[4] = {1, 2, 3, 4};
    EXPECT_EQ(ThrownCode([&] { b.Append(more, 0xFFFFFFFFu); }), 1u);
    EXPECT_EQ(Bytes(b), "abc");
    EXPECT_EQ(b.GetCapacity(), 256u);
}

TEST(Exception, IsThrownByValueWithItsCode) {
    try {
        CStringA s("abc");
        s.GetAt(3);
        FAIL() << "no exception";
    } catch (CString::CException e) {
        EXPECT_EQ(e.GetCode(), static_cast<DWORD>(CString::CException::EX_INVALID_ARGUMENT));
    }
    EXPECT_EQ(CString::CException(CString::CException::EX_MEMORY).GetCode(), 1u);
}

TEST(Exception, NullTextsAreInvalidArguments) {
    const char* nullA = nullptr;
    const WCHAR* nullW = nullptr;
    const BYTE* nullB = nullptr;
    CStringA a("a");
    CStringW w(u"a");
    CStringB b = MakeB("a");
    std::function<void()> cases[] = {
        [&] { CStringA s(nullA); }, [&] { CStringA s(nullW); },    [&] { CStringW s(nullW); },
        [&] { CStringW s(nullA); }, [&] { CStringB s(nullB, 0); }, [&] { a = nullA; },
        [&] { a += nullA; },        [&] { (void)(a + nullA); },    [&] { w = nullW; },
        [&] { w += nullW; },        [&] { (void)(w + nullW); },    [&] { b.Append(nullB, 1); },
        [&] { b.Copy(nullB, 1); },  [&] { a.Format(nullptr); },    [&] { w.Format(nullptr); },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ThrownCode(cases[i]), 2u);
    }
}

namespace {

// Allocate is for the strings themselves; the probe asks it directly.
struct AllocateProbe : CStringB {
    using CString::Allocate;
};

// Appends one item at a time and checks the capacity after each: whole blocks,
// enough for the content, never smaller. Returns how often it changed.
template <class S, class Append>
int GrowthSteps(S& s, int count, size_t bytesEach, size_t terminator, Append&& append) {
    DWORD last = s.GetCapacity();
    int steps = 0;
    for (int i = 0; i < count; ++i) {
        append(s, i);
        DWORD capacity = s.GetCapacity();
        EXPECT_EQ(capacity % CString::s_nBlockSize, 0u);
        EXPECT_GE(capacity, last);
        EXPECT_GE(capacity, (i + 1) * bytesEach + terminator);
        if (capacity != last) ++steps;
        last = capacity;
    }
    return steps;
}

}  // namespace

TEST(Growth, AllocateTakesWholeBlocksOfWhatItIsAskedFor) {
    AllocateProbe probe;
    struct Step {
        DWORD n;
        DWORD capacity;
    } steps[] = {
        {0, 256},     {256, 256},  {257, 512}, {1025, 1280},
        {1281, 1536}, {100, 1536}, {0, 1536},  {5000, 5120},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.n);
        EXPECT_TRUE(probe.Allocate(step.n));
        EXPECT_EQ(probe.GetCapacity(), step.capacity);
    }
}

// A run of appends grows the buffer by at least doubling it, so that building a
// text copies each byte a bounded number of times: 200,000 bytes take about ten
// growths from one block, not hundreds.
TEST(Growth, AppendsTakeWholeBlocksNeverShrinkAndGrowInFewSteps) {
    constexpr int count = 100000;
    CStringA a;
    EXPECT_LE(GrowthSteps(a, count, 1, 1, [](CStringA& s, int i) { s += char('a' + i % 26); }), 20);
    EXPECT_EQ(a.StrLen(), DWORD(count));
    EXPECT_EQ(std::string(a).substr(0, 4), "abcd");

    CStringW w;
    EXPECT_LE(GrowthSteps(w, count, 2, 2, [](CStringW& s, int i) { s += WCHAR(u'a' + i % 26); }),
              20);
    EXPECT_EQ(w.StrLen(), DWORD(count));

    CStringA words;
    EXPECT_LE(GrowthSteps(words, count / 10, 10, 1, [](CStringA& s, int) { s += "0123456789"; }),
              20);
    EXPECT_EQ(words.StrLen(), DWORD(count));

    CStringW wideWords;
    EXPECT_LE(GrowthSteps(wideWords, count / 10, 20, 2,
                          [](CStringW& s, int) { s += CStringW(u"0123456789"); }),
              20);
    EXPECT_EQ(wideWords.StrLen(), DWORD(count));

    CStringB b;
    EXPECT_LE(GrowthSteps(b, count, 1, 0, [](CStringB& s, int i) { s += BYTE(i); }), 20);
    EXPECT_EQ(b.StrLen(), DWORD(count));
    EXPECT_EQ(b[300], BYTE(300 % 256));

    // Growth keeps the added bytes zero, whatever it takes at once.
    const char* buffer = a;
    EXPECT_EQ(std::string(buffer + count, a.GetCapacity() - count),
              std::string(a.GetCapacity() - count, '\0'));
}

// A text string remembers its length, but its text ends at its first zero: a
// zero, or a character over the terminator, written through a pointer that a
// search handed out counts from then on, also when written after other
// operations, as long as the buffer has not moved.
TEST(Length, FollowsWritesThroughPointersFromSearches) {
    std::function<char*(CStringA&)> narrow[] = {
        [](CStringA& s) { return s.Find('d'); },
        [](CStringA& s) { return s.Find("de"); },
        [](CStringA& s) { return s.ReverseFind('d'); },
    };
    for (size_t i = 0; i < std::size(narrow); ++i) {
        SCOPED_TRACE(i);
        CStringA s("abcdef");
        EXPECT_EQ(s.StrLen(), 6u);
        *narrow[i](s) = 0;
        EXPECT_EQ(s.StrLen(), 3u);
        EXPECT_TRUE(s == "abc");
        s += "XY";
        EXPECT_STREQ(s, "abcXY");
        char* b = s.Find('b');
        s += 'Z';
        EXPECT_EQ(s.StrLen(), 6u);
        *b = 0;
        EXPECT_EQ(s.StrLen(), 1u);
        EXPECT_EQ(s.Find('Z'), nullptr);
        s += "q";
        EXPECT_STREQ(s, "aq");
        // Over the terminator: the text runs on to the next zero.
        *s.Find(0) = 'r';
        EXPECT_EQ(s.StrLen(), 6u);
        EXPECT_STREQ(s, "aqrXYZ");
        CStringA copy(s);
        copy += "!";
        EXPECT_STREQ(copy, "aqrXYZ!");
        EXPECT_EQ(copy.StrLen(), 7u);
        // Once the buffer has moved, the pointers are gone and appends go on.
        s += std::string(600, 'x').c_str();
        EXPECT_EQ(s.StrLen(), 606u);
        s += "!";
        EXPECT_EQ(s.StrLen(), 607u);
    }

    std::function<WCHAR*(CStringW&)> wide[] = {
        [](CStringW& s) { return s.Find(u'd'); },
        [](CStringW& s) { return s.Find(2, u'd'); },
        [](CStringW& s) { return s.Find(u"de"); },
        [](CStringW& s) { return s.Find(1, u"de"); },
        [](CStringW& s) { return s.ReverseFind(u'd'); },
    };
    for (size_t i = 0; i < std::size(wide); ++i) {
        SCOPED_TRACE(i);
        CStringW s(u"abcdef");
        *wide[i](s) = 0;
        EXPECT_EQ(s.StrLen(), 3u);
        EXPECT_TRUE(s == CStringW(u"abc"));
        s += u"XY";
        EXPECT_EQ(Wide(s), u"abcXY");
        WCHAR* b = s.Find(u'b');
        s += u'Z';
        *b = 0;
        EXPECT_EQ(s.StrLen(), 1u);
        EXPECT_FALSE(s.IsEmpty());
        EXPECT_EQ(s.Find(u'Z'), nullptr);
        s += u'q';
        *s.Find(WCHAR(0)) = u'r';
        EXPECT_EQ(Wide(s), u"aqrXYZ");
        EXPECT_EQ(s.GetAt(5), u'Z');
        s.SetAt(0, 0);
        EXPECT_TRUE(s.IsEmpty());
        s += u"new";
        EXPECT_EQ(Wide(s), u"new");
    }
}

namespace {

// Every search of a text of each length up to 70, with what is sought at each
// place, answers as the standard string's search does.
template <class S, class C>
void ExpectSearchesEverywhere() {
    using Text = std::basic_string<C>;
    auto at = [](const S& s, const C* p) -> size_t {
        return p ? static_cast<size_t>(p - static_cast<const C*>(s)) : Text::npos;
    };
    const C mark = '#';
    for (size_t length = 0; length <= 70; ++length) {
        for (size_t place = 0; place <= length; ++place) {
            Text text(length, C('a'));
            for (size_t i = 0; i < length; ++i) text[i] = C("abcab"[i % 5]);
            if (place < length) text[place] = mark;
            const S s(text.c_str());
            SCOPED_TRACE(testing::Message() << length << " " << place);
            ASSERT_EQ(s.StrLen(), length);
            EXPECT_EQ(at(s, s.Find(mark)), text.find(mark));
            EXPECT_EQ(at(s, s.ReverseFind(C('b'))), text.rfind(C('b')));
            for (size_t size : {1, 2, 3, 17}) {
                Text needle = text.substr(place, size);
                if (needle.empty()) continue;
                EXPECT_EQ(at(s, s.Find(needle.c_str())), text.find(needle)) << size;
            }
            Text tooLong = text + C('a');
            EXPECT_EQ(at(s, s.Find(tooLong.c_str())), Text::npos);
        }
    }
}

}  // namespace

TEST(Search, FindsAtEveryPlaceOfEveryLength) {
    ExpectSearchesEverywhere<CStringA, char>();
    ExpectSearchesEverywhere<CStringW, char16_t>();
}
