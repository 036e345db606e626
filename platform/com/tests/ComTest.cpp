// COM start-up per thread and its ends as a test's watcher sees them, random
// GUIDs and their registry text form.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include "machine/ComEnds.h"
#include "machine/Guids.h"

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A start that answers S_FALSE counts too and needs its own CoUninitialize. The count on this
// thread runs 1, 2, 1, 2, 1, 0, and S_OK comes back at the end because it had reached zero.
TEST(Com, StartUpCountsPerThread) {
    EXPECT_EQ(S_OK, CoInitialize(nullptr));
    EXPECT_EQ(S_FALSE, CoInitialize(nullptr));
    HRESULT elsewhere = E_FAIL;
    std::thread([&] {
        elsewhere = CoInitialize(nullptr);
        CoUninitialize();
    }).join();
    EXPECT_EQ(S_OK, elsewhere) << "each thread starts COM for itself";
    CoUninitialize();
    EXPECT_EQ(S_FALSE, CoInitialize(nullptr)) << "one start is still open";
    CoUninitialize();
    CoUninitialize();
    CoUninitialize();  // one too many does no harm
    EXPECT_EQ(S_OK, CoInitialize(nullptr));
    CoUninitialize();
}

// The watcher is called when a thread's count falls to zero, not at every CoUninitialize. This
// thread's two starts and three ends therefore give one entry, and the other thread adds the
// second.
TEST(Com, AWatcherIsToldOfEachThreadsEndOnThatThread) {
    std::vector<DWORD> ends;
    plat::WatchComEnds([&ends] { ends.push_back(GetCurrentThreadId()); });
    CoInitialize(nullptr);
    CoInitialize(nullptr);
    CoUninitialize();
    EXPECT_TRUE(ends.empty()) << "one start is still open";
    CoUninitialize();
    CoUninitialize();  // nothing left to end
    DWORD other = 0;
    std::thread([&other] {
        other = GetCurrentThreadId();
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CoUninitialize();
    }).join();
    // The watcher holds a reference to ends, so it has to be taken away before that vector goes
    // out of scope. The start and end that follow show that nothing more is reported.
    plat::WatchComEnds({});
    CoInitialize(nullptr);
    CoUninitialize();
    EXPECT_EQ(ends, (std::vector<DWORD>{GetCurrentThreadId(), other}));
}

TEST(Com, StringFromGuidIsTheRegistryForm) {
    const GUID guid = {
        0x4D36E979, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
    struct Case {
        int size;
        int result;
        const char16_t* text;  // null: the buffer stays as it was
    };
    // The text has 38 characters and a terminator, and the result counts both. So 39 is the
    // smallest size that works, and 38 gives 0 with the buffer untouched.
    const Case cases[] = {
        {39, 39, u"{4D36E979-E325-11CE-BFC1-08002BE10318}"},
        {64, 39, u"{4D36E979-E325-11CE-BFC1-08002BE10318}"},
        {38, 0, nullptr},
        {0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        OLECHAR buffer[64];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(c.result, StringFromGUID2(guid, buffer, c.size));
        if (c.text) {
            EXPECT_EQ(std::u16string(c.text), std::u16string(buffer));
            // The terminator sits at index 38, so index 39 is the first unit that must keep its
            // fill, even when the size passed is 64.
            EXPECT_EQ(u'#', buffer[39]);
        } else {
            EXPECT_EQ(u'#', buffer[0]);
        }
    }
    EXPECT_EQ(0, StringFromGUID2(guid, nullptr, 39));
    // Each field is padded with zeros to its full width and letters are upper case: the last byte
    // 0xa becomes "0A".
    const GUID low = {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 0xa}};
    OLECHAR text[39];
    ASSERT_EQ(39, StringFromGUID2(low, text, 39));
    EXPECT_EQ(std::u16string(u"{00000001-0002-0003-0000-00000000000A}"), std::u16string(text));
}

TEST(Com, CreatedGuidsAreRandomVersionFour) {
    std::set<std::u16string> seen;
    for (int i = 0; i < 1000; ++i) {
        GUID guid;
        ASSERT_EQ(S_OK, CoCreateGuid(&guid));
        // The top four bits of Data3 hold the version and the top two bits of Data4[0] the
        // variant.
        EXPECT_EQ(0x4000, guid.Data3 & 0xF000);
        EXPECT_EQ(0x80, guid.Data4[0] & 0xC0);
        OLECHAR text[39];
        ASSERT_EQ(39, StringFromGUID2(guid, text, 39));
        seen.insert(text);
    }
    EXPECT_EQ(1000u, seen.size());
    EXPECT_EQ(E_INVALIDARG, CoCreateGuid(nullptr));
}

TEST(Com, QueuedGuidsComeFirstThenRandomOnes) {
    const GUID first{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
    const GUID second{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    plat::SetFixedGuids({first, second});
    GUID got[3];
    for (GUID& guid : got) ASSERT_EQ(S_OK, CoCreateGuid(&guid));
    EXPECT_EQ(first, got[0]);
    EXPECT_EQ(second, got[1]) << "a queued GUID is handed out as it is, even all zero";
    EXPECT_EQ(0x4000, got[2].Data3 & 0xF000) << "the queue is spent: random again";

    // Clearing must also drop GUIDs that were queued but not handed out, or a later caller would
    // receive them.
    plat::SetFixedGuids({first, first});
    plat::ClearFixedGuids();
    GUID after;
    ASSERT_EQ(S_OK, CoCreateGuid(&after));
    EXPECT_NE(first, after);
}

}  // namespace
