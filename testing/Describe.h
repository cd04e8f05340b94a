#pragma once

#include "calculator/Extended.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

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
