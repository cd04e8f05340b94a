#include "calculator/TextToNumber.h"

#include "calculator/FloatEnv.h"
#include "calculator/PowerOfTen.h"
#include "calculator/Texts.h"
#include "calculator/Uint128.h"

#include <algorithm>
#include <cstdint>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The mantissa's digits accumulate as A = A × 10 + d. While A stays below 2^64 every step is
// exact, so an integer does the work; from the first step that is not, the extended type does.
class TDigitAccumulator {
public:
    void Take(char digit)
    {
        const auto d = static_cast<std::uint64_t>(digit - '0');
        if (!Widened) {
            if (MultiplyAddFits(Integer, 10, d, Integer))
                return;
            Value = ExtendedFromUint64(Integer);
            Widened = true;
        }
        Value = Add(Multiply(Value, F1[1]), ExtendedFromUint64(d));
    }

    Extended Result() const { return Widened ? Value : ExtendedFromUint64(Integer); }

private:
    std::uint64_t Integer = 0;
    Extended Value;
    bool Widened = false;
};

// A digit of the exponent is read only while its magnitude is below 500, so |exponent| is at most
// 499 × 10 + 9 = 4999; a digit left over rejects the text, which is why "1e-5000" fails where
// "1e-4999" reads (as zero). Fraction digits only lower the power of ten, so it stays below
// PowerOfTenLimit; below -PowerOfTenLimit it is held there, where every value scales to zero.
constexpr int ExponentCutOff = 500;
static_assert(ExponentCutOff * 10 - 1 < PowerOfTenLimit);

// An accepted text: mantissa × 10^PowerOfTen, negated when Negative.
struct NumberText {
    bool Negative = false;
    TDigitAccumulator Mantissa;
    std::int64_t PowerOfTen = 0;
};

// Reads an optional exponent, "E" or "e", an optional sign and digits up to the cut-off, from
// `at` on, and moves `at` past it; 0 when there is none or it has no digits.
int ReadExponent(std::string_view text, std::size_t& at)
{
    const auto is = [&](char c) { return at < text.size() && text[at] == c; };
    if (!is('E') && !is('e'))
        return 0;
    ++at;
    bool negative = false;
    if (is('+') || is('-'))
        negative = text[at++] == '-';
    int exponent = 0;
    while (at < text.size() && IsDigit(text[at]) && exponent < ExponentCutOff)
        exponent = exponent * 10 + (text[at++] - '0');
    return negative ? -exponent : exponent;
}

// Reads the syntax of `text` into `number`; false for a rejected text. The mantissa's digits
// accumulate under the caller's environment.
bool ReadNumberText(std::string_view text, char separator, NumberText& number)
{
    std::size_t at = 0;
    const auto is = [&](char c) { return at < text.size() && text[at] == c; };
    const auto isDigit = [&] { return at < text.size() && IsDigit(text[at]); };

    // 1. Leading blanks, 2. the sign.
    while (is(' '))
        ++at;
    if (is('+') || is('-'))
        number.Negative = text[at++] == '-';

    // 3. The mantissa: digits, then the separator and more digits; at least one byte of them.
    const std::size_t mantissaStart = at;
    while (isDigit())
        number.Mantissa.Take(text[at++]);
    std::int64_t fractionDigits = 0;
    if (is(separator)) {
        ++at;
        for (; isDigit(); ++fractionDigits)
            number.Mantissa.Take(text[at++]);
    }
    if (at == mantissaStart)
        return false;

    // 4. The exponent, up to the cut-off.
    const int exponent = ReadExponent(text, at);

    // 5. Trailing blanks, 6. the end.
    while (is(' '))
        ++at;
    number.PowerOfTen = exponent - fractionDigits;
    return at == text.size();
}

}  // namespace

bool ScanNumberText(std::string_view text, Extended& value)
{
    const TMaskedFloatScope masked;
    NumberText number;
    if (!ReadNumberText(text, DecimalSeparator(), number))
        return false;
    const auto powerOfTen = static_cast<int>(std::max<std::int64_t>(number.PowerOfTen, -PowerOfTenLimit));
    const Extended scaled = ScaleByPowerOfTen(number.Mantissa.Result(), powerOfTen);
    const FloatFlags status = StatusFlags();
    if (status.Has(FloatCondition::Overflow) || status.Has(FloatCondition::InvalidOperation))
        return false;
    value = number.Negative ? ExtendedNegate(scaled) : scaled;
    return true;
}

double DisplayTextToNumber(const AnsiString& text)
{
    Extended value;
    if (!ScanNumberText(text, value))
        throw EConvertError("'" + text + ConvertErrorSuffix);
    return DoubleFromExtended(value);
}
