// CChrono: a stopwatch on the high-resolution performance counter, which also
// gives the mean and the standard deviation of repeated measurements. Every
// reading is 0 until init has calibrated it. One object belongs to one thread.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CChrono {
public:
    CChrono();

    // Calibrates: the counter's frequency and the cost of one counter read.
    // 0 on success, -1 when the system has no performance counter.
    int init();
    // Forgets the measurements; the calibration stays.
    void reset();
    void start();
    // Ends a measurement: it counts and adds to the sums.
    void stop();

    // Seconds since start, without stopping; counts as a measurement for the
    // average but adds nothing to the sums.
    double getCurrentTime();
    // The last interval, and the sum of the intervals, in seconds.
    double getTime();
    double getTotalTime();
    // The mean interval less the calibrated overhead of one read, in seconds.
    double getAverageTime();
    double getStandardDeviation();
    double getNumber();

private:
    static LONGLONG ReadCounter();

    LONGLONG m_start;
    LONGLONG m_stop;
    LONGLONG m_frequency;
    LONGLONG m_lastStart;
    LONGLONG m_lastStop;
    LONGLONG m_sum;
    LONGLONG m_sumOfSquares;  // low 64 bits of each square
    LONGLONG m_interval;
    LONGLONG m_runningInterval;
    LONGLONG m_calibratedFrequency;  // 0 until init has succeeded
    LONGLONG m_frequencySquared;
    double m_overhead;  // seconds per counter read
    double m_standardDeviation;
    double m_average;
    int m_number;
};
