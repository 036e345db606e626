// CChrono: counter ticks in, seconds out.
#include "Chrono.h"

#include <cmath>
#include <cstdint>

namespace {

// Sums of squares wrap in 64 bits, as they always have; unsigned arithmetic
// makes that wrap defined.
LONGLONG Wrapping(uint64_t value) { return static_cast<LONGLONG>(value); }

}  // namespace

CChrono::CChrono()
    : m_start(0),
      m_stop(0),
      m_frequency(0),
      m_lastStart(0),
      m_lastStop(0),
      m_sum(0),
      m_sumOfSquares(0),
      m_interval(0),
      m_runningInterval(0),
      m_calibratedFrequency(0),
      m_frequencySquared(0),
      m_overhead(0),
      m_standardDeviation(0),
      m_average(0),
      m_number(0) {}

LONGLONG CChrono::ReadCounter() {
    LARGE_INTEGER count{};
    ::QueryPerformanceCounter(&count);
    return count.QuadPart;
}

int CChrono::init() {
    // Cleared first, so that a failed recalibration makes the time readings 0 instead of leaving
    // them on an old frequency.
    m_calibratedFrequency = 0;
    LARGE_INTEGER frequency{};
    if (!::QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return -1;
    m_frequency = frequency.QuadPart;
    m_frequencySquared = Wrapping(static_cast<uint64_t>(m_frequency) * m_frequency);
    m_start = ReadCounter();
    // m_stop keeps the last of eleven reads, so the span covers the cost of eleven. With 55 ticks
    // at 10 MHz the overhead is 55 / 11 / 10,000,000 = 0.5 microseconds.
    for (int i = 0; i < 11; ++i) m_stop = ReadCounter();
    // The calibration span stays in m_interval, so getTime reports it until the next stop or
    // reset.
    m_interval = m_stop - m_start;
    m_overhead = static_cast<double>(m_interval) / 11.0 / static_cast<double>(m_frequency);
    m_calibratedFrequency = m_frequency;
    return 0;
}

// m_start is left alone: a measurement under way goes on, and the next stop still counts from its
// start.
void CChrono::reset() {
    m_number = 0;
    m_sum = 0;
    m_sumOfSquares = 0;
    m_interval = 0;
}

void CChrono::start() {
    m_start = ReadCounter();
    m_lastStart = m_start;
}

// m_start is not cleared, so a second stop without a new start adds another interval measured from
// the same start.
void CChrono::stop() {
    m_stop = ReadCounter();
    m_lastStop = m_stop;
    ++m_number;
    m_interval = m_stop - m_start;
    m_sum += m_interval;
    m_sumOfSquares =
        Wrapping(static_cast<uint64_t>(m_sumOfSquares) +
                 static_cast<uint64_t>(m_interval) * static_cast<uint64_t>(m_interval));
}

double CChrono::getCurrentTime() {
    if (m_calibratedFrequency == 0) return 0;
    m_runningInterval = ReadCounter() - m_start;
    ++m_number;
    return static_cast<double>(m_runningInterval) / static_cast<double>(m_calibratedFrequency);
}

double CChrono::getTime() {
    if (m_calibratedFrequency == 0) return 0;
    return static_cast<double>(m_interval) / static_cast<double>(m_calibratedFrequency);
}

double CChrono::getTotalTime() {
    if (m_calibratedFrequency == 0) return 0;
    return static_cast<double>(m_sum) / static_cast<double>(m_calibratedFrequency);
}

double CChrono::getAverageTime() {
    if (m_calibratedFrequency == 0 || m_number == 0) return 0;
    // With 3000 ticks summed over 3 measurements at 10 MHz, this is 3000 / (10,000,000 * 3) = 100
    // microseconds, less the overhead.
    m_average = static_cast<double>(m_sum) /
                    (static_cast<double>(m_calibratedFrequency) * static_cast<double>(m_number)) -
                m_overhead;
    return m_average;
}

double CChrono::getStandardDeviation() {
    // The n - 1 divisor below needs at least two measurements.
    if (m_calibratedFrequency == 0 || m_number < 2 || m_overhead == 0) return 0;
    const uint64_t sum = static_cast<uint64_t>(m_sum);
    // The sample variance comes from the running sums alone: (sum of squares - sum * sum / n) / (n
    // - 1). Intervals of 100, 200 and 300 ticks give 140,000 - 360,000 / 3 = 20,000, then 20,000 /
    // 2 = 10,000, whose root is 100 ticks. Dividing by the squared frequency inside the root turns
    // ticks into seconds.
    const uint64_t meanSquare = sum * sum / static_cast<uint64_t>(m_number);
    const double spread =
        static_cast<double>(Wrapping(static_cast<uint64_t>(m_sumOfSquares) - meanSquare));
    const double scale =
        static_cast<double>(m_number - 1) * static_cast<double>(m_frequencySquared);
    m_standardDeviation = std::sqrt(std::fabs(spread / scale));
    return m_standardDeviation;
}

double CChrono::getNumber() { return m_number; }
