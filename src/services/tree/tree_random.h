#pragma once

#include <cstdint>

namespace vorela {

// A small seeded generator (SplitMix64) that gives the same sequence for a seed on every run, compiler and
// standard library. The tree's shape depends on it bit for bit, so its arithmetic must never change.
class TreeRandom
{
public:
    explicit TreeRandom(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t nextBits()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A double in [0, 1): the top 53 bits of one step.
    double nextDouble() { return static_cast<double>(nextBits() >> 11) * 0x1.0p-53; }

    // An int from 0 to bound - 1 (bound >= 1), by one step scaled with a multiply and shift.
    int nextInt(int bound)
    {
        const std::uint64_t high = nextBits() >> 32;
        return static_cast<int>((high * static_cast<std::uint64_t>(bound)) >> 32);
    }

    // One double draw r turned into lo + r * (hi - lo).
    double between(double lo, double hi) { return lo + nextDouble() * (hi - lo); }

private:
    std::uint64_t m_state;
};

} // namespace vorela
