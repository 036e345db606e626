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
