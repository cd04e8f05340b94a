#include "calculator/TextToNumber.h"

#include "calculator/FloatEnv.h"
#include "calculator/PowerOfTen.h"
#include "calculator/Texts.h"
#include "calculator/Uint128.h"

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
        Value = Add(Multiply(Value, Ten), ExtendedFromUint64(d));
    }

    Extended Result() const { return Widened ? Value : ExtendedFromUint64(Integer); }

private:
    static constexpr Extended Ten{0xA000000000000000, 0x4002};
    std::uint64_t Integer = 0;
    Extended Value;
    bool Widened = false;
};

}  // namespace

char DecimalSeparator() { return Separator; }
void SetDecimalSeparator(char separator) { Separator = separator; }

void ReadDecimalSeparator()
{
    const std::lconv* numeric = std::localeconv();
    const char* point = numeric != nullptr ? numeric->decimal_point : nullptr;
    SetDecimalSeparator(point != nullptr && std::strlen(point) == 1 ? point[0] : '.');
}

bool ScanNumberText(std::string_view text, Extended& value)
{
    const TMaskedFloatScope masked;
    const char separator = Separator;
    std::size_t at = 0;
    const auto next = [&] { return at < text.size() ? text[at] : '\0'; };
    const auto atEnd = [&] { return at == text.size(); };

    // 1. Leading blanks, 2. the sign.
    while (!atEnd() && next() == ' ')
        ++at;
    bool negative = false;
    if (!atEnd() && (next() == '+' || next() == '-'))
        negative = text[at++] == '-';

    // 3. The mantissa: digits, then the separator and more digits; at least one byte of them.
    TDigitAccumulator mantissa;
    const std::size_t mantissaStart = at;
    while (!atEnd() && IsDigit(next()))
        mantissa.Take(text[at++]);
    std::int64_t fractionDigits = 0;
    if (!atEnd() && next() == separator) {
        ++at;
        while (!atEnd() && IsDigit(next())) {
            mantissa.Take(text[at++]);
            ++fractionDigits;
        }
    }
    if (at == mantissaStart)
        return false;

    // 4. The exponent: its digits are read until the magnitude reaches 500.
    int exponent = 0;
    if (!atEnd() && (next() == 'E' || next() == 'e')) {
        ++at;
        bool negativeExponent = false;
        if (!atEnd() && (next() == '+' || next() == '-'))
            negativeExponent = text[at++] == '-';
        while (!atEnd() && IsDigit(next()) && exponent < 500)
            exponent = exponent * 10 + (text[at++] - '0');
        if (negativeExponent)
            exponent = -exponent;
    }

    // 5. Trailing blanks, 6. the end.
    while (!atEnd() && next() == ' ')
        ++at;
    if (!atEnd())
        return false;

    // The value: k = X − F, scaled; beyond -5120 every k scales to zero alike.
    const std::int64_t k = exponent - fractionDigits;
    const Extended scaled = ScaleByPowerOfTen(mantissa.Result(), k <= -5120 ? -5120 : static_cast<int>(k));
    const FloatFlags status = StatusFlags();
    if (status.Has(FloatCondition::Overflow) || status.Has(FloatCondition::InvalidOperation))
        return false;
    value = negative ? ExtendedNegate(scaled) : scaled;
    return true;
}

double DisplayTextToNumber(const AnsiString& text)
{
    Extended value;
    if (!ScanNumberText(text, value))
        throw EConvertError("'" + text + ConvertErrorSuffix);
    return DoubleFromExtended(value);
}
