/*
 * Hashes a fresh seed through one splitmix64 step per draw and scales the result to a float, so
 * only m_draws carries over between draws.
 */
#include "platform/RandomSource.h"

#include <chrono>
#include <utility>

namespace {
constexpr std::uint64_t GoldenGamma = 0x9E3779B97F4A7C15ull;
}

RandomSource::RandomSource(Clock clock) : m_clock(std::move(clock)) {}

float RandomSource::nextFraction()
{
    // The counter steps before the multiplication, so the first draw mixes in GoldenGamma itself,
    // not 0.
    std::uint64_t seed = m_clock() ^ (++m_draws * GoldenGamma);
    return fractionFromBits(splitmix64(seed));
}

float RandomSource::fractionFromBits(std::uint64_t bits)
{
    return float(bits >> 40) * (1.0f / 16777216.0f);
}

std::uint64_t RandomSource::splitmix64(std::uint64_t &state)
{
    std::uint64_t z = (state += GoldenGamma);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t RandomSource::steadyNanoseconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}
