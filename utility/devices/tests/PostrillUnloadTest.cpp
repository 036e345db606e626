// Postrill, the SMTP client in 8-bit text, loaded by name and freed several times
// in one process.
#include <gtest/gtest.h>

#include "UnloadRounds.h"

TEST(PostrillUnload, EachFreeLeavesNothingBehind) {
    plat::testing::ExpectEachFreeCleansUp("Postrill.dll", 3, [](HMODULE) {});
}
