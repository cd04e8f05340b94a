#include "calculator/TextToNumber.h"

#include "calculator/DecimalSeparator.h"
#include "calculator/FloatEnv.h"
#include "calculator/PowerOfTen.h"
#include "calculator/detail/FastPaths.h"
#include "calculator/detail/FastScaling.h"
#include "calculator/detail/FastTextToNumber.h"
#include "calculator/detail/TextToNumberSteps.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using namespace number_text;

// The mantissa's digits accumulate as A = A × 10 + d. While A stays below 2^64 every step is
// exact, so an integer does the work; from the first step that is not, the extended type does.
class TDigitAccumulator {
public:
    // Takes the run of digits from `at` on; returns where it ends.
    const char* TakeDigits(const char* at, const char* end)
    {
        if (!Widened)
            at = TakeDigitRun<Accumulation::Exact>(at, end, Integer);
        for (; IsDigit(*at); ++at)
            Take(*at);
        return at;
    }

    Extended Result() const { return Widened ? Value : ExtendedFromUint64(Integer); }
    // The mantissa as an integer, while it is one.
    bool IsInteger(std::uint64_t& integer) const
    {
        integer = Integer;
        return !Widened;
    }

private:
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

    std::uint64_t Integer = 0;
    Extended Value;
    bool Widened = false;
};

// An accepted text: mantissa × 10^PowerOfTen, negated when Negative.
struct NumberText {
    bool Negative = false;
    TDigitAccumulator Mantissa;
    std::int64_t PowerOfTen = 0;
};

// Reads the syntax of `text` into `number`; false for a rejected text. The mantissa's digits
// accumulate under the caller's environment.
bool ReadNumberText(const AnsiString& text, char separator, NumberText& number)
{
    const char* at = text.c_str();
    const char* const end = at + text.size();

    // 1. Leading blanks, 2. the sign.
    while (*at == ' ')
        ++at;
    if (*at == '+' || *at == '-')
        number.Negative = *at++ == '-';

    // 3. The mantissa: digits, then the separator and more digits; at least one byte of them.
    const char* const mantissaStart = at;
    at = number.Mantissa.TakeDigits(at, end);
    std::ptrdiff_t fractionDigits = 0;
    if (*at == separator) {
        const char* const fractionStart = ++at;
        at = number.Mantissa.TakeDigits(at, end);
        fractionDigits = at - fractionStart;
    }
    if (at == mantissaStart)
        return false;

    // 4. The exponent, up to the cut-off.
    const int exponent = ReadExponent(at);

    // 5. Trailing blanks, 6. the end.
    while (*at == ' ')
        ++at;
    number.PowerOfTen = exponent - static_cast<std::int64_t>(fractionDigits);
    return at == end;
}

// The mantissa times its power of ten, held at -PowerOfTenLimit from below, by `scaling`'s steps.
// The flags that the fast scaling does not raise are cleared at the masked scope's end anyway.
Extended ScaleMantissa(const NumberText& number, MantissaScaling scaling)
{
    const auto powerOfTen = static_cast<int>(std::max<std::int64_t>(number.PowerOfTen, -PowerOfTenLimit));
    // 1. An integer mantissa's shortcut: the fast scaling, where it answers.
    std::uint64_t integer = 0;
    if (FastPathsOn && scaling == MantissaScaling::IntegerFirst && number.Mantissa.IsInteger(integer)) {
        bool answered = false;
        const Extended scaled = ScaleUint64ByPowerOfTen(integer, powerOfTen, answered);
        if (answered)
            return scaled;
    }
    // 2. ScaleByPowerOfTen.
    return ScaleByPowerOfTen(number.Mantissa.Result(), powerOfTen);
}

}  // namespace

bool ScanNumberText(const AnsiString& text, Extended& value, MantissaScaling scaling)
{
    const TMaskedFloatScope masked;
    NumberText number;
    if (!ReadNumberText(text, DecimalSeparator(), number))
        return false;
    const Extended scaled = ScaleMantissa(number, scaling);
    const FloatFlags status = StatusFlags();
    if (status.Has(FloatCondition::Overflow) || status.Has(FloatCondition::InvalidOperation))
        return false;
    value = number.Negative ? ExtendedNegate(scaled) : scaled;
    return true;
}

double GeneralTextToNumber(const AnsiString& text, MantissaScaling scaling)
{
    Extended value;
    if (!ScanNumberText(text, value, scaling))
        throw EConvertError(ConvertErrorMessage(text), text);
    return DoubleFromExtended(value);
}

double DisplayTextToNumber(const AnsiString& text)
{
    double value = 0;
    if (FastPathsOn && TryFastTextToNumber(text, value))
        return value;
    return GeneralTextToNumber(text);
}
