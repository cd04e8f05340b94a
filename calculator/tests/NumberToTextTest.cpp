#include "calculator/NumberToText.h"

#include "calculator/DecimalSeparator.h"
#include "calculator/FloatEnv.h"
#include "calculator/TextToNumber.h"
#include "calculator/Texts.h"
#include "testing/FastPaths.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace {

using NumberToDisplayTextTest = TStandardEnvironment;

struct Row {
    double Value;
    const char* Text;
};

TEST_F(NumberToDisplayTextTest, WritesTheGeneralFormatOfFifteenDigits)
{
    const Row rows[] = {
        {0.0, "0"},
        {NegativeZero(), "0"},
        {1, "1"},
        {-1, "-1"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {0x1.3333333333334p-2, "0.3"},  // 0.1 + 0.2 in doubles, 0.30000000000000004
        {100, "100"},
        {2.5 * 4, "10"},
        {123.456, "123.456"},
        {1e14, "100000000000000"},
        {123456789012345, "123456789012345"},
        {999999999999999.5, "1E15"},
        {1e15, "1E15"},
        {1234567890123456, "1.23456789012346E15"},
        {9007199254740992, "9.00719925474099E15"},
        {1e16, "1E16"},
        {12345678901234.25, "12345678901234.3"},
        {-123456789012344.5, "-123456789012345"},
        {3.960509066019545, "3.96050906601955"},
        {0.001, "0.001"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.000123456789012345, "0.000123456789012345"},
        {9.999999999999995e-5, "0.0001"},
        {9.99999999999999e-5, "9.99999999999999E-5"},
        {0.00001, "1E-5"},
        {0.000012345, "1.2345E-5"},
        {1.5e-7, "1.5E-7"},
        {-1e-10, "-1E-10"},
        {1e100, "1E100"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        {-1.7976931348623157e308, "-1.79769313486232E308"},
        {2.2250738585072014e-308, "2.2250738585072E-308"},
        {1e-320, "9.99988867182683E-321"},
        {5e-324, "4.94065645841247E-324"},
        {9.98e-206, "9.98E-206"},
        {-1.23456789012346e-308, "-1.23456789012346E-308"},
        {HUGE_VAL, "INF"},
        {-HUGE_VAL, "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {-std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(row.Text, NumberToDisplayText(row.Value));
    }
}

TEST_F(NumberToDisplayTextTest, WritesTheCommaSeparator)
{
    SetDecimalSeparator(',');
    EXPECT_EQ("0,5", NumberToDisplayText(0.5));
    EXPECT_EQ("-1,5E-7", NumberToDisplayText(-1.5e-7));
}

TEST_F(NumberToDisplayTextTest, RefusesASignallingNaN)
{
    // Built from its bits in memory: a double returned in an x87 register arrives quietened.
    const std::uint64_t bits = 0x7FF4000000000000;
    double signalling = 0;
    std::memcpy(&signalling, &bits, sizeof signalling);
    EXPECT_THROW_MSG(NumberToDisplayText(signalling), EInvalidOp, InvalidOpMessage);
    EXPECT_EQ(StandardControlWord, ControlWord());
}

TEST(MakeDecimalForm, CorrectsAnEstimateOneTooLarge)
{
    ResetFloatingPoint();
    const DecimalForm form = MakeDecimalForm(Widen(9.98e-206));
    EXPECT_STREQ("998", form.Digits);
    EXPECT_EQ(-205, form.Exponent);
    EXPECT_FALSE(form.Negative);
}

// Over random finite doubles: at most 22 bytes of the allowed characters, and the text reads
// back to a double whose text is the same, except at the top where the display rounds past
// the largest double and reading it back overflows.
TEST_F(NumberToDisplayTextTest, WritesShortTextsThatReadBackToThemselves)
{
    std::mt19937_64 random(0x5EED0010);
    for (int i = 0; i < 200'000; ++i) {
        double value = std::bit_cast<double>(random());
        if (!IsFinite(value))
            continue;
        const AnsiString text = NumberToDisplayText(value);
        SCOPED_TRACE(Describe(value) + " " + text);
        ASSERT_LE(text.size(), 22u);
        ASSERT_EQ(std::string::npos, text.find_first_not_of("0123456789-.E"));
        if (std::fabs(value) >= 1.797693134862315e308) {
            EXPECT_THROW(DisplayTextToNumber(text), EOverflow);
            continue;
        }
        ASSERT_EQ(text, NumberToDisplayText(DisplayTextToNumber(text)));
    }
}

using TryFastDecimalFormTest = TStandardEnvironment;

// The doubles the fast decomposition exists for: normal values whose scaling to eighteen digits
// one or two table factors decide, the ends of the double range among them.
// clang-format off
const double AnsweredValues[] = {1, 0.1, 1.0 / 3, 2.0 / 3, 123.456, 1e14, 999999999999999.5, 1e15, 1e16, 1e17,
                                 1e18, 1e-10, 9.999999999999999e17, 12345678901234.25, -123456789012344.5,
                                 3.960509066019545, 9.999999999999995e-5, 0.000123456789012345, 9.98e-206,
                                 0x1.fffffffffffffp+59, 0x1p+60, 0x1p-36, 4503599627370497.5,
                                 1.7976931348623157e308, 2.2250738585072014e-308, 1e-300, 1e300};
// clang-format on

// The fast decomposition against the general steps on the same double, with Inexact masked and
// unmasked: where it answers, the same digits, exponent and sign, or the same error, and the same
// status flags; where it does not, nothing has changed.
TEST_F(TryFastDecimalFormTest, GivesWhatTheGeneralStepsGive)
{
    std::vector<double> values(std::begin(AnsweredValues), std::end(AnsweredValues));
    // Quotients whose significand equals the divisor's: exact ones and the ends of the range.
    for (const double value : {0x1p57 * 100, 0x1p57 * 1e22, 0x1p60 * 1e5, 1e19, 1e22, 1e23, 0x1p100})
        values.push_back(value);
    std::mt19937_64 random(0x5EED0400);
    for (int i = 0; i < 30'000; ++i) {
        values.push_back(std::bit_cast<double>(random()));
        // Around the range where one exact power scales: 10^-10 to 10^18, and quotients.
        values.push_back(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 120) - 120));
        values.push_back(static_cast<double>(random() % 10'000'000) / static_cast<double>(1 + random() % 9999));
    }
    for (const double value : values) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        for (const std::uint16_t controlWord : {StandardControlWord, InexactUnmaskedControlWord}) {
            SCOPED_TRACE(Describe(value));
            const FastAndGeneral<DecimalForm> both = DecomposeBothWays(controlWord, bits);
            EXPECT_EQ(both.Expected(), both.Fast);
        }
    }
}

TEST_F(TryFastDecimalFormTest, AnswersTheValuesItExistsFor)
{
    for (const double value : AnsweredValues) {
        DecimalForm form;
        EXPECT_TRUE(TryFastDecimalForm(std::bit_cast<std::uint64_t>(value), form)) << Describe(value);
    }
}

}  // namespace
