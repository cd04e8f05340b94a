#include "calculator/FloatEnv.h"

#include "calculator/Texts.h"
#include "calculator/tests/TestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr Extended Largest{0xFFFFFFFFFFFFFFFF, 0x7FFE};
constexpr Extended Two{0x8000000000000000, 0x4000};
constexpr Extended Zero{};

class FloatEnvironment : public ::testing::Test {
protected:
    void SetUp() override { ResetFloatingPoint(); }
    void TearDown() override { ResetFloatingPoint(); }
};

TEST_F(FloatEnvironment, FaultsOnlyOnTheUnmaskedConditions)
{
    EXPECT_THROW_MSG(Multiply(Largest, Two), EOverflow, OverflowMessage);
    EXPECT_THROW_MSG(Divide(Two, Zero), EZeroDivide, ZeroDivideMessage);
    EXPECT_THROW_MSG(Divide(Zero, Zero), EInvalidOp, InvalidOpMessage);
    EXPECT_THROW_MSG(DoubleFromExtended(Extended{0xFFFFFFFFFFFFFC00, 0x43FE}), EOverflow, OverflowMessage);

    // Underflow, inexact and denormal operands only leave their flags.
    const double tiny = DoubleFromExtended(Extended{0x8000000000000001, 0x3FFF - 1080});
    EXPECT_TRUE(SameBits(0.0, tiny));
    Widen(5e-324);
    EXPECT_EQ(0x32, StatusFlags().Bits);
}

TEST_F(FloatEnvironment, AFaultResetsTheEnvironment)
{
    SetFloatEnvironment(StandardControlWord, FloatFlags{0x20});
    EXPECT_THROW(Multiply(Largest, Two), EOverflow);
    EXPECT_EQ(StandardControlWord, ControlWord());
    EXPECT_EQ(0, StatusFlags().Bits);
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
    EXPECT_EQ(0, StatusFlags().Bits);

    SetFloatEnvironment(0x1330, {});  // every fault unmasked: the scope must still restore it
    try {
        const TMaskedFloatScope masked;
        throw EAbort("");
    } catch (const EAbort&) {
    }
    EXPECT_EQ(0x1330, ControlWord());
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
        {"negative zero", {0, 0x8000}, -0.0},
        {"half the smallest subnormal ties to zero", {0x8000000000000000, 0x3FFF - 1075}, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_TRUE(SameBits(row.Expected, DoubleFromExtended(row.Value)));
    }
}

}  // namespace
