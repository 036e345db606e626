// The library in each width: it loads with the program and answers its OS-version
// tests from the machine's settings.
#include <gtest/gtest.h>

#include "OSVersionInfo.h"

TEST(Library, AnswersTheOSVersionTests) {
    ResetOSVersionInfo();
    ASSERT_NE(CachedOSVersionInfo(), nullptr);
    EXPECT_TRUE(IsWin2000OrLater());
    EXPECT_TRUE(IsWinXPOrLater());
    EXPECT_FALSE(IsWin98());
}
