// CChrono on the layer's clock, sped up so that seconds of measured time pass in
// a fraction of one.
#include <gtest/gtest.h>

#include <cmath>

#include "Chrono.h"
#include "machine/Clock.h"

namespace {

// The clock runs five times as fast for the test and is put back after it.
struct FastClock {
    FastClock() { plat::SetClockSpeed(5); }
    ~FastClock() { plat::SetClockSpeed(1); }
};

}  // namespace

TEST(Chrono, UncalibratedReadingsAreZero) {
    CChrono chrono;
    chrono.start();
    Sleep(10);
    chrono.stop();
    EXPECT_EQ(chrono.getTime(), 0);
    EXPECT_EQ(chrono.getTotalTime(), 0);
    EXPECT_EQ(chrono.getAverageTime(), 0);
    EXPECT_EQ(chrono.getStandardDeviation(), 0);
    EXPECT_EQ(chrono.getCurrentTime(), 0);
    EXPECT_EQ(chrono.getNumber(), 1);
}

TEST(Chrono, MeasuresOnTheLayersClock) {
    FastClock fast;
    CChrono chrono;
    ASSERT_EQ(chrono.init(), 0);
    EXPECT_EQ(chrono.getNumber(), 0);

    // Three intervals of 1, 2 and 3 seconds of emulated time.
    double times[3] = {};
    for (int i = 0; i < 3; ++i) {
        chrono.start();
        Sleep(1000 * static_cast<DWORD>(i + 1));
        chrono.stop();
        times[i] = chrono.getTime();
        EXPECT_NEAR(times[i], i + 1.0, 0.25);
    }
    // A single measurement has no spread.
    CChrono one = chrono;
    one.reset();
    one.start();
    one.stop();
    EXPECT_EQ(one.getStandardDeviation(), 0);
    EXPECT_EQ(one.getNumber(), 1);

    EXPECT_EQ(chrono.getNumber(), 3);
    EXPECT_DOUBLE_EQ(chrono.getTotalTime(), times[0] + times[1] + times[2]);
    EXPECT_NEAR(chrono.getAverageTime(), chrono.getTotalTime() / 3, 0.01);
    EXPECT_NEAR(chrono.getStandardDeviation(), 1.0, 0.15);

    // The running time counts for the average, not for the sums.
    chrono.start();
    Sleep(500);
    double running = chrono.getCurrentTime();
    EXPECT_NEAR(running, 0.5, 0.25);
    EXPECT_EQ(chrono.getNumber(), 4);
    EXPECT_DOUBLE_EQ(chrono.getTotalTime(), times[0] + times[1] + times[2]);

    chrono.reset();
    EXPECT_EQ(chrono.getNumber(), 0);
    EXPECT_EQ(chrono.getTotalTime(), 0);
    EXPECT_EQ(chrono.getTime(), 0);
    EXPECT_EQ(chrono.getAverageTime(), 0);
}
