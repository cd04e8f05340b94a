#include "calculator/PowerOfTen.h"

#include "calculator/FloatEnv.h"
#include "calculator/Uint128.h"

#include <array>
#include <bit>

#include <cassert>
#include <iterator>

// Each entry is the extended value nearest to its power of ten, ties to even (F1 exact up to
// 1e27); PowerOfTenTest recomputes every entry from the exact integer power of ten.
const Extended F1[32] = {
    {0x8000000000000000, 0x3FFF},  // 1e0
    {0xA000000000000000, 0x4002},  // 1e1
    {0xC800000000000000, 0x4005},  // 1e2
    {0xFA00000000000000, 0x4008},  // 1e3
    {0x9C40000000000000, 0x400C},  // 1e4
    {0xC350000000000000, 0x400F},  // 1e5
    {0xF424000000000000, 0x4012},  // 1e6
    {0x9896800000000000, 0x4016},  // 1e7
    {0xBEBC200000000000, 0x4019},  // 1e8
    {0xEE6B280000000000, 0x401C},  // 1e9
    {0x9502F90000000000, 0x4020},  // 1e10
    {0xBA43B74000000000, 0x4023},  // 1e11
    {0xE8D4A51000000000, 0x4026},  // 1e12
    {0x9184E72A00000000, 0x402A},  // 1e13
    {0xB5E620F480000000, 0x402D},  // 1e14
    {0xE35FA931A0000000, 0x4030},  // 1e15
    {0x8E1BC9BF04000000, 0x4034},  // 1e16
    {0xB1A2BC2EC5000000, 0x4037},  // 1e17
    {0xDE0B6B3A76400000, 0x403A},  // 1e18
    {0x8AC7230489E80000, 0x403E},  // 1e19
    {0xAD78EBC5AC620000, 0x4041},  // 1e20
    {0xD8D726B7177A8000, 0x4044},  // 1e21
    {0x878678326EAC9000, 0x4048},  // 1e22
    {0xA968163F0A57B400, 0x404B},  // 1e23
    {0xD3C21BCECCEDA100, 0x404E},  // 1e24
    {0x84595161401484A0, 0x4052},  // 1e25
    {0xA56FA5B99019A5C8, 0x4055},  // 1e26
    {0xCECB8F27F4200F3A, 0x4058},  // 1e27
    {0x813F3978F8940984, 0x405C},  // 1e28
    {0xA18F07D736B90BE5, 0x405F},  // 1e29
    {0xC9F2C9CD04674EDF, 0x4062},  // 1e30
    {0xFC6F7C4045812296, 0x4065},  // 1e31
};
const Extended F2[16] = {
    {},                            // unused
    {0x9DC5ADA82B70B59E, 0x4069},  // 1e32
    {0xC2781F49FFCFA6D5, 0x40D3},  // 1e64
    {0xEFB3AB16C59B14A3, 0x413D},  // 1e96
    {0x93BA47C980E98CE0, 0x41A8},  // 1e128
    {0xB616A12B7FE617AA, 0x4212},  // 1e160
    {0xE070F78D3927556B, 0x427C},  // 1e192
    {0x8A5296FFE33CC930, 0x42E7},  // 1e224
    {0xAA7EEBFB9DF9DE8E, 0x4351},  // 1e256
    {0xD226FC195C6A2F8C, 0x43BB},  // 1e288
    {0x81842F29F2CCE376, 0x4426},  // 1e320
    {0x9FA42700DB900AD2, 0x4490},  // 1e352
    {0xC4C5E310AEF8AA17, 0x44FA},  // 1e384
    {0xF28A9C07E9B09C59, 0x4564},  // 1e416
    {0x957A4AE1EBF7F3D4, 0x45CF},  // 1e448
    {0xB83ED8DC0795A262, 0x4639},  // 1e480
};
const Extended F3[10] = {
    {},                            // unused
    {0xE319A0AEA60E91C7, 0x46A3},  // 1e512
    {0xC976758681750C17, 0x4D48},  // 1e1024
    {0xB2B8353B3993A7E4, 0x53ED},  // 1e1536
    {0x9E8B3B5DC53D5DE5, 0x5A92},  // 1e2048
    {0x8CA554C020A1F0A6, 0x6137},  // 1e2560
    {0xF9895D25D88B5A8B, 0x67DB},  // 1e3072
    {0xDD5DC8A2BF27F3F8, 0x6E80},  // 1e3584
    {0xC46052028A20979B, 0x7525},  // 1e4096
    {0xAE3511626ED559F0, 0x7BCA},  // 1e4608
};

static_assert(std::size(F3) * 512 == PowerOfTenLimit);

Extended ScaleByPowerOfTen(Extended x, int k)
{
    assert(k < PowerOfTenLimit);
    if (k == 0)
        return x;
    if (k <= -PowerOfTenLimit)
        return Extended{};
    // k = 512 m + 32 j + i: one factor from each table, applied in the order F1, F2, F3.
    const bool divide = k < 0;
    const int n = divide ? -k : k;
    const auto apply = [divide](Extended value, const Extended& factor) {
        return divide ? Divide(value, factor) : Multiply(value, factor);
    };
    x = apply(x, F1[n % 32]);
    if ((n / 32) % 16 != 0)
        x = apply(x, F2[(n / 32) % 16]);
    if (n / 512 != 0)
        x = apply(x, F3[n / 512]);
    return x;
}

namespace {

constexpr int ExtendedBias = 16383;

// 5^k for k up to ExactPowerOfTenLimit; 5^27 < 2^63, and 5^28 would not fit.
constexpr std::array<std::uint64_t, ExactPowerOfTenLimit + 1> PowersOfFive = [] {
    std::array<std::uint64_t, ExactPowerOfTenLimit + 1> powers{};
    std::uint64_t power = 1;
    for (auto& entry : powers) {
        entry = power;
        power *= 5;
    }
    return powers;
}();
static_assert(PowersOfFive[ExactPowerOfTenLimit] < (std::uint64_t{1} << 63));

// floor(2^191 / D) for D = 5^k shifted up to bit 63, the significand of 10^k: 2^127 < R < 2^128.
constexpr std::array<Uint128, ExactPowerOfTenLimit + 1> Reciprocals = [] {
    std::array<Uint128, ExactPowerOfTenLimit + 1> reciprocals{};
    for (std::size_t k = 1; k < reciprocals.size(); ++k) {
        const std::uint64_t d = PowersOfFive[k] << std::countl_zero(PowersOfFive[k]);
        std::uint64_t remainder = 0;
        const std::uint64_t high = portable::Divide128By64({std::uint64_t{1} << 63, 0}, d, remainder);
        const std::uint64_t low = portable::Divide128By64({remainder, 0}, d, remainder);
        reciprocals[k] = {high, low};
    }
    return reciprocals;
}();

// Packs kept × 2^(exponent − 63), rounded up when `up`, as a positive normal extended.
Extended PackRounded(std::uint64_t kept, int exponent, bool up)
{
    if (up && ++kept == 0) {
        kept = std::uint64_t{1} << 63;
        ++exponent;
    }
    return {kept, static_cast<std::uint16_t>(exponent + ExtendedBias)};
}

// m × 10^k for 1 <= k <= ExactPowerOfTenLimit, as Multiply(ExtendedFromUint64(m), F1[k]) gives
// it. F1[k] is exactly 10^k = 5^k × 2^k, and m × 5^k < 2^64 × 2^63 is one exact 128-bit product,
// so rounding it once to 64 bits, to nearest with ties to even, is the product's one rounding.
// Its magnitude, below 2^154, is far inside the extended range.
Extended ProductByExactPowerOfTen(std::uint64_t m, int k)
{
    const Uint128 product = Multiply64To128(m, PowersOfFive[static_cast<std::size_t>(k)]);
    const int shift = CountLeadingZeros(product);
    const Uint128 n = product << shift;
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    const bool up = n.Low > half || (n.Low == half && (n.High & 1) != 0);
    return PackRounded(n.High, 127 - shift + k, up);
}

// m / 10^k for 1 <= k <= ExactPowerOfTenLimit, as Divide(ExtendedFromUint64(m), F1[k]) gives it,
// unless the quotient lies too close to the halfway point between two extendeds: then `answered`
// is false.
// With M = m normalised to bit 63 and D the significand of 10^k, X = M × 2^127 / D is the exact
// quotient scaled to 128 bits, and A = floor(M × R / 2^64) with R = Reciprocals[k] = 2^191/D − e,
// 0 <= e < 1, lies in (X − M/2^64 − 1, X], so A <= X < A + 2; when M < D, X < 2^127 and the
// estimate is 2A, with 2A <= 2X < 2A + 4. Say A <= X < A + 4, and L the 64 bits of A below the
// kept ones. If L > half, X rounds up to kept + 1, either from above its halfway point or from
// just past kept + 1 itself. If L + 4 <= half, X rounds down to kept. Only L within 4 below
// half, or at it, leaves the side unknown, and so does a tie, which the general steps decide.
Extended QuotientByExactPowerOfTen(std::uint64_t m, int k, bool& answered)
{
    const auto index = static_cast<std::size_t>(k);
    const Uint128 reciprocal = Reciprocals[index];
    const int mShift = std::countl_zero(m);
    const std::uint64_t mNormal = m << mShift;
    const Uint128 high = Multiply64To128(mNormal, reciprocal.High);
    Uint128 a = high + Uint128{Multiply64To128(mNormal, reciprocal.Low).High};
    // M / D × 2^(mExponent − dExponent), both significands' values scaled to [1, 2).
    int exponent = (63 - mShift) - (k + 63 - std::countl_zero(PowersOfFive[index]));
    if ((a.High >> 63) == 0) {
        a <<= 1;
        --exponent;
    }
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    constexpr std::uint64_t margin = 4;
    answered = a.Low > half || a.Low + margin <= half;
    return PackRounded(a.High, exponent, a.Low > half);
}

}  // namespace

std::uint64_t PowerOfFive(int k)
{
    assert(k >= 0 && k <= ExactPowerOfTenLimit);
    return PowersOfFive[static_cast<std::size_t>(k)];
}

Extended ScaleUint64ByPowerOfTen(std::uint64_t m, int k, bool& answered)
{
    answered = k >= -ExactPowerOfTenLimit && k <= ExactPowerOfTenLimit;
    if (!answered)
        return {};
    if (m == 0 || k == 0)
        return ExtendedFromUint64(m);
    if (k > 0)
        return ProductByExactPowerOfTen(m, k);
    return QuotientByExactPowerOfTen(m, -k, answered);
}
