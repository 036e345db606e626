// The library as a program loads it: an extension of the program's framework
// application while loaded, and gone from it once unloaded, leaving nothing
// behind however often it is loaded.
#include <afx.h>
#include <gtest/gtest.h>

#include "MimletTestSupport.h"
#include "UnloadRounds.h"

namespace {

bool Attached(HMODULE module) {
    for (CDynLinkLibrary* lib = AfxGetAppModuleState()->m_pFirstDLL; lib; lib = lib->m_pNextDLL)
        if (lib->m_hModule == module) return true;
    return false;
}

}  // namespace

TEST(WIDTH_SUITE(MimletLibrary), JoinsTheProgramsExtensionsWhileLoaded) {
    HMODULE library = LoadLibraryA(MIMLET_LIBRARY);
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(Attached(library));
    ASSERT_TRUE(FreeLibrary(library));
    EXPECT_FALSE(Attached(library));
}

TEST(WIDTH_SUITE(MimletLibrary), LoadedAgainAndAgainLeavesNothingBehind) {
    plat::testing::ExpectEachFreeCleansUp(MIMLET_LIBRARY, 3,
                                          [](HMODULE library) { EXPECT_TRUE(Attached(library)); });
}
