#include "calculator/TextToNumber.h"

#include "calculator/FloatEnv.h"
#include "calculator/PowerOfTen.h"
#include "calculator/Texts.h"
#include "calculator/Uint128.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>

namespace {

char Separator = '.';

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
    int exponent = 0;
    if (is('E') || is('e')) {
        ++at;
        bool negativeExponent = false;
        if (is('+') || is('-'))
            negativeExponent = text[at++] == '-';
        while (isDigit() && exponent < ExponentCutOff)
            exponent = exponent * 10 + (text[at++] - '0');
        if (negativeExponent)
            exponent = -exponent;
    }

    // 5. Trailing blanks, 6. the end.
    while (is(' '))
        ++at;
    number.PowerOfTen = exponent - fractionDigits;
    return at == text.size();
}

}  // namespace

char DecimalSeparator() { return Separator; }
void SetDecimalSeparator(char separator) { Separator = separator; }

char DecimalSeparatorFromPoint(const char* point)
{
    if (point == nullptr || std::strlen(point) != 1)
        return '.';
    // A digit would be read as part of the mantissa, a sign or an exponent letter as the start of
    // what follows it, and a blank would be one that the text cannot hold or is skipped: the number
    // written with such a separator would not read back as itself.
    const char c = point[0];
    if (IsDigit(c) || std::strchr("+-eE \t\n\v\f\r", c) != nullptr)
        return '.';
    return c;
}

void ReadDecimalSeparator()
{
    const std::lconv* numeric = std::localeconv();
    SetDecimalSeparator(DecimalSeparatorFromPoint(numeric != nullptr ? numeric->decimal_point : nullptr));
}

bool ScanNumberText(std::string_view text, Extended& value)
{
    const TMaskedFloatScope masked;
    NumberText number;
    if (!ReadNumberText(text, Separator, number))
        return false;
    const auto powerOfTen = static_cast<int>(std::max<std::int64_t>(number.PowerOfTen, -PowerOfTenLimit));
    const Extended scaled = ScaleByPowerOfTen(number.Mantissa.Result(), powerOfTen);
    const FloatFlags status = StatusFlags();
    if (status.Has(FloatCondition::Overflow) || status.Has(FloatCondition::InvalidOperation))
        return false;
    value = number.Negative ? ExtendedNegate(scaled) : scaled;
    return true;
}

AnsiString ConvertErrorMessage(const AnsiString& field)
{
    return "'" + field + ConvertErrorSuffix;
}

double DisplayTextToNumber(const AnsiString& text)
{
    Extended value;
    if (!ScanNumberText(text, value))
        throw EConvertError(ConvertErrorMessage(text), text);
    return DoubleFromExtended(value);
}
