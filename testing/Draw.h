#pragma once

#include "testing/Doubles.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

// Random draws from a fixed seed for the tests and the golden corpus's maker. Every draw comes
// from the generator's raw words alone, which every standard library produces alike (its
// distributions differ), so that a seed gives the same cases everywhere.
class TDraw {
public:
    explicit TDraw(std::uint64_t seed) : Random(seed) {}

    std::uint64_t Bits() { return Random(); }
    // 0 to n − 1, of n's own type.
    template <typename N>
    N Below(N n)
    {
        return static_cast<N>(Random() % static_cast<std::uint64_t>(n));
    }
    bool OneIn(int n) { return Below(n) == 0; }
    // low to high, both included.
    int Between(int low, int high) { return low + Below(high - low + 1); }

    // A double of any finite bit pattern, told by its bits, as under -ffast-math too.
    double AnyFinite()
    {
        for (;;) {
            const double value = std::bit_cast<double>(Bits());
            if (IsFinite(value))
                return value;
        }
    }

private:
    std::mt19937_64 Random;
};

// printf's text of `value` with 17 significant digits, which reads back as the same double.
inline std::string Printed17(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}
