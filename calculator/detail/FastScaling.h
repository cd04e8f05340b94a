#pragma once

// ScaleByPowerOfTen's steps done on integers, for the two conversions' fast paths. Inline: the
// conversions take them once per number, and a call would cost a good part of the work. Why each
// step rounds as the general one does: docs/architecture.md, "Fast paths".
#include "calculator/Extended.h"
#include "calculator/PowerOfTen.h"
#include "calculator/Uint128.h"
#include "calculator/detail/ExtendedFormat.h"

#include <array>
#include <bit>
#include <cstdint>

// The powers of ten that the steps reach: those the F1 and F2 tables make, |k| below 512.
inline constexpr int FastPowerOfTenLimit = 512;

namespace fast {

// The steps' values are positive and normal.
using extended_format::UnpackedExtended;

// floor(2^191 / D) for a table entry's significand D > 2^63: 2^127 < R < 2^128.
constexpr Uint128 Reciprocal(std::uint64_t d)
{
    std::uint64_t remainder = 0;
    const std::uint64_t high = portable::Divide128By64({std::uint64_t{1} << 63, 0}, d, remainder);
    const std::uint64_t low = portable::Divide128By64({remainder, 0}, d, remainder);
    return {high, low};
}

template <std::size_t Size>
constexpr std::array<Uint128, Size> ReciprocalsOf(const Extended (&table)[Size])
{
    std::array<Uint128, Size> reciprocals{};
    for (std::size_t i = 1; i < Size; ++i)  // entry 0 is 1 or unused
        reciprocals[i] = Reciprocal(table[i].Significand);
    return reciprocals;
}

inline constexpr std::array<Uint128, std::size(F1)> F1Reciprocals = ReciprocalsOf(F1);
inline constexpr std::array<Uint128, std::size(F2)> F2Reciprocals = ReciprocalsOf(F2);

// A product or quotient of two significands scaled to 128 bits, its top bit 127 or 126, shifted
// up to 127 when it is 126; `exponent` steps down with it. Without a branch: which it is, is a
// coin toss.
inline Uint128 NormalizeByOne(Uint128 n, int& exponent)
{
    const std::uint64_t low = 1 - (n.High >> 63);  // 1 when the top bit is 126
    exponent -= static_cast<int>(low);
    return {(n.High << low) | ((n.Low >> 63) & low), n.Low << low};
}

// kept × 2^(exponent − 63), plus one unit when `up`: a carry out makes 2^63 one exponent higher.
inline UnpackedExtended RoundedUp(std::uint64_t kept, int exponent, bool up)
{
    kept += up ? 1 : 0;
    if (kept == 0) {
        kept = extended_format::IntegerBit;
        ++exponent;
    }
    return {.Exponent = exponent, .Significand = kept};
}

inline constexpr std::uint64_t Half = std::uint64_t{1} << 63;

// x × entry as ExtendedMultiply gives it, where the product is normal: X × D of the two
// significands is exact in 128 bits, and rounding it once to 64 bits is the product's one
// rounding; Inexact when the bits below those 64 are not all zero.
inline UnpackedExtended Product(UnpackedExtended x, UnpackedExtended entry, bool& inexact)
{
    // X × D × 2^(e − 126) for e the sum of the exponents: (X × D / 2^64) × 2^(e + 1 − 63).
    int exponent = x.Exponent + entry.Exponent + 1;
    const Uint128 n = NormalizeByOne(Multiply64To128(x.Significand, entry.Significand), exponent);
    inexact |= n.Low != 0;
    return RoundedUp(n.High, exponent, extended_format::RoundsUp(n.High, n.Low, Half));
}

// x / entry as ExtendedDivide gives it, where the quotient is normal, from x's significand times
// `reciprocal`, unless it lies too close to the halfway point between two extendeds or is a tie:
// then `answered` is false. Inexact when the rounded quotient times entry is not x.
inline UnpackedExtended Quotient(UnpackedExtended x, UnpackedExtended entry, Uint128 reciprocal, bool& inexact,
                                 bool& answered)
{
    const std::uint64_t m = x.Significand;
    const Uint128 high = Multiply64To128(m, reciprocal.High);
    int exponent = x.Exponent - entry.Exponent;
    const Uint128 a = NormalizeByOne(high + Uint128{Multiply64To128(m, reciprocal.Low).High}, exponent);
    constexpr std::uint64_t margin = 4;
    answered &= a.Low > Half || a.Low + margin <= Half;
    const UnpackedExtended q = RoundedUp(a.High, exponent, extended_format::RoundsUp(a.High, a.Low, Half));
    const int t = 63 + x.Exponent - entry.Exponent - q.Exponent;
    inexact |= Multiply64To128(q.Significand, entry.Significand) != Uint128{m} << t;
    return q;
}

// ScaleByPowerOfTen(PackNormal(x), k) for |k| < FastPowerOfTenLimit, where every step's result is
// normal: the same factors from F1 and F2 in the same order, each step rounded as its operation
// rounds it (F1[0], the factor 1 that the general steps apply too, changes nothing). Each step's
// one possible condition is Inexact, which `inexact` collects, without a branch: a caller that
// drops it, as the scan does, leaves the compiler free to drop its work (the quotient's second
// product) too. `answered` is false where a quotient must be left to the general steps.
inline UnpackedExtended ScaleNormal(UnpackedExtended x, int k, bool& inexact, bool& answered)
{
    const bool divide = k < 0;
    const int n = divide ? -k : k;
    answered = true;
    const auto apply = [&](UnpackedExtended value, const Extended& entry, Uint128 reciprocal) {
        const UnpackedExtended factor = extended_format::UnpackNormal(entry);
        return divide ? Quotient(value, factor, reciprocal, inexact, answered) : Product(value, factor, inexact);
    };
    const auto i = static_cast<std::size_t>(n % 32);
    const auto j = static_cast<std::size_t>(n / 32);
    if (i != 0)
        x = apply(x, F1[i], F1Reciprocals[i]);
    if (j != 0)
        x = apply(x, F2[j], F2Reciprocals[j]);
    return x;
}

}  // namespace fast

// Where it can tell, ScaleByPowerOfTen(ExtendedFromUint64(m), k) without its conditions. m × 10^k
// lies between 10^-511 and 2^64 × 10^511, so that every step stays normal far inside the
// extended range. `answered` is false, and the result meaningless, for |k| of FastPowerOfTenLimit
// or more, or a quotient that the general steps must decide.
inline Extended ScaleUint64ByPowerOfTen(std::uint64_t m, int k, bool& answered)
{
    answered = k > -FastPowerOfTenLimit && k < FastPowerOfTenLimit;
    if (!answered || m == 0)
        return {};
    const int shift = std::countl_zero(m);
    fast::UnpackedExtended x{.Exponent = 63 - shift, .Significand = m << shift};
    bool inexact = false;
    if (k != 0)
        x = fast::ScaleNormal(x, k, inexact, answered);
    return extended_format::PackNormal(x);
}
