#include "calculator/TextToNumber.h"

#include "calculator/FloatEnv.h"
#include "calculator/Texts.h"
#include "calculator/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using DisplayTextToNumberTest = TStandardEnvironment;
using ScanNumberTextTest = TStandardEnvironment;

std::string ConvertMessage(const std::string& text) { return "'" + text + ConvertErrorSuffix; }

struct ValueRow {
    std::string Text;
    double Expected;
};

TEST_F(DisplayTextToNumberTest, ReadsTheAcceptedSyntax)
{
    const ValueRow rows[] = {
        // clang-format off
        {" 12  ", 12},
        {"+5", 5},
        {"-5", -5},
        {".", 0},
        {"-.", -0.0},
        {"5.", 5},
        {".5", 0.5},
        {"007", 7},
        {"-0", -0.0},
        {"1e3", 1000},
        {"1E3", 1000},
        {"1e+3", 1000},
        {"2.5e-3", 0.0025},
        {"1e", 1},
        {"1e+", 1},
        {"1E-", 1},
        {".e5", 0},
        {"1e0000005", 100000},
        // clang-format on
    };
    for (const ValueRow& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_TRUE(SameBits(row.Expected, DisplayTextToNumber(row.Text)));
    }
}

TEST_F(DisplayTextToNumberTest, GivesTheDoubleTheExtendedStepsGive)
{
    const ValueRow rows[] = {
        {"0.1", 0.1},
        {"1e126", 0x1.7a2ecc414a040p+418},  // 1.0000000000000001e126, one above the nearest
        {"2e126", 0x1.7a2ecc414a040p+419},
        {"1e308", 1e308},
        {"1.7976931348623158e308", 0x1.fffffffffffffp+1023},
        {"4.94065645841247E-324", 0x1p-1074},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"1e-4999", 0.0},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"3.96050906601955", 3.96050906601955},
    };
    for (const ValueRow& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_TRUE(SameBits(row.Expected, DisplayTextToNumber(row.Text)));
    }
    EXPECT_NE(std::bit_cast<std::uint64_t>(1e126), std::bit_cast<std::uint64_t>(DisplayTextToNumber("1e126")));
}

TEST_F(DisplayTextToNumberTest, TakesEveryDigitAndScalesTheTinyToZero)
{
    EXPECT_TRUE(SameBits(0.0, DisplayTextToNumber("0." + std::string(5119, '0') + "1")));  // k = -5120
    EXPECT_TRUE(SameBits(5.0, DisplayTextToNumber("0." + std::string(400, '0') + "5e401")));
    EXPECT_TRUE(SameBits(7.0, DisplayTextToNumber(std::string(30000, '0') + "7")));
}

// The field text travels with the error as well as in its message, byte for byte.
AnsiString FieldOfConvertError(const std::string& text)
{
    try {
        DisplayTextToNumber(text);
    } catch (const EConvertError& error) {
        return error.Field();
    }
    return "(no conversion error)";
}

TEST_F(DisplayTextToNumberTest, RejectsWithTheWholeTextInTheMessage)
{
    const std::string rows[] = {
        // The syntax.
        "",
        "   ",
        "\t12",
        "12\n",
        "+-5",
        "- 5",
        "e3",
        "E",
        "1 e3",
        "1e 3",
        "1,000",
        "1.2.3",
        "0x10",
        "INF",
        "NAN",
        "\xEF\xBC\x91\xEF\xBC\x92",  // full-width １２
        "5%",
        "%s%n",
        // clang-format off
        std::string("1\0" "2", 3),  // a zero byte is a byte like any other
        "\xE3\x80\x80" "1",        // ideographic space
        // clang-format on
        DivisionByZeroText,
        // The exponent's cut-off: its digits stop at 500, and the digit left over rejects the text.
        "1e5000",
        "1e9999",
        "1e-5000",
        // Beyond the extended format: the scaling or the digits themselves overflow it.
        "1e4933",
        "1e4999",
        std::string(4933, '9'),
        std::string(4933, '9') + "e-4000",
    };
    for (const std::string& text : rows) {
        SCOPED_TRACE(text);
        EXPECT_THROW_MSG(DisplayTextToNumber(text), EConvertError, ConvertMessage(text));
        EXPECT_EQ(text, FieldOfConvertError(text));
    }
}

TEST_F(DisplayTextToNumberTest, OverflowsBeyondTheDoubleRange)
{
    const std::string rows[] = {
        // clang-format off
        "1.7976931348623159e308", "1e309", "1e500", "1e0500", "1e999", "-1e999",
        // clang-format on
        "1.79769313486232E308",  // the display of the largest double
        "1e4932",                // finite in the extended format
    };
    for (const std::string& text : rows) {
        SCOPED_TRACE(text);
        EXPECT_THROW_MSG(DisplayTextToNumber(text), EOverflow, OverflowMessage);
    }
}

TEST_F(DisplayTextToNumberTest, KeepsAThirtyThousandByteTextInItsMessage)
{
    const std::string text(32767, 'x');
    EXPECT_THROW_MSG(DisplayTextToNumber(text), EConvertError, ConvertMessage(text));
}

TEST_F(ScanNumberTextTest, RestoresTheControlWordAndClearsTheFlags)
{
    const std::string nines(4933, '9');
    for (const char* text : {"1", "1e4999", "1e-4999", "x", nines.c_str()}) {
        SCOPED_TRACE(text);
        SetFloatEnvironment(StandardControlWord, FlagsOf({FloatCondition::Inexact}));
        Extended value;
        ScanNumberText(text, value);
        EXPECT_EQ(StandardControlWord, ControlWord());
        EXPECT_EQ(FloatFlags{}, StatusFlags());
    }
}

TEST_F(DisplayTextToNumberTest, TakesTheCommaInPlaceOfThePoint)
{
    SetDecimalSeparator(',');
    EXPECT_TRUE(SameBits(1.5, DisplayTextToNumber("1,5")));
    EXPECT_TRUE(SameBits(-0.0, DisplayTextToNumber("-,")));
    EXPECT_THROW_MSG(DisplayTextToNumber("1.5"), EConvertError, ConvertMessage("1.5"));
}

}  // namespace
