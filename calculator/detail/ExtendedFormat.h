#pragma once

// The extended and double formats' fields, the unpacked form, rounding to nearest with ties to
// even, and the narrowing of a normal value to 53 bits: for Extended.cpp and the fast paths, which
// compose these rather than spell them again.
#include "calculator/Extended.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <type_traits>

namespace extended_format {

inline constexpr int ExponentBias = 16383;
inline constexpr int InfinityExponent = 0x7FFF;
inline constexpr std::uint64_t IntegerBit = 0x8000000000000000;

constexpr bool SignOf(Extended a) { return (a.SignExponent >> 15) != 0; }
constexpr int BiasedExponentOf(Extended a) { return a.SignExponent & 0x7FFF; }

constexpr Extended Pack(bool sign, int biasedExponent, std::uint64_t significand)
{
    return {significand, static_cast<std::uint16_t>((sign ? 0x8000 : 0) | biasedExponent)};
}

// A finite non-zero value as Significand × 2^(Exponent − 63), Significand with bit 63 set.
struct UnpackedExtended {
    bool Sign = false;
    int Exponent = 0;
    std::uint64_t Significand = 0;
};

constexpr UnpackedExtended Unpack(Extended a)
{
    assert(a.Significand != 0 && BiasedExponentOf(a) != InfinityExponent);
    // A denormal has the scale of the smallest normal, with leading zeros.
    const int biased = BiasedExponentOf(a) == 0 ? 1 : BiasedExponentOf(a);
    const int shift = std::countl_zero(a.Significand);
    return {SignOf(a), biased - ExponentBias - shift, a.Significand << shift};
}

// Unpack for a value known to be normal: its fields as they are.
constexpr UnpackedExtended UnpackNormal(Extended a)
{
    return {SignOf(a), BiasedExponentOf(a) - ExponentBias, a.Significand};
}

// The inverse of UnpackNormal, for an exponent in the normal range.
constexpr Extended PackNormal(UnpackedExtended x) { return Pack(x.Sign, x.Exponent + ExponentBias, x.Significand); }

// Whether `kept`, followed by the dropped bits `rest`, rounds up to nearest with ties to even;
// `half` is half a unit of kept's last bit, on rest's scale.
template <typename Bits>
constexpr bool RoundsUp(std::uint64_t kept, std::type_identity_t<Bits> rest, Bits half)
{
    return rest > half || (rest == half && (kept & 1) != 0);
}

// The double's fields.
inline constexpr int DoubleExponentBias = 1023;
inline constexpr int DoubleInfinityExponent = 0x7FF;
inline constexpr std::uint64_t DoubleSignBit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t DoubleFractionMask = 0xFFFFFFFFFFFFF;
inline constexpr std::uint64_t DoubleInfinityBits = std::uint64_t{DoubleInfinityExponent} << 52;

struct DoubleFields {
    bool Sign = false;
    int BiasedExponent = 0;
    std::uint64_t Fraction = 0;  // the 52 stored bits, without the implicit one
};

constexpr DoubleFields DecodeDouble(std::uint64_t bits)
{
    return {(bits >> 63) != 0, static_cast<int>((bits >> 52) & DoubleInfinityExponent), bits & DoubleFractionMask};
}

// A double keeps 53 of the 64 significand bits; the low 11 are rounded off, and this is half a
// unit of the last bit kept.
inline constexpr std::uint64_t HalfSig53 = 0x400;

// The bits of significand × 2^(biased − 1023 − 63), significand with bit 63 set and biased from 1
// to 0x7FE, rounded to 53 bits, nearest-even, without the sign; Inexact into `flags` when bits are
// lost. A carry out of the 53 bits steps the exponent field, to infinity's past the largest double:
// the caller judges overflow.
inline std::uint64_t NarrowNormalSig53(int biased, std::uint64_t significand, FloatFlags& flags)
{
    std::uint64_t kept = significand >> 11;
    const std::uint64_t rest = significand & 0x7FF;
    if (rest != 0)
        flags.Raise(FloatCondition::Inexact);
    kept += RoundsUp(kept, rest, HalfSig53) ? 1u : 0u;
    // kept is 2^52 to 2^53: its integer bit adds one to the field below it.
    return (static_cast<std::uint64_t>(biased - 1) << 52) + kept;
}

}  // namespace extended_format
