#pragma once

#include "calculator/ExactPowerOfTen.h"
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
