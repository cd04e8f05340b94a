#pragma once

#include "calculator/Extended.h"

// Extended values nearest to powers of ten: F1[i] = 10^i, F2[j] = 10^(32 j), F3[m] = 10^(512 m).
// F2[0] and F3[0] are unused.
extern const Extended F1[32];
extern const Extended F2[16];
extern const Extended F3[10];

// x × 10^k in the extended format under the current environment: at most three products
// (k > 0) or quotients (k < 0) by table entries, each rounded; zero when k <= -5120.
// Needs k <= 5119.
Extended ScaleByPowerOfTen(Extended x, int k);
