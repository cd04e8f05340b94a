#pragma once

#include <cstdint>

// A value of the 80-bit extended format: SignExponent holds the sign (bit 15) and the exponent
// biased by 16383; Significand holds 64 bits with the integer bit explicit (bit 63).
// Compared with == it is compared bit for bit.
struct Extended {
    std::uint64_t Significand = 0;
    std::uint16_t SignExponent = 0;

    friend bool operator==(const Extended&, const Extended&) = default;
};

// The six conditions an operation can meet, at their bit positions in the status and
// control words, so that a control word's low six bits mask them directly.
enum class FloatCondition : std::uint8_t {
    InvalidOperation = 0x01,
    DenormalOperand = 0x02,
    ZeroDivide = 0x04,
    Overflow = 0x08,
    Underflow = 0x10,
    Inexact = 0x20,
};

// Sticky record of the conditions met.
struct FloatFlags {
    std::uint8_t Bits = 0;

    void Raise(FloatCondition condition) { Bits |= static_cast<std::uint8_t>(condition); }
    bool Has(FloatCondition condition) const { return (Bits & static_cast<std::uint8_t>(condition)) != 0; }
    friend bool operator==(const FloatFlags&, const FloatFlags&) = default;
};

// The operations below round once to a 64-bit significand, to nearest with ties to even, add
// the conditions they meet to `flags`, and return the masked response (an infinity on overflow,
// the default not-a-number on an invalid operation, a subnormal or zero on underflow).

// Widens a double exactly. A signalling not-a-number is quietened and raises InvalidOperation;
// a subnormal double raises DenormalOperand.
Extended ExtendedFromDouble(double value, FloatFlags& flags);
// The same from the double's bit pattern, which no floating-point register has touched.
Extended ExtendedFromDoubleBits(std::uint64_t bits, FloatFlags& flags);
// Widens an unsigned integer exactly.
Extended ExtendedFromUint64(std::uint64_t value);

Extended ExtendedAdd(Extended a, Extended b, FloatFlags& flags);
Extended ExtendedSubtract(Extended a, Extended b, FloatFlags& flags);
Extended ExtendedMultiply(Extended a, Extended b, FloatFlags& flags);
Extended ExtendedDivide(Extended a, Extended b, FloatFlags& flags);
// Rounds to an integral value, ties to even.
Extended ExtendedRoundToInteger(Extended a, FloatFlags& flags);
// Rounds to a 53-bit significand and the double range: a double, or an infinity on overflow.
double ExtendedToDoubleSig53(Extended a, FloatFlags& flags);

Extended ExtendedNegate(Extended a);
bool ExtendedIsNaN(Extended a);
bool ExtendedIsZero(Extended a);
bool ExtendedIsInfinity(Extended a);
// The sign bit: set for -0 and for a negative not-a-number too.
bool ExtendedIsNegative(Extended a);
// Orders two values that are not not-a-numbers: -1, 0 or +1. Zeros of both signs are equal.
int ExtendedCompare(Extended a, Extended b);
// The power of two of a finite non-zero value: 2^result <= |a| < 2^(result + 1).
int ExtendedBinaryExponent(Extended a);
// The value of an integral extended in [0, 2^64).
std::uint64_t ExtendedToUint64(Extended integral);
