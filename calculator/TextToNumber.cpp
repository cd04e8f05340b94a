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

    // Takes the run of digits at the start of `text`; returns its length. At or below
    // `unchecked`, A × 10 + 9 still fits, so those steps need no test of their own.
    std::size_t TakeDigits(std::string_view text)
    {
        constexpr std::uint64_t unchecked = (~std::uint64_t{0} - 9) / 10;
        std::size_t count = 0;
        std::uint64_t integer = Integer;
        for (; !Widened && count < text.size() && IsDigit(text[count]) && integer <= unchecked; ++count)
            integer = integer * 10 + static_cast<std::uint64_t>(text[count] - '0');
        Integer = integer;
        for (; count < text.size() && IsDigit(text[count]); ++count)
            Take(text[count]);
        return count;
    }

    Extended Result() const { return Widened ? Value : ExtendedFromUint64(Integer); }
    // The mantissa as an integer, while it is one.
    bool IsInteger(std::uint64_t& integer) const
    {
        integer = Integer;
        return !Widened;
    }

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

    // 1. Leading blanks, 2. the sign.
    while (is(' '))
        ++at;
    if (is('+') || is('-'))
        number.Negative = text[at++] == '-';

    // 3. The mantissa: digits, then the separator and more digits; at least one byte of them.
    const std::size_t mantissaStart = at;
    at += number.Mantissa.TakeDigits(text.substr(at));
    std::size_t fractionDigits = 0;
    if (is(separator)) {
        ++at;
        fractionDigits = number.Mantissa.TakeDigits(text.substr(at));
        at += fractionDigits;
    }
    if (at == mantissaStart)
        return false;

    // 4. The exponent, up to the cut-off.
    const int exponent = ReadExponent(text, at);

    // 5. Trailing blanks, 6. the end.
    while (is(' '))
        ++at;
    number.PowerOfTen = exponent - static_cast<std::int64_t>(fractionDigits);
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
    // The flags that the fast scaling does not raise are cleared on the way out anyway.
    std::uint64_t integer = 0;
    Extended scaled;
    if (!number.Mantissa.IsInteger(integer) || !ScaleUint64ByPowerOfTen(integer, powerOfTen, scaled))
        scaled = ScaleByPowerOfTen(number.Mantissa.Result(), powerOfTen);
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
