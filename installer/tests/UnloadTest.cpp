// Ostrid loaded by the outside set-up and freed again, several times in one
// process, each time through a run of calls: the start with its log and the
// system libraries it binds, a language query, the set-up dialog's rich edit
// filled, and the end.
#include <gtest/gtest.h>

#include "UnloadRounds.h"
#include "installer/SetupSession.h"

namespace {

using plat::installer::SetupSession;

TEST(OstridUnload, EachFreeLeavesNothingBehind) {
    plat::testing::ExpectEachFreeCleansUp("Ostrid.dll", 3, [](HMODULE) {
        SetupSession session;
        ASSERT_TRUE(session.Loaded()) << session.LoadError();
        EXPECT_EQ(session.Call("Load").result, 1);
        EXPECT_TRUE(session.Call("GetOsLanguageId", {"int*:Id", "out:Name:64"}).found);
        EXPECT_EQ(session.Call("_ISCtrlSetMLERichText", {"richedit", "text:{\\rtf1 Setup}"}).result,
                  0);
        EXPECT_EQ(session.Call("UnLoad").result, 1);
    });
}

}  // namespace
