// A library that catches the framework's exceptions, loaded by name and freed again
// by a program that has not loaded the framework: the framework comes in with the
// library and stays for good, by design, and the library is unloaded all the same.
// The program has only this test, since the framework it brings in cannot leave.
#include <gtest/gtest.h>

#include "UnloadRounds.h"

namespace {

TEST(FrameworkUnload, LibraryThatBroughtTheFrameworkInIsUnloaded) {
    for (const char* module : {"fwtest_thrower.dll", "fwtest_throwerU.dll"})
        plat::testing::ExpectEachFreeCleansUp(module, 2, "FwTestCatchFrameworkExceptions");
}

}  // namespace
