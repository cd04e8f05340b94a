#include "calculator/PowerOfTen.h"

#include "calculator/FloatEnv.h"
#include "calculator/detail/FastScaling.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// 10^n as an exact integer in 32-bit limbs, least significant first.
std::vector<std::uint32_t> ExactPowerOfTen(int n)
{
    std::vector<std::uint32_t> limbs{1};
    for (int i = 0; i < n; ++i) {
        std::uint64_t carry = 0;
        for (auto& limb : limbs) {
            const std::uint64_t product = std::uint64_t{limb} * 10 + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0)
            limbs.push_back(static_cast<std::uint32_t>(carry));
    }
    return limbs;
}

bool Bit(const std::vector<std::uint32_t>& limbs, int index)
{
    return index >= 0 && ((limbs[static_cast<std::size_t>(index / 32)] >> (index % 32)) & 1) != 0;
}

// The extended value nearest to 10^n, ties to even, from the exact integer.
Extended NearestExtended(int n)
{
    const auto limbs = ExactPowerOfTen(n);
    int top = static_cast<int>(limbs.size()) * 32 - 1;
    while (!Bit(limbs, top))
        --top;
    std::uint64_t significand = 0;
    for (int i = 0; i < 64; ++i)
        significand = (significand << 1) | (Bit(limbs, top - i) ? 1 : 0);
    const bool half = Bit(limbs, top - 64);
    bool below = false;
    for (int i = top - 65; i >= 0 && !below; --i)
        below = Bit(limbs, i);
    int exponent = top;
    if (half && (below || (significand & 1) != 0) && ++significand == 0) {
        significand = 0x8000000000000000;
        ++exponent;
    }
    return {significand, static_cast<std::uint16_t>(exponent + 16383)};
}

TEST(PowerOfTenTables, HoldTheNearestExtendedValues)
{
    for (int i = 0; i < 32; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(SameBits(NearestExtended(i), F1[i]));
    }
    for (int j = 1; j < 16; ++j) {
        SCOPED_TRACE(32 * j);
        EXPECT_TRUE(SameBits(NearestExtended(32 * j), F2[j]));
    }
    for (int m = 1; m < 10; ++m) {
        SCOPED_TRACE(512 * m);
        EXPECT_TRUE(SameBits(NearestExtended(512 * m), F3[m]));
    }
}

TEST(ScaleByPowerOfTen, UsesOneFactorPerTableInOrder)
{
    ResetFloatingPoint();
    const Extended one = ExtendedFromUint64(1);
    struct Row {
        int K;
        Extended Expected;
    };
    // Expected values come from the factors in the order F1, F2, F3.
    const Row rows[] = {
        {0, one},
        {1, F1[1]},
        {32, Multiply(F1[0], F2[1])},
        {126, Multiply(F1[30], F2[3])},
        {4900, Multiply(Multiply(F1[4], F2[9]), F3[9])},
        {-1, Divide(one, F1[1])},
        {-330, Divide(Divide(one, F1[10]), F2[10])},
        {-5119, Divide(Divide(Divide(one, F1[31]), F2[15]), F3[9])},
        {-5120, Extended{}},
        {-100000, Extended{}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.K);
        EXPECT_TRUE(SameBits(row.Expected, ScaleByPowerOfTen(one, row.K)));
    }
}

// The fast scaling against the general steps, masked, on integers that meet every table entry:
// exact quotients (multiples of 5^k, and significands equal to an entry's), ties and near-ties of
// the product, both ends of the 64-bit range and random ones, by every power of ten near zero and
// a spread of the rest; where it answers, the bits must be the same.
TEST(ScaleUint64ByPowerOfTen, GivesWhatTheGeneralStepsGive)
{
    std::mt19937_64 random(0x5EED0300);
    // clang-format off
    std::vector<std::uint64_t> integers = {1, 2, 3, 5, 9, 10, 0x8000000000000000, ~std::uint64_t{0},
                                           ~std::uint64_t{0} - 1, 0xFFFFFFFFFFFFF800, 0x20000000000401};
    // clang-format on
    std::uint64_t five = 1;
    for (int k = 0; k <= 27; ++k, five *= 5)  // 5^27 is the last below 2^64
        for (std::uint64_t j : {std::uint64_t{1}, std::uint64_t{3}, std::uint64_t{7}, ~std::uint64_t{0} / five})
            integers.push_back(five * j);
    for (const Extended& entry : F2)
        integers.push_back(entry.Significand);
    for (int i = 0; i < 2'000; ++i)
        integers.push_back(random() >> (random() % 64));
    std::vector<int> powers = {-FastPowerOfTenLimit, FastPowerOfTenLimit, -511, 511, -480, 479};
    for (int k = -70; k <= 70; ++k)
        powers.push_back(k);
    for (int i = 0; i < 40; ++i)
        powers.push_back(static_cast<int>(random() % 1023) - 511);
    int unanswered = 0;
    for (const std::uint64_t m : integers)
        for (const int k : powers) {
            const TMaskedFloatScope masked;
            bool answered = false;
            const Extended fast = ScaleUint64ByPowerOfTen(m, k, answered);
            if (!answered) {
                EXPECT_TRUE(k < 0 || k >= FastPowerOfTenLimit) << m << " × 10^" << k;
                unanswered += k > -FastPowerOfTenLimit && k < 0 ? 1 : 0;
                continue;
            }
            SCOPED_TRACE(testing::Message() << m << " × 10^" << k);
            EXPECT_TRUE(SameBits(ScaleByPowerOfTen(ExtendedFromUint64(m), k), fast));
        }
    // A quotient is left to the general steps only within a few units of a halfway point.
    EXPECT_LT(unanswered, 10);
}

}  // namespace
