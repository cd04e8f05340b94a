#include "calculator/FloatEnv.h"

#include "calculator/Texts.h"
#include "testing/Capture.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

constexpr Extended Largest{0xFFFFFFFFFFFFFFFF, 0x7FFE};
constexpr Extended Two{0x8000000000000000, 0x4000};
constexpr Extended Zero{};

const FloatFlags EveryCondition =
    FlagsOf({FloatCondition::InvalidOperation, FloatCondition::DenormalOperand, FloatCondition::ZeroDivide,
             FloatCondition::Overflow, FloatCondition::Underflow, FloatCondition::Inexact});

using FloatEnvironment = TStandardEnvironment;

// A row's expectation: `operation` throws ErrorClass with exactly the bytes of `message`.
template <typename ErrorClass, typename Operation>
std::function<void()> Throws(Operation operation, const char* message)
{
    return [operation, message] { EXPECT_THROW_MSG(operation(), ErrorClass, message); };
}

TEST_F(FloatEnvironment, FaultsOnlyOnTheUnmaskedConditions)
{
    EXPECT_THROW_MSG(Multiply(Largest, Two), EOverflow, OverflowMessage);
    EXPECT_THROW_MSG(Divide(Two, Zero), EZeroDivide, ZeroDivideMessage);
    EXPECT_THROW_MSG(Divide(Zero, Zero), EInvalidOp, InvalidOpMessage);
    EXPECT_THROW_MSG(DoubleFromExtended(Extended{0xFFFFFFFFFFFFFC00, 0x43FE}), EOverflow, OverflowMessage);
    ResetFloatingPoint();  // as the error handler does

    // Underflow, inexact and denormal operands only leave their flags.
    const double tiny = DoubleFromExtended(Extended{0x8000000000000001, 0x3FFF - 1080});
    EXPECT_TRUE(SameBits(0.0, tiny));
    EXPECT_EQ(FlagsOf({FloatCondition::Underflow, FloatCondition::Inexact}), StatusFlags());
    ResetFloatingPoint();
    Widen(5e-324);
    EXPECT_EQ(FlagsOf({FloatCondition::DenormalOperand}), StatusFlags());
}

// A fault throws before its result is stored and leaves the environment as it is: the one
// reset on an error's way out is the error handler's.
TEST_F(FloatEnvironment, AFaultLeavesItsConditionsForTheHandler)
{
    SetFloatEnvironment(StandardControlWord, FlagsOf({FloatCondition::Underflow}));
    EXPECT_THROW(Multiply(Largest, Two), EOverflow);
    EXPECT_EQ(StandardControlWord, ControlWord());
    EXPECT_EQ(FlagsOf({FloatCondition::Underflow, FloatCondition::Overflow, FloatCondition::Inexact}), StatusFlags());
}

// Each condition, unmasked alone, throws its class with its message; when several unmasked ones
// meet in one operation, the first in the unit's order wins.
TEST_F(FloatEnvironment, EachUnmaskedConditionThrowsItsError)
{
    const Extended one{0x8000000000000000, 0x3FFF};
    const Extended threeQuarters{0xC000000000000000, 0x3FFE};
    const Extended smallestNormalAndABit{0x8000000000000001, 0x0001};
    const Extended denormal{0x4000000000000000, 0x0000};
    const auto only = [](FloatCondition condition) { return FlagsOf({condition}); };
    struct Row {
        const char* Text;
        FloatFlags Unmasked;
        std::function<void()> Expect;
    };
    const Row rows[] = {
        {"0 / 0", only(FloatCondition::InvalidOperation),
         Throws<EInvalidOp>([&] { Divide(Zero, Zero); }, InvalidOpMessage)},
        {"2 / 0", only(FloatCondition::ZeroDivide), Throws<EZeroDivide>([&] { Divide(Two, Zero); }, ZeroDivideMessage)},
        {"a subnormal double", only(FloatCondition::DenormalOperand),
         Throws<EUnderflow>([] { Widen(5e-324); }, UnderflowMessage)},
        {"beyond the largest", only(FloatCondition::Overflow),
         Throws<EOverflow>([&] { Multiply(Largest, Two); }, OverflowMessage)},
        {"below the smallest normal", only(FloatCondition::Underflow),
         Throws<EUnderflow>([&] { Multiply(smallestNormalAndABit, threeQuarters); }, UnderflowMessage)},
        {"1 / 3", only(FloatCondition::Inexact),
         Throws<EInvalidOp>([&] { Divide(one, ExtendedFromUint64(3)); }, InvalidOpMessage)},
        {"overflow comes before inexact", EveryCondition,
         Throws<EOverflow>([&] { Multiply(Largest, Two); }, OverflowMessage)},
        {"a denormal operand comes before underflow", EveryCondition,
         Throws<EUnderflow>([&] { Multiply(denormal, threeQuarters); }, UnderflowMessage)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        SetFloatEnvironment(Unmasking(row.Unmasked), {});
        row.Expect();
    }
}

TEST_F(FloatEnvironment, MaskedScopeRestoresTheCallersWordOnEveryExit)
{
    {
        const TMaskedFloatScope masked;
        EXPECT_EQ(ScanControlWord, ControlWord());
        const Extended infinity = Multiply(Largest, Two);
        EXPECT_TRUE(SameBits(Extended{0x8000000000000000, 0x7FFF}, infinity));
        EXPECT_TRUE(StatusFlags().Has(FloatCondition::Overflow));
    }
    EXPECT_EQ(StandardControlWord, ControlWord());
    EXPECT_EQ(FloatFlags{}, StatusFlags());

    // A word that unmasks more than the standard one: the scope must still restore it.
    const std::uint16_t unmasked = Unmasking(FlagsOf({FloatCondition::InvalidOperation, FloatCondition::DenormalOperand,
                                                      FloatCondition::ZeroDivide, FloatCondition::Overflow}));
    SetFloatEnvironment(unmasked, {});
    try {
        const TMaskedFloatScope masked;
        throw EAbort("");
    } catch (const EAbort&) {
    }
    EXPECT_EQ(unmasked, ControlWord());
}

// The narrowing at the double range's ends, as the emulation gives it (ExtendedToDoubleSig53: an
// infinity and the Overflow flag at the rounding bound) and as the calculator stores it
// (DoubleFromExtended: EOverflow there, under the standard word).
TEST_F(FloatEnvironment, NarrowsAtTheDoubleBounds)
{
    struct Row {
        const char* Text;
        Extended Value;
        double Expected;
        bool Overflow;
    };
    const Row rows[] = {
        {"largest double", {0xFFFFFFFFFFFFF800, 0x43FE}, 0x1.fffffffffffffp1023, false},
        {"just below 2^1024 - 2^970: the largest double", {0xFFFFFFFFFFFFFBFF, 0x43FE}, 0x1.fffffffffffffp1023, false},
        {"2^1024 - 2^970", {0xFFFFFFFFFFFFFC00, 0x43FE}, HUGE_VAL, true},
        {"negative bound", {0xFFFFFFFFFFFFFC00, 0xC3FE}, -HUGE_VAL, true},
        {"2^1024", {0x8000000000000000, 0x43FF}, HUGE_VAL, true},
        {"smallest normal", {0x8000000000000000, 0x3C01}, 0x1p-1022, false},
        {"smallest subnormal", {0x8000000000000000, 0x3FFF - 1074}, 0x1p-1074, false},
        {"half the smallest subnormal: tie to zero", {0x8000000000000000, 0x3FFF - 1075}, 0.0, false},
        {"just above half the smallest subnormal", {0x8000000000000001, 0x3FFF - 1075}, 0x1p-1074, false},
        {"negative tiny", {0x8000000000000000, 0xBFFF - 1100}, NegativeZero(), false},
        {"negative zero", {0, 0x8000}, NegativeZero(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        FloatFlags flags;
        EXPECT_TRUE(SameBits(row.Expected, ExtendedToDoubleSig53(row.Value, flags)));
        EXPECT_EQ(row.Overflow, flags.Has(FloatCondition::Overflow));
        if (row.Overflow)
            EXPECT_THROW_MSG(DoubleFromExtended(row.Value), EOverflow, OverflowMessage);
        else
            EXPECT_TRUE(SameBits(row.Expected, DoubleFromExtended(row.Value)));
    }
}

}  // namespace
