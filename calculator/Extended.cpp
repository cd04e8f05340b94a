#include "calculator/Extended.h"

#include "calculator/Uint128.h"
#include "calculator/detail/ExtendedFormat.h"

#include <bit>
#include <cassert>
#include <utility>

namespace {

using namespace extended_format;

constexpr std::uint64_t QuietBit = 0x4000000000000000;
// The result of an invalid operation between numbers: the negative quiet "indefinite".
constexpr Extended DefaultNaN{0xC000000000000000, 0xFFFF};

// significand × 2^(exponent − 63), shifted until its bit 63 is set.
Extended PackNormalized(bool sign, int exponent, std::uint64_t significand)
{
    assert(significand != 0);
    const int shift = std::countl_zero(significand);
    return Pack(sign, exponent - shift + ExponentBias, significand << shift);
}

Extended Infinity(bool sign) { return Pack(sign, InfinityExponent, IntegerBit); }
Extended Zero(bool sign) { return Pack(sign, 0, 0); }

bool IsInfinity(Extended a) { return BiasedExponentOf(a) == InfinityExponent && (a.Significand << 1) == 0; }
bool IsSignalling(Extended a) { return ExtendedIsNaN(a) && (a.Significand & QuietBit) == 0; }
bool IsDenormal(Extended a) { return BiasedExponentOf(a) == 0 && a.Significand != 0; }

std::uint64_t High(Uint128 value) { return value.High; }
std::uint64_t Low(Uint128 value) { return value.Low; }

// value >> distance, with every bit shifted out ORed into the lowest bit.
Uint128 ShiftRightJam(Uint128 value, int distance)
{
    assert(distance >= 0);
    if (distance == 0)
        return value;
    if (distance >= 128)
        return value != 0 ? 1 : 0;
    return (value >> distance) | ((value << (128 - distance)) != 0 ? 1 : 0);
}

// Rounds m × 2^(exponent − 127), m with bit 127 set, to a 64-bit significand, nearest-even.
// Tininess is judged after rounding with an unbounded exponent, as the x87 unit judges it.
Extended RoundPackSig64(bool sign, int exponent, Uint128 m, FloatFlags& flags)
{
    assert(High(m) & IntegerBit);
    constexpr Uint128 half = Uint128{1} << 63;
    int biased = exponent + ExponentBias;
    if (biased >= 1) {
        std::uint64_t significand = High(m);
        const std::uint64_t rest = Low(m);
        if (rest != 0)
            flags.Raise(FloatCondition::Inexact);
        if (RoundsUp(significand, rest, half) && ++significand == 0) {
            significand = IntegerBit;
            ++biased;
        }
        if (biased >= InfinityExponent) {
            flags.Raise(FloatCondition::Overflow);
            flags.Raise(FloatCondition::Inexact);
            return Infinity(sign);
        }
        return Pack(sign, biased, significand);
    }
    // Below the normal range: the significand loses 1 − biased bits to the fixed scale.
    const bool tiny = biased < 0 || High(m) != ~std::uint64_t{0} || !RoundsUp(High(m), Low(m), half);
    const Uint128 shifted = ShiftRightJam(m, 1 - biased);
    std::uint64_t significand = High(shifted);
    const std::uint64_t rest = Low(shifted);
    if (RoundsUp(significand, rest, half))
        ++significand;  // may reach bit 63: the smallest normal
    if (rest != 0) {
        flags.Raise(FloatCondition::Inexact);
        if (tiny)
            flags.Raise(FloatCondition::Underflow);
    }
    return Pack(sign, (significand & IntegerBit) != 0 ? 1 : 0, significand);
}

// RoundPackSig53 below the normal range: the result is a multiple of 2^-1074, the fixed point 75
// bits below the top of m, which holds the significand in its high word shifted right by 1 − biased.
double RoundPackSubnormalSig53(std::uint64_t sign, int biased, std::uint64_t significand, FloatFlags& flags)
{
    // Tiny, judged as in RoundPackSig64, unless rounding to 53 bits carries into the smallest
    // normal: that needs the biased exponent 0, the top 53 bits all ones and at least half a
    // unit below them (a significand of 0xFFFFFFFFFFFFFC00 or more), and the rounding to go up.
    const bool tiny =
        biased < 0 || significand < 0xFFFFFFFFFFFFFC00 || !RoundsUp(significand >> 11, significand & 0x7FF, HalfSig53);
    const Uint128 m = ShiftRightJam(Uint128{significand, 0}, 1 - biased);
    const Uint128 restMask = (Uint128{1} << 75) - 1;
    std::uint64_t kept = Low(m >> 75);
    const Uint128 rest = m & restMask;
    if (RoundsUp(kept, rest, Uint128{1} << 74))
        ++kept;  // reaching 2^52 makes the smallest normal, whose bits follow on directly
    if (rest != 0) {
        flags.Raise(FloatCondition::Inexact);
        if (tiny)
            flags.Raise(FloatCondition::Underflow);
    }
    return std::bit_cast<double>(sign | kept);
}

// Rounds significand × 2^(biased − 1023 − 63), significand with bit 63 set, to a double,
// nearest-even; `sign` is the double's sign bit in place. Past the largest double it overflows
// to infinity.
double RoundPackSig53(std::uint64_t sign, int biased, std::uint64_t significand, FloatFlags& flags)
{
    if (biased < 1)
        return RoundPackSubnormalSig53(sign, biased, significand, flags);
    if (biased < DoubleInfinityExponent) {
        const std::uint64_t bits = NarrowNormalSig53(biased, significand, flags);
        if (bits < DoubleInfinityBits)
            return std::bit_cast<double>(sign | bits);
    }
    flags.Raise(FloatCondition::Overflow);
    flags.Raise(FloatCondition::Inexact);
    return std::bit_cast<double>(sign | DoubleInfinityBits);
}

// The not-a-number result of an operation with a not-a-number operand: a signalling one raises
// InvalidOperation; a quiet one wins over a signalling one, else the larger significand, then
// the positive one. The result is quiet.
Extended PropagateNaN(Extended a, Extended b, FloatFlags& flags)
{
    const bool aNaN = ExtendedIsNaN(a);
    const bool bNaN = ExtendedIsNaN(b);
    const bool aSignalling = IsSignalling(a);
    const bool bSignalling = IsSignalling(b);
    if (aSignalling || bSignalling)
        flags.Raise(FloatCondition::InvalidOperation);
    Extended pick = aNaN ? a : b;
    if (aNaN && bNaN) {
        if (aSignalling != bSignalling)
            pick = aSignalling ? b : a;
        else if (a.Significand != b.Significand)
            pick = a.Significand > b.Significand ? a : b;
        else
            pick = SignOf(a) ? b : a;
    }
    pick.Significand |= QuietBit;
    return pick;
}

Extended Invalid(FloatFlags& flags)
{
    flags.Raise(FloatCondition::InvalidOperation);
    return DefaultNaN;
}

void NoteDenormals(Extended a, Extended b, FloatFlags& flags)
{
    if (IsDenormal(a) || IsDenormal(b))
        flags.Raise(FloatCondition::DenormalOperand);
}

// a + b, with b's sign flipped when `negateB`.
Extended AddSigned(Extended a, Extended b, bool negateB, FloatFlags& flags)
{
    if (ExtendedIsNaN(a) || ExtendedIsNaN(b))
        return PropagateNaN(a, b, flags);
    NoteDenormals(a, b, flags);
    const bool signA = SignOf(a);
    const bool signB = SignOf(b) != negateB;
    if (IsInfinity(a)) {
        if (IsInfinity(b) && signA != signB)
            return Invalid(flags);
        return a;
    }
    if (IsInfinity(b))
        return Infinity(signB);
    if (ExtendedIsZero(a) && ExtendedIsZero(b))
        return Zero(signA && signB);
    if (ExtendedIsZero(b))
        return a;
    if (ExtendedIsZero(a))
        return Pack(signB, BiasedExponentOf(b), b.Significand);

    UnpackedExtended x = Unpack(a);
    UnpackedExtended y = Unpack(b);
    y.Sign = signB;
    if (x.Exponent < y.Exponent || (x.Exponent == y.Exponent && x.Significand < y.Significand))
        std::swap(x, y);
    // Bit 126 is the larger operand's leading bit; bit 127 takes the carry of a sum.
    const Uint128 larger = Uint128{x.Significand} << 63;
    const Uint128 smaller = ShiftRightJam(Uint128{y.Significand} << 63, x.Exponent - y.Exponent);
    const Uint128 m = x.Sign == y.Sign ? larger + smaller : larger - smaller;
    if (m == 0)
        return Zero(false);
    const int shift = CountLeadingZeros(m);
    return RoundPackSig64(x.Sign, x.Exponent + 1 - shift, m << shift, flags);
}

}  // namespace

bool ExtendedIsNaN(Extended a) { return BiasedExponentOf(a) == InfinityExponent && (a.Significand << 1) != 0; }
bool ExtendedIsZero(Extended a) { return a.Significand == 0 && BiasedExponentOf(a) != InfinityExponent; }
bool ExtendedIsInfinity(Extended a) { return IsInfinity(a); }
bool ExtendedIsNegative(Extended a) { return SignOf(a); }
Extended ExtendedNegate(Extended a) { return {a.Significand, static_cast<std::uint16_t>(a.SignExponent ^ 0x8000)}; }

Extended ExtendedFromDouble(double value, FloatFlags& flags)
{
    return ExtendedFromDoubleBits(std::bit_cast<std::uint64_t>(value), flags);
}

Extended ExtendedFromDoubleBits(std::uint64_t bits, FloatFlags& flags)
{
    const auto [sign, exponent, fraction] = DecodeDouble(bits);
    if (exponent == DoubleInfinityExponent) {
        if (fraction == 0)
            return Infinity(sign);
        Extended nan = Pack(sign, InfinityExponent, IntegerBit | (fraction << 11));
        if (IsSignalling(nan)) {
            flags.Raise(FloatCondition::InvalidOperation);
            nan.Significand |= QuietBit;
        }
        return nan;
    }
    if (exponent == 0) {
        if (fraction == 0)
            return Zero(sign);
        flags.Raise(FloatCondition::DenormalOperand);
        // fraction × 2^-1074, and 2^-1074 = 2^(−1011 − 63).
        return PackNormalized(sign, -1011, fraction);
    }
    return Pack(sign, exponent - DoubleExponentBias + ExponentBias, IntegerBit | (fraction << 11));
}

Extended ExtendedFromUint64(std::uint64_t value)
{
    if (value == 0)
        return Zero(false);
    return PackNormalized(false, 63, value);
}

Extended ExtendedAdd(Extended a, Extended b, FloatFlags& flags) { return AddSigned(a, b, false, flags); }
Extended ExtendedSubtract(Extended a, Extended b, FloatFlags& flags) { return AddSigned(a, b, true, flags); }

Extended ExtendedMultiply(Extended a, Extended b, FloatFlags& flags)
{
    if (ExtendedIsNaN(a) || ExtendedIsNaN(b))
        return PropagateNaN(a, b, flags);
    NoteDenormals(a, b, flags);
    const bool sign = SignOf(a) != SignOf(b);
    if (IsInfinity(a) || IsInfinity(b)) {
        if (ExtendedIsZero(a) || ExtendedIsZero(b))
            return Invalid(flags);
        return Infinity(sign);
    }
    if (ExtendedIsZero(a) || ExtendedIsZero(b))
        return Zero(sign);
    const UnpackedExtended x = Unpack(a);
    const UnpackedExtended y = Unpack(b);
    // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128).
    Uint128 m = Multiply64To128(x.Significand, y.Significand);
    int exponent = x.Exponent + y.Exponent + 1;
    if ((High(m) & IntegerBit) == 0) {
        m <<= 1;
        --exponent;
    }
    return RoundPackSig64(sign, exponent, m, flags);
}

Extended ExtendedDivide(Extended a, Extended b, FloatFlags& flags)
{
    if (ExtendedIsNaN(a) || ExtendedIsNaN(b))
        return PropagateNaN(a, b, flags);
    const bool sign = SignOf(a) != SignOf(b);
    // A zero divisor is judged before a denormal dividend is noted.
    if (ExtendedIsZero(b) && !IsInfinity(a)) {
        if (ExtendedIsZero(a))
            return Invalid(flags);
        flags.Raise(FloatCondition::ZeroDivide);
        return Infinity(sign);
    }
    NoteDenormals(a, b, flags);
    if (IsInfinity(a)) {
        if (IsInfinity(b))
            return Invalid(flags);
        return Infinity(sign);
    }
    if (IsInfinity(b) || ExtendedIsZero(a))
        return Zero(sign);
    const UnpackedExtended x = Unpack(a);
    const UnpackedExtended y = Unpack(b);
    // Long division in two 64-bit steps: quotient ≈ x / y × 2^128, remainder kept as sticky.
    // x ≥ y gives a 65-bit first step, whose top bit is taken off before dividing.
    const bool above = x.Significand >= y.Significand;
    std::uint64_t remainder = 0;
    const Uint128 dividend{above ? x.Significand - y.Significand : x.Significand, 0};
    const std::uint64_t high = Divide128By64(dividend, y.Significand, remainder);
    const std::uint64_t low = Divide128By64({remainder, 0}, y.Significand, remainder);
    const bool sticky = remainder != 0;
    Uint128 m;
    int exponent = x.Exponent - y.Exponent;
    if (above) {
        m = (Uint128{1, high} << 63) | (low >> 1) | ((low & 1) != 0 || sticky ? 1u : 0u);
    } else {
        m = Uint128{high, low} | (sticky ? 1u : 0u);
        --exponent;
    }
    return RoundPackSig64(sign, exponent, m, flags);
}

Extended ExtendedRoundToInteger(Extended a, FloatFlags& flags)
{
    if (ExtendedIsNaN(a))
        return PropagateNaN(a, a, flags);
    if (IsInfinity(a) || ExtendedIsZero(a))
        return a;
    if (IsDenormal(a))
        flags.Raise(FloatCondition::DenormalOperand);
    const UnpackedExtended x = Unpack(a);
    if (x.Exponent >= 63)
        return a;
    if (x.Exponent < -1) {
        flags.Raise(FloatCondition::Inexact);
        return Zero(x.Sign);
    }
    // Integer part in the high word, fraction in the low word.
    const Uint128 fixed = Uint128{x.Significand, 0} >> (63 - x.Exponent);
    const std::uint64_t integer = High(fixed);
    const std::uint64_t rest = Low(fixed);
    if (rest == 0)
        return a;
    flags.Raise(FloatCondition::Inexact);
    const std::uint64_t rounded = integer + (RoundsUp(integer, rest, Uint128{1} << 63) ? 1 : 0);
    if (rounded == 0)
        return Zero(x.Sign);
    return PackNormalized(x.Sign, 63, rounded);
}

double ExtendedToDoubleSig53(Extended a, FloatFlags& flags)
{
    const std::uint64_t sign = SignOf(a) ? DoubleSignBit : 0;
    // The common case first: with its integer bit set and its exponent within the double's normal
    // range, a value is finite and not zero, and Unpack would return its own fields.
    const int direct = BiasedExponentOf(a) - ExponentBias + DoubleExponentBias;
    if (direct >= 1 && direct < DoubleInfinityExponent && (a.Significand & IntegerBit) != 0)
        return RoundPackSig53(sign, direct, a.Significand, flags);
    if (ExtendedIsNaN(a)) {
        if (IsSignalling(a))
            flags.Raise(FloatCondition::InvalidOperation);
        return std::bit_cast<double>(sign | 0x7FF8000000000000 | ((a.Significand >> 11) & DoubleFractionMask));
    }
    if (IsInfinity(a))
        return std::bit_cast<double>(sign | DoubleInfinityBits);
    if (ExtendedIsZero(a))
        return std::bit_cast<double>(sign);
    const UnpackedExtended x = Unpack(a);
    return RoundPackSig53(sign, x.Exponent + DoubleExponentBias, x.Significand, flags);
}

int ExtendedCompare(Extended a, Extended b)
{
    assert(!ExtendedIsNaN(a) && !ExtendedIsNaN(b));
    if (ExtendedIsZero(a) && ExtendedIsZero(b))
        return 0;
    const bool signA = SignOf(a) && !ExtendedIsZero(a);
    const bool signB = SignOf(b) && !ExtendedIsZero(b);
    if (signA != signB)
        return signA ? -1 : 1;
    // Same sign: magnitudes order as (biased exponent, significand).
    const auto magnitude = [](Extended x) {
        return Uint128{static_cast<std::uint64_t>(BiasedExponentOf(x)), x.Significand};
    };
    const Uint128 ma = magnitude(a);
    const Uint128 mb = magnitude(b);
    if (ma == mb)
        return 0;
    return (ma < mb) != signA ? -1 : 1;
}

int ExtendedBinaryExponent(Extended a) { return Unpack(a).Exponent; }

std::uint64_t ExtendedToUint64(Extended integral)
{
    if (ExtendedIsZero(integral))
        return 0;
    const UnpackedExtended x = Unpack(integral);
    assert(!x.Sign && x.Exponent >= 0 && x.Exponent <= 63);
    return x.Significand >> (63 - x.Exponent);
}
