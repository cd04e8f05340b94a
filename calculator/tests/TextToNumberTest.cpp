#include "calculator/TextToNumber.h"

#include "calculator/FloatEnv.h"
#include "calculator/NumberToText.h"
#include "calculator/Texts.h"
#include "testing/ExpectedTexts.h"
#include "testing/FastPaths.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using DisplayTextToNumberTest = TStandardEnvironment;
using ScanNumberTextTest = TStandardEnvironment;
using TryFastTextToNumberTest = TStandardEnvironment;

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
        {"-.", NegativeZero()},
        {"5.", 5},
        {".5", 0.5},
        {"007", 7},
        {"-0", NegativeZero()},
        {"1e3", 1000},
        {"1E3", 1000},
        {"1e+3", 1000},
        {"2.5e-3", 0.0025},
        {"1e", 1},
        {"1e+", 1},
        {"1E-", 1},
        {".e5", 0},
        {"1e0000005", 100000},
        // A zero keeps its sign, however it is written or reached.
        {"0", 0}, {"+0", 0}, {"0.000", 0}, {"0e99", 0}, {"1e-400", 0},
        {"-0.000", NegativeZero()}, {"-0e99", NegativeZero()}, {"-1e-400", NegativeZero()}, {" -0 ", NegativeZero()},
        // clang-format on
    };
    for (const ValueRow& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_TRUE(SameBits(row.Expected, DisplayTextToNumber(row.Text)));
    }
}

// The expected doubles are hex literals, exact: a compiler may round a decimal literal twice as
// well, through the x87 format (g++ 13 and later on i686).
TEST_F(DisplayTextToNumberTest, GivesTheDoubleTheExtendedStepsGive)
{
    const ValueRow rows[] = {
        {"0.1", 0x1.999999999999ap-4},
        // 1.0000000000000001e126: the extended value is a tie in doubles and goes up, one above
        // the nearest, 0x1.7a2ecc414a03fp+418 (9.9999999999999992e125); so does twice it.
        {"1e126", 0x1.7a2ecc414a040p+418},
        {"2e126", 0x1.7a2ecc414a040p+419},
        {"1e308", 0x1.1ccf385ebc8a0p+1023},
        {"1.7976931348623158e308", 0x1.fffffffffffffp+1023},
        {"4.94065645841247E-324", 0x1p-1074},
        {"1e-400", 0.0},
        {"-1e-400", NegativeZero()},
        {"1e-4999", 0.0},
        {"123456789012345678901234567890", 0x1.8ee90ff6c373ep+96},  // 1.2345678901234568e29
        {"3.96050906601955", 0x1.faf1f60908616p+1},
    };
    for (const ValueRow& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_TRUE(SameBits(row.Expected, DisplayTextToNumber(row.Text)));
    }
    EXPECT_FALSE(SameBits(0x1.7a2ecc414a03fp+418, DisplayTextToNumber("1e126")));  // not the nearest
}

// A zero keeps the text's sign, compared as bits and written as bits: a build that assumes zeros
// have no sign (-ffast-math) folds a written -0.0, and compares -0 equal to +0.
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
        EXPECT_THROW_MSG(DisplayTextToNumber(text), EConvertError, ExpectedConvertMessage(text));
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
    EXPECT_THROW_MSG(DisplayTextToNumber(text), EConvertError, ExpectedConvertMessage(text));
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
    EXPECT_TRUE(SameBits(NegativeZero(), DisplayTextToNumber("-,")));
    EXPECT_THROW_MSG(DisplayTextToNumber("1.5"), EConvertError, ExpectedConvertMessage("1.5"));
}

// Texts of the short shape: a sign or none, 1 to 19 digits (leading zeros too) with the separator
// among or after them or none, and an exponent of 1 to 3 digits or none.
std::string RandomShortText(std::mt19937_64& random)
{
    std::string text = random() % 3 == 0 ? "-" : random() % 5 == 0 ? "+" : "";
    const int digits = 1 + static_cast<int>(random() % 19);
    const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 2));
    for (int d = 0; d < digits; ++d) {
        if (d == point)
            text += '.';
        text += static_cast<char>('0' + random() % 10);
    }
    if (point == digits)
        text += '.';
    if (random() % 2 == 0) {
        text += random() % 2 == 0 ? "e" : "E";
        text += random() % 2 == 0 ? "-" : random() % 3 == 0 ? "+" : "";
        text += std::to_string(random() % (random() % 2 == 0 ? 1000 : 40));
    }
    return text;
}

// The texts the short path exists for: the ends of the double range and of the fast steps'
// powers that it still answers, exact and tied values, and the display texts of common values.
// clang-format off
const std::string AnsweredTexts[] = {
    "0", "-0", "+0.000", "1", "0.5", "5", "0.1", "-2.5e-3", "9999999999999999999", "1.",
    "9999999999999999999e-19", "1844674407370955161", "1e300", "1e-300", "123456789012345678e-320",
    "2.2250738585072014e-308", "8.98846567431157e307", "9007199254740993", "9007199254740995",
    "0.000000000000000001", "1e-45", "3.14159265358979323",
};
// clang-format on

// Where it answers, the short path gives the general steps' double, error and status flags;
// where it does not, nothing has changed: under both separators, with Inexact masked and unmasked.
void ExpectTheGeneralStepsOn(std::vector<std::string> texts)
{
    for (const char separator : {'.', ','}) {
        SetDecimalSeparator(separator);
        for (std::string text : texts) {
            for (char& c : text)
                c = c == '.' ? separator : c;
            for (const std::uint16_t controlWord : {StandardControlWord, InexactUnmaskedControlWord}) {
                SCOPED_TRACE(text);
                const FastAndGeneral<double> both = ReadBothWays(controlWord, text);
                EXPECT_EQ(both.Expected(), both.Fast);
            }
        }
    }
}

TEST_F(TryFastTextToNumberTest, GivesWhatTheGeneralStepsGiveAtTheEdges)
{
    using namespace std::string_literals;
    std::vector<std::string> texts = {
        // clang-format off
        "", "-", ".", "e5", "1e", "1e+", " 1", "1 ", "1e5000", "00000000000000000001", "1e512", "1e-512",
        "18446744073709551615", "1e511", "1e-511", "123456789012345678e-510", "8.98846567431158e307",
        "4.9e-324", "2.2250738585072009e-308", "1.7976931348623157e308", "1.7976931348623158e308", "1e309",
        "1e-400", "1.5.5",
        // A zero byte ends nothing but the text's own terminator.
        "1\0"s, "1.5\0e3"s, "\0" "1"s, "1e\0" "5"s, "12345678\0" "12345678"s,
        // clang-format on
    };
    texts.insert(texts.end(), std::begin(AnsweredTexts), std::end(AnsweredTexts));
    ExpectTheGeneralStepsOn(texts);
}

// Random texts of the short shape, and the display texts and shortest texts of random doubles.
TEST_F(TryFastTextToNumberTest, GivesWhatTheGeneralStepsGiveOnRandomTexts)
{
    std::mt19937_64 random(0x5EED0500);
    std::vector<std::string> texts;
    for (int i = 0; i < 10'000; ++i) {
        texts.push_back(RandomShortText(random));
        const double value = std::bit_cast<double>(random());
        char shortest[32];
        std::snprintf(shortest, sizeof shortest, "%.17g", value);
        texts.emplace_back(shortest);
        if (IsFinite(value))
            texts.push_back(NumberToDisplayText(value));
    }
    ExpectTheGeneralStepsOn(texts);
}

TEST_F(TryFastTextToNumberTest, AnswersTheTextsItExistsFor)
{
    for (const std::string& text : AnsweredTexts) {
        double value = 0;
        EXPECT_TRUE(TryFastTextToNumber(text, value)) << text;
    }
}

}  // namespace
