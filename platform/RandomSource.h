#pragma once

#include <cstdint>
#include <functional>

// The pseudo-random fractions of the deal. Every draw re-seeds from a
// nanosecond clock, mixed with the number of the draw, so two draws within
// one tick of the clock still differ.
class RandomSource
{
public:
    using Clock = std::function<std::uint64_t()>;  // nanoseconds

    explicit RandomSource(Clock clock = steadyNanoseconds);

    // Re-seeds, then gives the next fraction r, 0 <= r < 1.
    float nextFraction();

    // The top 24 bits as a fraction: every value a float holds exactly, the
    // largest 1 - 2^-24, never 1.
    static float fractionFromBits(std::uint64_t bits);

    // One step of splitmix64: advances state and gives its mixed output.
    static std::uint64_t splitmix64(std::uint64_t &state);

    static std::uint64_t steadyNanoseconds();

private:
    Clock m_clock;
    std::uint64_t m_draws = 0;
};
