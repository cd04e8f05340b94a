#pragma once

#include "calculator/Extended.h"

#include <cfloat>
#include <cstdint>
#include <cstring>

// Whether long double is the x87 unit's extended format (a 64-bit significand) and GCC-style
// inline assembly reaches the unit: where it does, the unit is the emulation's oracle.
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && (defined(__GNUC__) || defined(__clang__))
#define CALCULATOR_HAVE_X87 1
#else
#define CALCULATOR_HAVE_X87 0
#endif

// The x87 unit's registers as the tests reach them: values in and out, the status word, and the
// two instructions that the oracle compares one by one. Where there is no x87 unit these are
// stubs, which the oracle tests skip before they reach.
namespace x87 {

struct Narrowing {
    double Value;
    FloatFlags Flags;
};

#if CALCULATOR_HAVE_X87
inline long double ToNative(Extended value)
{
    long double native = 0;
    std::memcpy(&native, &value.Significand, 8);
    std::memcpy(reinterpret_cast<char*>(&native) + 8, &value.SignExponent, 2);
    return native;
}

inline Extended FromNative(long double native)
{
    Extended value;
    std::memcpy(&value.Significand, &native, 8);
    std::memcpy(&value.SignExponent, reinterpret_cast<const char*>(&native) + 8, 2);
    return value;
}

inline void ClearFlags() { asm volatile("fnclex" ::: "memory"); }

inline std::uint16_t StatusWord()
{
    std::uint16_t status = 0;
    asm volatile("fnstsw %0" : "=am"(status)::"memory");
    return status;
}

// The six condition flags of the status word.
inline FloatFlags Flags() { return {static_cast<std::uint8_t>(StatusWord() & 0x3F)}; }

inline long double RoundToInteger(long double x)
{
    asm volatile("frndint" : "+t"(x));
    return x;
}

// Narrows with one store, and reads the status word before anything is loaded back: reloading
// a subnormal double would raise the denormal-operand flag on a real unit.
inline Narrowing ToDoubleSig53(long double x)
{
    double result = 0;
    std::uint16_t status = 0;
    asm volatile("fnclex\n\tfstpl %0\n\tfnstsw %1" : "=m"(result), "=am"(status) : "t"(x) : "st", "memory");
    return {result, {static_cast<std::uint8_t>(status & 0x3F)}};
}
#else
inline long double ToNative(Extended) { return 0; }
inline Extended FromNative(long double) { return {}; }
inline void ClearFlags() {}
inline std::uint16_t StatusWord() { return 0; }
inline FloatFlags Flags() { return {}; }
inline long double RoundToInteger(long double x) { return x; }
inline Narrowing ToDoubleSig53(long double) { return {}; }
#endif

}  // namespace x87
