#include "calculator/DecimalSeparator.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Each test starts from "." and restores it.
class DecimalSeparatorTest : public ::testing::Test {
protected:
    void SetUp() override { SetDecimalSeparator('.'); }
    void TearDown() override { SetDecimalSeparator('.'); }
};

// A decimal point that a number's text holds for itself would make the written number read back
// as another or not at all (with "0", 3 ÷ 2 would show 105): "." takes its place, as it takes
// that of a point that is not one byte.
TEST_F(DecimalSeparatorTest, FallsBackToThePointForOneThatCannotSeparate)
{
    struct Row {
        const char* point;
        char separator;
    };
    // clang-format off
    const Row rows[] = {
        {",", ','}, {".", '.'}, {"'", '\''}, {"/", '/'}, {"_", '_'},
        {"0", '.'}, {"5", '.'}, {"9", '.'},
        {"+", '.'}, {"-", '.'}, {"e", '.'}, {"E", '.'},
        {" ", '.'}, {"\t", '.'}, {"\n", '.'}, {"\v", '.'}, {"\f", '.'}, {"\r", '.'},
        {"", '.'}, {",,", '.'}, {"\u066b", '.'},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "point \"" << row.point << '"');
        EXPECT_EQ(row.separator, DecimalSeparatorFromPoint(row.point));
    }
    EXPECT_EQ('.', DecimalSeparatorFromPoint(nullptr));
}

// Reads LC_NUMERIC of a named locale, restoring the process's afterwards.
char SeparatorOfLocale(const char* name)
{
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, name) == nullptr)
        return '\0';
    ReadDecimalSeparator();
    std::setlocale(LC_NUMERIC, saved.c_str());
    return DecimalSeparator();
}

TEST_F(DecimalSeparatorTest, ComesFromTheLocaleAndFallsBackToThePoint)
{
    EXPECT_EQ('.', SeparatorOfLocale("C"));
#ifdef _WIN32
    // The Windows C runtime knows locales only by its own names (it refuses de_DE.UTF-8) and has
    // no UTF-8 ones, where a separator of two bytes such as Pashto's comes from.
    const char comma = SeparatorOfLocale("German_Germany.1252");
    if (comma == '\0')
        GTEST_SKIP() << "the C runtime does not know the locale German_Germany.1252";
    EXPECT_EQ(',', comma);
#else
    const char comma = SeparatorOfLocale("de_DE.UTF-8");
    if (comma == '\0')
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/setup --test makes it)";
    EXPECT_EQ(',', comma);
    // Pashto's separator is U+066B, two bytes in UTF-8: not one byte, so ".".
    const char wide = SeparatorOfLocale("ps_AF.UTF-8");
    if (wide == '\0')
        GTEST_SKIP() << "locale ps_AF.UTF-8 is not installed (scripts/setup --test makes it)";
    EXPECT_EQ('.', wide);
#endif
}

}  // namespace
