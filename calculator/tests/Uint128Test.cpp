/*
 * Checks 128-bit arithmetic built from two 64-bit words, written high word first when both are
 * given. Fixed cases at the carry and overflow edges come first, many of them settled at compile
 * time by static_assert. Where the compiler has its own 128-bit integer, a million random rounds
 * then compare each result with it. Every division keeps the dividend's high word below the
 * divisor, since otherwise the quotient would not fit in 64 bits.
 */
#include "calculator/Uint128.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr std::uint64_t Max = ~std::uint64_t{0};

TEST(Uint128, MultipliesAndDividesAtTheEdges)
{
    // (2^64 - 1)^2 = 2^128 - 2^65 + 1, so the high word is 2^64 - 2 and the low word 1.
    static_assert(portable::Multiply64To128(Max, Max) == Uint128{Max - 1, 1});
    static_assert(portable::Multiply64To128(std::uint64_t{1} << 63, 2) == Uint128{1, 0});
    static_assert(portable::Multiply64To128(0xFFFFFFFF, 0xFFFFFFFF) == Uint128{0, 0xFFFFFFFE00000001});

    struct Row {
        Uint128 Dividend;
        std::uint64_t Divisor, Quotient, Remainder;
    };
    // The second row has the largest remainder for its divisor: with M = 2^64 - 1, the dividend is
    // M * M + (M - 1).
    const Row rows[] = {
        {{Max - 1, 1}, Max, Max, 0},
        {{Max - 1, Max}, Max, Max, Max - 1},
        {{0, 7}, 2, 3, 1},
        {{1, 0}, 3, 0x5555555555555555, 1},
        {{0x7FFFFFFF, Max}, 0x80000000, Max, 0x7FFFFFFF},
        {{0x4000000000000000, 0}, 0x8000000000000001, 0x7FFFFFFFFFFFFFFF, 1},  // (2^63 + 1)(2^63 - 1) = 2^126 - 1
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.Dividend.High << ":" << row.Dividend.Low << " / "
                                        << row.Divisor);
        std::uint64_t remainder = 0;
        EXPECT_EQ(row.Quotient, portable::Divide128By64(row.Dividend, row.Divisor, remainder));
        EXPECT_EQ(row.Remainder, remainder);
        EXPECT_EQ(row.Quotient, Divide128By64(row.Dividend, row.Divisor, remainder));
        EXPECT_EQ(row.Remainder, remainder);
    }
}

TEST(Uint128, ShiftsCarriesAndOrders)
{
    static_assert((Uint128{1} << 127) == Uint128{std::uint64_t{1} << 63, 0});
    static_assert((Uint128{0x8000000000000001, 3} >> 64) == Uint128{0x8000000000000001});
    static_assert((Uint128{1, 0} >> 1) == Uint128{std::uint64_t{1} << 63});
    // The carry out of the low word must reach the high word, and the borrow on the next line must
    // come back from it.
    static_assert(Uint128{Max} + 1 == Uint128{1, 0});
    static_assert(Uint128{1, 0} - 1 == Uint128{Max});
    static_assert(Uint128{1, 0} > Uint128{Max} && Uint128{1, 1} > Uint128{1, 0});
    static_assert(CountLeadingZeros(Uint128{}) == 128 && CountLeadingZeros(Uint128{1}) == 127);

    std::uint64_t result = 7;
    // 1844674407370955161 * 10 + 5 is exactly 2^64 - 1. One more overflows in the addition, and
    // the next larger factor already in the product.
    EXPECT_TRUE(MultiplyAddFits(1844674407370955161, 10, 5, result));
    EXPECT_EQ(Max, result);
    EXPECT_FALSE(MultiplyAddFits(1844674407370955161, 10, 6, result));
    EXPECT_FALSE(MultiplyAddFits(1844674407370955162, 10, 0, result));
    // Both refused calls must have left the earlier result in place.
    EXPECT_EQ(Max, result);
}

#if defined(__SIZEOF_INT128__)

__extension__ typedef unsigned __int128 Native;

Native ToNative(Uint128 value) { return (Native{value.High} << 64) | value.Low; }

// A word with a random number of leading and trailing zeros, so that every length of operand,
// and every normalisation shift of the divisor, is met.
std::uint64_t AnyWord(std::mt19937_64& random)
{
    const std::uint64_t bits = random();
    switch (random() % 4) {
    case 0:
        return bits >> (random() % 64);
    case 1:
        return bits << (random() % 64);
    case 2:
        return bits | 0x8000000000000000;
    default:
        return bits;
    }
}

TEST(Uint128, WordByWordMatchesTheNativeType)
{
    // The fixed seed repeats the same operands on each run, so a failure can be reproduced.
    std::mt19937_64 random(0x5EED0128);
    for (int i = 0; i < 1'000'000; ++i) {
        const std::uint64_t a = AnyWord(random);
        const std::uint64_t b = AnyWord(random);
        ASSERT_TRUE(ToNative(portable::Multiply64To128(a, b)) == Native{a} * b) << std::hex << a << " * " << b;

        // AnyWord can return zero, which cannot be a divisor.
        const std::uint64_t divisor = b == 0 ? 1 : b;
        // The reduction keeps the high word below the divisor: with divisor 3, a = 5 becomes 2.
        const Uint128 dividend{a % divisor, AnyWord(random)};
        std::uint64_t remainder = 0;
        const std::uint64_t quotient = portable::Divide128By64(dividend, divisor, remainder);
        ASSERT_TRUE(quotient == ToNative(dividend) / divisor && remainder == ToNative(dividend) % divisor)
            << std::hex << dividend.High << ":" << dividend.Low << " / " << divisor;

        const Uint128 x{a, AnyWord(random)};
        const Uint128 y{b, AnyWord(random)};
        // Stays within 0 to 127, because shifting the native type by 128 is undefined.
        const int distance = static_cast<int>(random() % 128);
        ASSERT_TRUE(ToNative(x + y) == ToNative(x) + ToNative(y));
        ASSERT_TRUE(ToNative(x - y) == ToNative(x) - ToNative(y));
        ASSERT_TRUE(ToNative(x << distance) == ToNative(x) << distance);
        ASSERT_TRUE(ToNative(x >> distance) == ToNative(x) >> distance);
        ASSERT_EQ(ToNative(x) < ToNative(y), x < y);
    }
}
#else
TEST(Uint128, WordByWordMatchesTheNativeType) { GTEST_SKIP() << "this compiler has no native 128-bit integer"; }
#endif

}  // namespace
