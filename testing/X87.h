#pragma once

#include <cfloat>

// Whether long double is the x87 unit's extended format (a 64-bit significand) and GCC-style
// inline assembly reaches the unit: where it does, the unit is the emulation's oracle.
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && (defined(__GNUC__) || defined(__clang__))
#define CALCULATOR_HAVE_X87 1
#else
#define CALCULATOR_HAVE_X87 0
#endif
