// Devlift loaded and freed several times in one process, alone and as a module of
// a program that uses it for each update: each time one update on the in-process
// emulated devices runs through the proxy's threads. Built once per text width
// (UNLOAD_LIBRARY, UNLOAD_MODULE); the program links the framework of the width,
// as the library's callers do, so that the framework, which stays once loaded,
// is not part of what comes and goes.
#include <gtest/gtest.h>

#include "UnloadRounds.h"
#include "machine/Clock.h"

namespace {

class UNLOAD_SUITE : public testing::Test {
protected:
    // The emulated boot loader paces its phase reports with the system's clock.
    void SetUp() override {
        speed_ = plat::ClockSpeed();
        plat::SetClockSpeed(50);
    }
    void TearDown() override { plat::SetClockSpeed(speed_); }

private:
    double speed_ = 1;
};

TEST_F(UNLOAD_SUITE, EachFreeLeavesNothingBehind) {
    plat::testing::ExpectEachFreeCleansUp(UNLOAD_LIBRARY, 2, [](HMODULE) {});
    plat::testing::ExpectEachFreeCleansUp(UNLOAD_MODULE, 3, "RunEmulatedUpdate");
}

}  // namespace
