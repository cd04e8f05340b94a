#include "calculator/Extended.h"

#include "testing/Draw.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>

namespace {

constexpr Extended One{0x8000000000000000, 0x3FFF};

// Whether the unit raises the denormal-operand flag on loading a subnormal double. Every x87
// unit does; qemu-user's emulation of it never does, and there the flags compare without it.
bool UnitReportsDenormals()
{
    static const bool reports = [] {
        x87::ClearFlags();
        volatile double tiny = 0x1p-1074;
        volatile long double wide = tiny;
        (void)wide;
        const bool reported = x87::Flags().Has(FloatCondition::DenormalOperand);
        if (!reported)
            std::printf("this x87 unit never reports a denormal operand: flags compare without that one\n");
        return reported;
    }();
    return reports;
}

bool SameFlags(FloatFlags software, FloatFlags hardware)
{
    constexpr auto denormal = static_cast<std::uint8_t>(FloatCondition::DenormalOperand);
    if (!UnitReportsDenormals())
        software.Bits &= static_cast<std::uint8_t>(~denormal);
    return software == hardware;
}

struct NativeResult {
    Extended Value;
    FloatFlags Flags;
};

// The oracle: `operation`, one x87 instruction, under the process's default control word (all
// masked, 64-bit precision, to nearest), and the flags it raised.
template <typename Operation>
NativeResult Native(Operation operation)
{
    x87::ClearFlags();
    volatile long double result = operation();
    return {x87::FromNative(result), x87::Flags()};
}

// Operand generators: a fixed seed, and shapes that break emulations.

class TOperands : public TDraw {
public:
    using TDraw::TDraw;

    // A double of any bit pattern, subnormals, powers of ten, or one near the top of the range.
    double AnyDouble()
    {
        switch (Below(8)) {
        case 0:
            return std::bit_cast<double>(Bits() & 0x800FFFFFFFFFFFFF);  // subnormal or zero
        case 1:
            return PowerOfTen();
        case 2:
            return std::bit_cast<double>((Bits() & 0x800FFFFFFFFFFFFF) | 0x7FE0000000000000);  // top binade
        case 3:
            return std::bit_cast<double>(Bits() & 0xFFF0000000000FFF);  // few significant bits
        default:
            return std::bit_cast<double>(Bits());
        }
    }

    double PowerOfTen()
    {
        static const double powers[] = {1e-320, 1e-300, 1e-200, 1e-100, 1e-22, 1e-5,  0.1,   1,     10,
                                        1e5,    1e15,   1e17,   1e22,   1e23,  1e100, 1e200, 1e300, 1e308};
        const double p = powers[Below(std::size(powers))];
        return Below(2) != 0 ? -p : p;
    }

    // A double whose exponent puts a product with `other` near 2^1024.
    double NearOverflowPartner(double other)
    {
        const int exponent = 1023 - ((static_cast<int>((std::bit_cast<std::uint64_t>(other) >> 52) & 0x7FF)) - 1023);
        const int biased = std::clamp(exponent + static_cast<int>(Below(3)) - 1, 1, 2046);
        return std::bit_cast<double>((Bits() & 0x800FFFFFFFFFFFFF) | (std::uint64_t(biased) << 52));
    }

    // Any canonical extended value: every exponent, denormals, infinities, not-a-numbers.
    Extended AnyExtended()
    {
        Extended value{Bits(), static_cast<std::uint16_t>(Bits())};
        const int exponent = value.SignExponent & 0x7FFF;
        switch (Below(4)) {
        case 0:  // denormal or zero
            value.SignExponent &= 0x8000;
            value.Significand &= 0x7FFFFFFFFFFFFFFF;
            if (Below(2) != 0)
                value.Significand >>= Below(64);
            return value;
        case 1:  // near the ends of the range
            value.SignExponent = static_cast<std::uint16_t>((value.SignExponent & 0x8000) |
                                                            (Below(2) != 0 ? 1 + Below(70) : 0x7FFE - Below(70)));
            break;
        case 2:  // infinity or not-a-number
            value.SignExponent |= 0x7FFF;
            if (Below(2) != 0)
                value.Significand = 0;
            break;
        default:
            if (exponent == 0)
                value.SignExponent |= 1;
        }
        value.Significand |= 0x8000000000000000;
        return value;
    }
};

constexpr int OracleCases = 1'000'000;

// Runs `check` on OracleCases cases drawn from a fixed seed, reporting the first ten mismatches.
template <typename Check>
void ForEachCase(std::uint64_t seed, Check check)
{
    TOperands operands(seed);
    int failures = 0;
    for (int i = 0; i < OracleCases && failures < 10; ++i) {
        const ::testing::AssertionResult result = check(operands);
        if (!result) {
            ADD_FAILURE() << result.message();
            ++failures;
        }
    }
}

// Software and hardware agree on the result's bits and on the flags; `describe` names the
// operands, and is called only on a mismatch.
template <typename Describer, typename Value>
::testing::AssertionResult Agree(Describer describe, Value software, FloatFlags flags, Value hardware,
                                 FloatFlags hardwareFlags)
{
    if (SameBits(hardware, software) && SameFlags(flags, hardwareFlags))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << describe() << ": software " << Describe(software) << " flags "
                                         << int(flags.Bits) << ", hardware " << Describe(hardware) << " flags "
                                         << int(hardwareFlags.Bits);
}

struct TBinaryOperation {
    const char* Name;
    Extended (*Software)(Extended, Extended, FloatFlags&);
    long double (*Hardware)(long double, long double);
};

const TBinaryOperation BinaryOperations[] = {
    {"add", ExtendedAdd, [](long double a, long double b) { return a + b; }},
    {"subtract", ExtendedSubtract, [](long double a, long double b) { return a - b; }},
    {"multiply", ExtendedMultiply, [](long double a, long double b) { return a * b; }},
    {"divide", ExtendedDivide, [](long double a, long double b) { return a / b; }},
};

::testing::AssertionResult MatchesHardware(const TBinaryOperation& operation, Extended a, Extended b)
{
    FloatFlags flags;
    const Extended software = operation.Software(a, b, flags);
    volatile long double x = x87::ToNative(a);
    volatile long double y = x87::ToNative(b);
    const NativeResult hardware = Native([&] { return operation.Hardware(x, y); });
    return Agree([&] { return std::string(operation.Name) + " " + Describe(a) + ", " + Describe(b); }, software, flags,
                 hardware.Value, hardware.Flags);
}

// Operand pairs whose 64-bit sum or product lands on a double tie or one unit beside it.
std::pair<double, double> TiePair(TOperands& operands, bool forProduct)
{
    if (forProduct) {
        // Odd factors whose product has 54 significant bits: exactly halfway between doubles.
        const std::uint64_t m1 = (operands.Bits() >> 37) | 1;  // 27 bits
        const std::uint64_t m2 = (operands.Bits() >> 36) | (std::uint64_t{1} << 27) | 1;
        return {std::ldexp(double(m1), int(operands.Below(200)) - 100),
                std::ldexp(double(m2), -int(operands.Below(200)))};
    }
    // a is a double; a + b sits at a's half unit, plus or minus 2^-63 of a's scale.
    const double a = std::bit_cast<double>((operands.Bits() & 0x800FFFFFFFFFFFFF) |
                                           (std::uint64_t(900 + operands.Below(200)) << 52));
    const int exponent = std::ilogb(a);
    const int beside = static_cast<int>(operands.Below(3)) - 1;
    const double half = std::ldexp(1.0, exponent - 53);
    const double b = half + beside * std::ldexp(1.0, exponent - 63 - int(operands.Below(2)));
    return {a, std::signbit(a) ? -b : b};
}

class ExtendedOracle : public ::testing::TestWithParam<TBinaryOperation> {
protected:
    void SetUp() override { SKIP_WITHOUT_X87(); }
};

TEST_P(ExtendedOracle, MatchesHardwareOnWidenedDoubles)
{
    const TBinaryOperation& operation = GetParam();
    ForEachCase(0x5EED0001, [&](TOperands& operands) {
        double a;
        double b;
        switch (operands.Below(4)) {
        case 0:
            std::tie(a, b) = TiePair(operands, operation.Software == ExtendedMultiply);
            break;
        case 1:
            a = operands.AnyDouble();
            b = operands.NearOverflowPartner(a);
            if (operation.Software == ExtendedDivide)
                b = 1.0 / b;
            break;
        default:
            a = operands.AnyDouble();
            b = operands.AnyDouble();
        }
        FloatFlags ignored;
        return MatchesHardware(operation, ExtendedFromDouble(a, ignored), ExtendedFromDouble(b, ignored));
    });
}

TEST_P(ExtendedOracle, MatchesHardwareOnAnyExtended)
{
    const TBinaryOperation& operation = GetParam();
    ForEachCase(0x5EED0002, [&](TOperands& operands) {
        return MatchesHardware(operation, operands.AnyExtended(), operands.AnyExtended());
    });
}

INSTANTIATE_TEST_SUITE_P(Operations, ExtendedOracle, ::testing::ValuesIn(BinaryOperations),
                         [](const auto& parameter) { return std::string(parameter.param.Name); });

TEST(ExtendedFromDouble, MatchesHardware)
{
    SKIP_WITHOUT_X87();
    ForEachCase(0x5EED0003, [](TOperands& operands) {
        volatile double value = operands.AnyDouble();
        FloatFlags flags;
        const Extended software = ExtendedFromDouble(value, flags);
        const NativeResult hardware = Native([&] { return static_cast<long double>(value); });
        return Agree([&] { return Describe(value); }, software, flags, hardware.Value, hardware.Flags);
    });
}

// Extended values across and around the double range: subnormal results, the overflow bound.
Extended NearDoubleRange(TOperands& operands)
{
    if (operands.Below(4) == 0)
        return operands.AnyExtended();
    static const int exponents[] = {-1075, -1074, -1060, -1023, -1022, -1021, 0, 1022, 1023, 1024};
    const int exponent = exponents[operands.Below(std::size(exponents))] + int(operands.Below(3)) - 1;
    std::uint64_t significand = operands.Bits() | 0x8000000000000000;
    if (operands.Below(2) != 0)  // at, or one unit beside, a half unit of the double
        significand = (significand & ~std::uint64_t{0x7FF}) | (operands.Below(3) == 0   ? 0x400
                                                               : operands.Below(2) != 0 ? 0x401
                                                                                        : 0x3FF);
    if (operands.Below(4) == 0)
        significand = 0xFFFFFFFFFFFFF800 | (operands.Bits() & 0x7FF);
    return Extended{significand,
                    static_cast<std::uint16_t>((operands.Below(2u) << 15) | static_cast<unsigned>(exponent + 16383))};
}

TEST(ExtendedToDoubleSig53, MatchesHardware)
{
    SKIP_WITHOUT_X87();
    ForEachCase(0x5EED0004, [](TOperands& operands) {
        const Extended value = NearDoubleRange(operands);
        FloatFlags flags;
        const double software = ExtendedToDoubleSig53(value, flags);
        const x87::Narrowing hardware = x87::ToDoubleSig53(x87::ToNative(value));
        return Agree([&] { return Describe(value); }, software, flags, hardware.Value, hardware.Flags);
    });
}

TEST(ExtendedRoundToInteger, MatchesHardware)
{
    SKIP_WITHOUT_X87();
    ForEachCase(0x5EED0005, [](TOperands& operands) {
        Extended value = operands.AnyExtended();
        if (operands.Below(2) != 0) {  // mostly values with both integer and fraction bits
            value.SignExponent =
                static_cast<std::uint16_t>((value.SignExponent & 0x8000) | (16383 - 2 + operands.Below(68)));
            value.Significand |= 0x8000000000000000;
        }
        FloatFlags flags;
        const Extended software = ExtendedRoundToInteger(value, flags);
        volatile long double native = x87::ToNative(value);
        const NativeResult hardware = Native([&] { return x87::RoundToInteger(native); });
        return Agree([&] { return Describe(value); }, software, flags, hardware.Value, hardware.Flags);
    });
}

TEST(ExtendedCompare, MatchesHardware)
{
    SKIP_WITHOUT_X87();
    ForEachCase(0x5EED0006, [](TOperands& operands) {
        const Extended a = operands.AnyExtended();
        const Extended b = operands.Below(8) == 0 ? a : operands.AnyExtended();
        if (ExtendedIsNaN(a) || ExtendedIsNaN(b))
            return ::testing::AssertionSuccess();
        const long double x = x87::ToNative(a);
        const long double y = x87::ToNative(b);
        const int expected = x < y ? -1 : x > y ? 1 : 0;
        const int actual = ExtendedCompare(a, b);
        if (actual == expected)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << Describe(a) << " vs " << Describe(b) << ": software " << actual << ", hardware " << expected;
    });
}

// Named cases: they hold on every platform, oracle or not.

TEST(ExtendedArithmetic, RoundsTwiceOnTheWayToDouble)
{
    // 1 + 2^-53 (1 + 2^-52) rounds to 1 + 2^-53 in 64 bits, a tie that the narrowing takes to 1.
    FloatFlags flags;
    const Extended sum = ExtendedAdd(One, ExtendedFromDouble(0x1.0000000000001p-53, flags), flags);
    EXPECT_TRUE(SameBits(Extended{0x8000000000000400, 0x3FFF}, sum));
    EXPECT_TRUE(SameBits(1.0, ExtendedToDoubleSig53(sum, flags)));
}

TEST(ExtendedArithmetic, SpecialOperandsFollowTheUnit)
{
    FloatFlags flags;
    const Extended zero{};
    const Extended infinity{0x8000000000000000, 0x7FFF};
    const Extended indefinite{0xC000000000000000, 0xFFFF};
    EXPECT_TRUE(SameBits(indefinite, ExtendedDivide(zero, zero, flags)));
    EXPECT_TRUE(flags.Has(FloatCondition::InvalidOperation));
    flags = {};
    EXPECT_TRUE(SameBits(ExtendedNegate(infinity), ExtendedDivide(ExtendedNegate(One), zero, flags)));
    EXPECT_EQ(FlagsOf({FloatCondition::ZeroDivide}), flags);
    flags = {};
    EXPECT_TRUE(SameBits(indefinite, ExtendedSubtract(infinity, infinity, flags)));
    EXPECT_TRUE(SameBits(zero, ExtendedSubtract(One, One, flags)));
    EXPECT_TRUE(SameBits(ExtendedNegate(zero), ExtendedAdd(ExtendedNegate(zero), ExtendedNegate(zero), flags)));
}

}  // namespace
