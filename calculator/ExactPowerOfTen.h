#pragma once

// Scaling by the powers of ten that a 64-bit significand holds exactly. Inline: both conversions
// take this path once per number, and a call would cost a good part of the work.
#include "calculator/Extended.h"
#include "calculator/Uint128.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>

// The powers of ten of which a 64-bit significand holds 5^k, so that 10^k is an exact extended.
inline constexpr int ExactPowerOfTenLimit = 27;

namespace exact {

inline constexpr int ExtendedBias = 16383;

// 5^k for k up to ExactPowerOfTenLimit; 5^27 < 2^63, and 5^28 would not fit.
inline constexpr std::array<std::uint64_t, ExactPowerOfTenLimit + 1> PowersOfFive = [] {
    std::array<std::uint64_t, ExactPowerOfTenLimit + 1> powers{};
    std::uint64_t power = 1;
    for (auto& entry : powers) {
        entry = power;
        power *= 5;
    }
    return powers;
}();
static_assert(PowersOfFive[ExactPowerOfTenLimit] < (std::uint64_t{1} << 63));

// 5^k = Significand × 2^(Exponent − 63): the significand of 10^k, 5^k shifted up to bit 63.
struct FivePower {
    std::uint64_t Significand = 0;
    int Exponent = 0;
};

inline constexpr std::array<FivePower, ExactPowerOfTenLimit + 1> FivePowers = [] {
    std::array<FivePower, ExactPowerOfTenLimit + 1> powers{};
    for (std::size_t k = 0; k < powers.size(); ++k) {
        const int shift = std::countl_zero(PowersOfFive[k]);
        powers[k] = {PowersOfFive[k] << shift, 63 - shift};
    }
    return powers;
}();

// floor(2^191 / D) for D = FivePowers[k].Significand: 2^127 < R < 2^128.
inline constexpr std::array<Uint128, ExactPowerOfTenLimit + 1> Reciprocals = [] {
    std::array<Uint128, ExactPowerOfTenLimit + 1> reciprocals{};
    for (std::size_t k = 1; k < reciprocals.size(); ++k) {
        const std::uint64_t d = FivePowers[k].Significand;
        std::uint64_t remainder = 0;
        const std::uint64_t high = portable::Divide128By64({std::uint64_t{1} << 63, 0}, d, remainder);
        const std::uint64_t low = portable::Divide128By64({remainder, 0}, d, remainder);
        reciprocals[k] = {high, low};
    }
    return reciprocals;
}();

// A 128-bit product or quotient of two significands, its top bit 127 or 126, shifted up to 127
// when it is 126; `exponent` steps down with it. Without a branch: which it is, is a coin toss.
inline Uint128 NormalizeByOne(Uint128 n, int& exponent)
{
    const std::uint64_t low = 1 - (n.High >> 63);  // 1 when the top bit is 126
    exponent -= static_cast<int>(low);
    return {(n.High << low) | ((n.Low >> 63) & low), n.Low << low};
}

// Packs kept × 2^(exponent − 63), rounded up when `up`, as a positive normal extended.
inline Extended PackRounded(std::uint64_t kept, int exponent, bool up)
{
    kept += up ? 1 : 0;
    if (kept == 0) {
        kept = std::uint64_t{1} << 63;
        ++exponent;
    }
    return {kept, static_cast<std::uint16_t>(exponent + ExtendedBias)};
}

// Whether n, its top bit at 127, rounds up to 64 bits: nearest, ties to even.
inline bool RoundsUpTo64(Uint128 n)
{
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    return n.Low > half || (n.Low == half && (n.High & 1) != 0);
}

// m × 10^k for 1 <= k <= ExactPowerOfTenLimit, as Multiply(ExtendedFromUint64(m), F1[k]) gives
// it. F1[k] is exactly 10^k = 5^k × 2^k, and m × 5^k < 2^64 × 2^63 is one exact 128-bit product
// (of m and 5^k both shifted up to bit 63), so rounding it once to 64 bits, to nearest with ties
// to even, is the product's one rounding. Its magnitude, below 2^154, is far inside the extended
// range. Needs m != 0.
inline Extended ProductByExactPowerOfTen(std::uint64_t m, int k)
{
    const FivePower five = FivePowers[static_cast<std::size_t>(k)];
    const int mShift = std::countl_zero(m);
    // M × D for M = m × 2^mShift, D = 5^k × 2^(63 − Exponent): m × 5^k × 2^k = M × D × 2^(k −
    // mShift + Exponent − 63), that is (M × D / 2^64) × 2^(1 + k − mShift + Exponent).
    int exponent = 64 + k - mShift + five.Exponent;
    const Uint128 n = NormalizeByOne(Multiply64To128(m << mShift, five.Significand), exponent);
    return PackRounded(n.High, exponent, RoundsUpTo64(n));
}

// m / 10^k for 1 <= k <= ExactPowerOfTenLimit, as Divide(ExtendedFromUint64(m), F1[k]) gives it,
// unless the quotient lies too close to the halfway point between two extendeds: then `answered`
// is false. Needs m != 0.
// With M = m normalised to bit 63 and D the significand of 10^k, X = M × 2^127 / D is the exact
// quotient scaled to 128 bits, and A = floor(M × R / 2^64) with R = Reciprocals[k] = 2^191/D − e,
// 0 <= e < 1, lies in (X − M/2^64 − 1, X], so A <= X < A + 2; when M < D, X < 2^127 and the
// estimate is 2A, with 2A <= 2X < 2A + 4. Say A <= X < A + 4, and L the 64 bits of A below the
// kept ones. If L > half, X rounds up to kept + 1, either from above its halfway point or from
// just past kept + 1 itself. If L + 4 <= half, X rounds down to kept. Only L within 4 below
// half, or at it, leaves the side unknown, and so does a tie, which the general steps decide.
inline Extended QuotientByExactPowerOfTen(std::uint64_t m, int k, bool& answered)
{
    const auto index = static_cast<std::size_t>(k);
    const Uint128 reciprocal = Reciprocals[index];
    const int mShift = std::countl_zero(m);
    const std::uint64_t mNormal = m << mShift;
    const Uint128 high = Multiply64To128(mNormal, reciprocal.High);
    // M / D × 2^(mExponent − dExponent), both significands' values scaled to [1, 2).
    int exponent = (63 - mShift) - (k + FivePowers[index].Exponent);
    const Uint128 a = NormalizeByOne(high + Uint128{Multiply64To128(mNormal, reciprocal.Low).High}, exponent);
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    constexpr std::uint64_t margin = 4;
    answered = a.Low > half || a.Low + margin <= half;
    return PackRounded(a.High, exponent, a.Low > half);
}

}  // namespace exact

// 5^k for 0 <= k <= ExactPowerOfTenLimit.
inline std::uint64_t PowerOfFive(int k)
{
    assert(k >= 0 && k <= ExactPowerOfTenLimit);
    return exact::PowersOfFive[static_cast<std::size_t>(k)];
}

// Where it can tell, ScaleByPowerOfTen(ExtendedFromUint64(m), k) without its conditions: one
// exact 128-bit product or a 128-bit reciprocal quotient, rounded once. `answered` is false, and
// the result meaningless, for |k| above ExactPowerOfTenLimit or a quotient that the general steps
// must decide. (Returned by value: the caller keeps it in registers.)
inline Extended ScaleUint64ByPowerOfTen(std::uint64_t m, int k, bool& answered)
{
    answered = k >= -ExactPowerOfTenLimit && k <= ExactPowerOfTenLimit;
    if (!answered)
        return {};
    if (m == 0)
        return {};
    if (k == 0) {
        const int shift = std::countl_zero(m);
        return {m << shift, static_cast<std::uint16_t>(exact::ExtendedBias + 63 - shift)};
    }
    if (k > 0)
        return exact::ProductByExactPowerOfTen(m, k);
    return exact::QuotientByExactPowerOfTen(m, -k, answered);
}
