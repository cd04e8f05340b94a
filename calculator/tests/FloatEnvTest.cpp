#include "calculator/FloatEnv.h"

#include "calculator/Texts.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

namespace {

constexpr Extended Largest{0xFFFFFFFFFFFFFFFF, 0x7FFE};
constexpr Extended Two{0x8000000000000000, 0x4000};
constexpr Extended Zero{};

const FloatFlags EveryCondition =
    FlagsOf({FloatCondition::InvalidOperation, FloatCondition::DenormalOperand, FloatCondition::ZeroDivide,
             FloatCondition::Overflow, FloatCondition::Underflow, FloatCondition::Inexact});

// StandardControlWord's precision and rounding, with only the conditions of `unmasked` faulting.
std::uint16_t Unmasking(FloatFlags unmasked)
{
    const unsigned masks = EveryCondition.Bits;
    return static_cast<std::uint16_t>((StandardControlWord & ~masks) | (masks & ~unmasked.Bits));
}

using FloatEnvironment = TStandardEnvironment;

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
        std::function<void()> Operation;
        const std::type_info& Class;
        const char* Message;
    };
    const Row rows[] = {
        {"0 / 0", only(FloatCondition::InvalidOperation), [&] { Divide(Zero, Zero); }, typeid(EInvalidOp),
         InvalidOpMessage},
        {"2 / 0", only(FloatCondition::ZeroDivide), [&] { Divide(Two, Zero); }, typeid(EZeroDivide), ZeroDivideMessage},
        {"a subnormal double", only(FloatCondition::DenormalOperand), [] { Widen(5e-324); }, typeid(EUnderflow),
         UnderflowMessage},
        {"beyond the largest", only(FloatCondition::Overflow), [&] { Multiply(Largest, Two); }, typeid(EOverflow),
         OverflowMessage},
        {"below the smallest normal", only(FloatCondition::Underflow),
         [&] { Multiply(smallestNormalAndABit, threeQuarters); }, typeid(EUnderflow), UnderflowMessage},
        {"1 / 3", only(FloatCondition::Inexact), [&] { Divide(one, ExtendedFromUint64(3)); }, typeid(EInvalidOp),
         InvalidOpMessage},
        {"overflow comes before inexact", EveryCondition, [&] { Multiply(Largest, Two); }, typeid(EOverflow),
         OverflowMessage},
        {"a denormal operand comes before underflow", EveryCondition, [&] { Multiply(denormal, threeQuarters); },
         typeid(EUnderflow), UnderflowMessage},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        SetFloatEnvironment(Unmasking(row.Unmasked), {});
        try {
            row.Operation();
            ADD_FAILURE() << "nothing thrown";
        } catch (const EMathError& error) {
            EXPECT_EQ(std::string(row.Class.name()), typeid(error).name());
            EXPECT_EQ(std::string(row.Message), error.Message());
        }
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

TEST_F(FloatEnvironment, NarrowsAtTheDoubleBounds)
{
    struct Row {
        const char* Text;
        Extended Value;
        double Expected;
    };
    const Row rows[] = {
        {"just below 2^1024 - 2^970: the largest double", {0xFFFFFFFFFFFFFBFF, 0x43FE}, 0x1.fffffffffffffp1023},
        {"smallest normal", {0x8000000000000000, 0x3C01}, 0x1p-1022},
        {"negative zero", {0, 0x8000}, NegativeZero()},
        {"half the smallest subnormal ties to zero", {0x8000000000000000, 0x3FFF - 1075}, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_TRUE(SameBits(row.Expected, DoubleFromExtended(row.Value)));
    }
}

}  // namespace
