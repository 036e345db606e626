/*
 * Covers the basics the rest of the layer stands on: the last error, the settings store, the
 * Unicode helpers, the clock and the handle table. Settings and clock are shared by the whole
 * process, so the tests that change the settings or the clock's speed put them back at the end.
 */
#include <gtest/gtest.h>

#include <thread>

#include <windows.h>

#include "machine/Clock.h"
#include "plat/Handles.h"
#include "machine/Root.h"
#include "machine/Unicode.h"

TEST(LastError, IsPerThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD other = 1;
    // The new thread must see 0, not this thread's 5; other starts at 1 so that the 0 has to be
    // read there.
    std::thread([&] { other = GetLastError(); }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(GetLastError(), 5u);
}

TEST(Root, SettingsRoundTripThroughTheConfFile) {
    EXPECT_EQ(plat::GetSetting("nothing", "dflt"), "dflt");
    ASSERT_TRUE(plat::SetSetting("codepage", "932"));
    EXPECT_EQ(plat::GetSettingNumber("codepage", 1252), 932u);
    // Drops what is cached, so the value read next has to come from storage.
    plat::ResetRootCache();
    EXPECT_EQ(plat::GetSetting("codepage", ""), "932");
    ASSERT_TRUE(plat::SetSetting("codepage", ""));
    EXPECT_EQ(plat::GetSettingNumber("codepage", 1252), 1252u);
}

TEST(Unicode, RoundTripsAndReplacesIllFormedInput) {
    std::u16string text = u"A\u00e9\u20ac\U0001F600";
    EXPECT_EQ(plat::Utf8ToUtf16(plat::Utf16ToUtf8(text)), text);
    // The helper takes the whole sequence as one error and gives one mark, where
    // MultiByteToWideChar is expected to give two.
    EXPECT_EQ(plat::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD");      // overlong
    EXPECT_EQ(plat::Utf8ToUtf16("a\x80z"), u"a\uFFFDz");      // stray continuation
    EXPECT_EQ(plat::Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD");  // encoded surrogate
    EXPECT_EQ(plat::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Clock, SpeedScalesTicksWithoutJumps) {
    DWORD before = GetTickCount();
    plat::SetClockSpeed(1000.0);
    DWORD after = GetTickCount();
    EXPECT_GE(after, before);
    EXPECT_EQ(plat::ClockToReal(5000).count(), 5000000);  // 5 s emulated = 5 ms real
    plat::SetClockSpeed(1.0);
}

TEST(Clock, TickCountStartsWhereTheTestSaysAndWrapsOnward) {
    ULONGLONG before64 = GetTickCount64();
    // Starts 20 ms short of the wrap, so the 50 ms sleep below is sure to cross it.
    plat::SetTickCountStart(0xFFFFFFFFu - 20);
    DWORD start = GetTickCount();
    EXPECT_GE(start, 0xFFFFFFFFu - 20);
    ULONGLONG now64 = GetTickCount64();
    EXPECT_LE(GetTickCount() - DWORD(now64), 5u);  // the low 32 bits
    EXPECT_GT(now64, before64);
    // 50 ms later the 32-bit count has wrapped; the elapsed difference holds.
    Sleep(50);
    DWORD after = GetTickCount();
    EXPECT_LT(after, start);
    // Unsigned subtraction survives the wrap: from FFFFFFEB, 50 ms on is 0000001D, and the
    // difference is still 0x32.
    EXPECT_GE(after - start, 50u);
    // Waits keep their own time-outs: a 0 ms wait is still over at once.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

namespace {
// The least a kernel object needs to be put in the handle table.
struct Dummy : plat::KernelObject {
    const char* TypeName() const override { return "Dummy"; }
};
}  // namespace

TEST(Handles, InsertReferenceRemove) {
    // Counted relative to base, since other handles may be open already.
    size_t base = plat::OpenHandleCount();
    HANDLE h = plat::InsertHandle(std::make_shared<Dummy>());
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_NE(plat::ReferenceHandleAs<Dummy>(h), nullptr);
    EXPECT_EQ(plat::OpenHandleCount(), base + 1);
    EXPECT_TRUE(plat::RemoveHandle(h));
    EXPECT_FALSE(plat::RemoveHandle(h));
    EXPECT_EQ(plat::ReferenceHandle(h), nullptr);
}
