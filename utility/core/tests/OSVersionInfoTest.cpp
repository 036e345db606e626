#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "OSVersionInfo.h"
#include "machine/Root.h"

namespace {

// Both text widths are built from this source; the suite names carry the width so
// that the two programs' results stay apart in CTest.
#ifdef UNICODE
#define WIDTH_SUITE(name) name##Wide
#else
#define WIDTH_SUITE(name) name##Narrow
#endif

// Every test starts from an unread record on the default system, and leaves it so.
class WIDTH_SUITE(OSVersion) : public testing::Test {
protected:
    void SetUp() override { ResetOSVersionInfo(); }
    void TearDown() override {
        plat::SetSetting("version", "");
        ResetOSVersionInfo();
    }
};

struct SystemCase {
    const char* setting;  // the machine root's "version"; empty for the default (XP SP2)
    BOOL win2000OrLater, winXPOrLater, win98, winMe, win2000;
};

// clang-format off
const SystemCase kSystems[] = {
    // setting  2000+ XP+ 98 Me 2000
    {"95",      0,    0,  0, 0, 0},
    {"98",      0,    0,  1, 0, 0},
    {"me",      0,    0,  0, 1, 0},
    {"nt4",     0,    0,  0, 0, 0},
    {"2000",    1,    0,  0, 0, 1},
    {"xp",      1,    1,  0, 0, 0},
    {"xpsp2",   1,    1,  0, 0, 0},
    {"",        1,    1,  0, 0, 0},
    {"vista",   1,    1,  0, 0, 0},
};
// clang-format on

TEST_F(WIDTH_SUITE(OSVersion), EachTestAnswersPerSystemFromTheExtendedRecordInTheBuildsWidth) {
    for (const SystemCase& c : kSystems) {
        SCOPED_TRACE(std::string("version=") + c.setting);
        ResetOSVersionInfo();
        plat::SetSetting("version", c.setting);

        EXPECT_EQ(IsWin2000OrLater(), c.win2000OrLater);
        EXPECT_EQ(IsWinXPOrLater(), c.winXPOrLater);
        EXPECT_EQ(IsWin98(), c.win98);
        EXPECT_EQ(IsWinMe(), c.winMe);
        EXPECT_EQ(IsWin2000(), c.win2000);
        EXPECT_EQ(ReadOSVersionInfo(), TRUE);

        const OSVERSIONINFOEX* info = CachedOSVersionInfo();
        ASSERT_NE(info, nullptr);
        // The 9x family refuses the extended record, so the plain one is read there.
        bool family9x = std::string(c.setting) == "95" || std::string(c.setting) == "98" ||
                        std::string(c.setting) == "me";
        EXPECT_EQ(info->dwOSVersionInfoSize,
                  family9x ? sizeof(OSVERSIONINFO) : sizeof(OSVERSIONINFOEX));
        EXPECT_EQ(OSVersionInfoFills(), 1);
    }
}

TEST_F(WIDTH_SUITE(OSVersion), ConcurrentFirstCallsFillTheRecordOnce) {
    plat::SetSetting("version", "2000");
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<std::array<BOOL, 5>> answers(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Each thread starts with a different test, so every entry point races.
            std::array<BOOL (*)(), 5> tests = {IsWin2000OrLater, IsWinXPOrLater, IsWin98, IsWinMe,
                                               IsWin2000};
            for (int k = 0; k < 5; ++k) {
                int which = (i + k) % 5;
                answers[i][which] = tests[which]();
            }
        });
    }
    for (std::thread& t : threads) t.join();

    EXPECT_EQ(OSVersionInfoFills(), 1);
    for (const std::array<BOOL, 5>& a : answers) EXPECT_EQ(a, (std::array<BOOL, 5>{1, 0, 0, 0, 1}));
}

TEST_F(WIDTH_SUITE(OSVersion), RecordIsKeptUntilTheResetHookForgetsIt) {
    plat::SetSetting("version", "98");
    ASSERT_TRUE(IsWin98());

    // The system changes under the process: the record is never refreshed, not even
    // by an explicit read.
    plat::SetSetting("version", "vista");
    EXPECT_EQ(ReadOSVersionInfo(), TRUE);
    EXPECT_TRUE(IsWin98());
    EXPECT_FALSE(IsWinXPOrLater());
    EXPECT_EQ(CachedOSVersionInfo()->dwMajorVersion, 4u);
    EXPECT_EQ(OSVersionInfoFills(), 1);

    ResetOSVersionInfo();
    EXPECT_EQ(OSVersionInfoFills(), 0);
    EXPECT_FALSE(IsWin98());
    EXPECT_TRUE(IsWinXPOrLater());
    EXPECT_EQ(CachedOSVersionInfo()->dwMajorVersion, 6u);
    EXPECT_EQ(OSVersionInfoFills(), 1);
}

TEST_F(WIDTH_SUITE(OSVersion), AnExplicitReadBeforeAnyTestFillsTheRecordWithoutMarkingItRead) {
    plat::SetSetting("version", "me");
    EXPECT_EQ(ReadOSVersionInfo(), TRUE);
    EXPECT_EQ(OSVersionInfoFills(), 1);
    // The first test still makes its own read, as every test looks at the read flag.
    EXPECT_TRUE(IsWinMe());
    EXPECT_EQ(OSVersionInfoFills(), 2);
    EXPECT_TRUE(IsWinMe());
    EXPECT_EQ(OSVersionInfoFills(), 2);
}

}  // namespace
