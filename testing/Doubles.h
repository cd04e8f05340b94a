#pragma once

#include "calculator/Extended.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

// Tests make -0 and classify doubles by their bits: a build with -ffast-math folds a -0.0 it can
// see, a literal or a constant, into +0, and takes every double for finite. The bits of -0 are
// read from a volatile so that no value is known to fold.
inline double NegativeZero()
{
    const volatile std::uint64_t stored = std::uint64_t{1} << 63;
    const std::uint64_t bits = stored;
    return std::bit_cast<double>(bits);
}

inline bool IsFinite(double value)
{
    constexpr std::uint64_t exponent = 0x7FF0000000000000;
    return (std::bit_cast<std::uint64_t>(value) & exponent) != exponent;
}

// A double as failures show it: hexadecimal, decimal to 17 digits, and its bits.
inline std::string Describe(double value)
{
    char text[80];
    std::snprintf(text, sizeof text, "%a (%.17g, bits %016llx)", value, value,
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
    return text;
}

// An extended value as its sign-and-exponent field and significand.
inline std::string Describe(Extended value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04x:%016llx", value.SignExponent,
                  static_cast<unsigned long long>(value.Significand));
    return text;
}
