#pragma once

#include "calculator/Extended.h"

#include <cstdint>

// Extended values nearest to powers of ten: F1[i] = 10^i, F2[j] = 10^(32 j), F3[m] = 10^(512 m).
// F2[0] and F3[0] are unused.
extern const Extended F1[32];
extern const Extended F2[16];
extern const Extended F3[10];

// One entry of each table gives |k| = 512 m + 32 j + i up to 512 × 9 + 32 × 15 + 31 = 5119: the
// tables reach every |k| below 10 × 512.
inline constexpr int PowerOfTenLimit = 5120;

// x × 10^k in the extended format under the current environment: at most three products
// (k > 0) or quotients (k < 0) by table entries, each rounded; zero when k <= -PowerOfTenLimit.
// Needs k < PowerOfTenLimit.
Extended ScaleByPowerOfTen(Extended x, int k);

// The powers of ten of which a 64-bit significand holds 5^k, so that 10^k is an exact extended.
inline constexpr int ExactPowerOfTenLimit = 27;

// 5^k for 0 <= k <= ExactPowerOfTenLimit.
std::uint64_t PowerOfFive(int k);

// Where it can tell, ScaleByPowerOfTen(ExtendedFromUint64(m), k) without its conditions: one
// exact 128-bit product or a 128-bit reciprocal quotient, rounded once. `answered` is false, and
// the result meaningless, for |k| above ExactPowerOfTenLimit or a quotient that the general steps
// must decide. (Returned by value: the caller keeps it in registers.)
Extended ScaleUint64ByPowerOfTen(std::uint64_t m, int k, bool& answered);
