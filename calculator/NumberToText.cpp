#include "calculator/NumberToText.h"

#include "calculator/DecimalSeparator.h"
#include "calculator/EightBytes.h"
#include "calculator/FloatEnv.h"
#include "calculator/PowerOfTen.h"
#include "calculator/detail/FastNumberToText.h"
#include "calculator/detail/FastPaths.h"
#include "calculator/detail/NumberToTextSteps.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

using namespace decimal_form;

char* WriteUnsigned(char* out, unsigned value)
{
    char reversed[8];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        *out++ = reversed[--count];
    return out;
}

// Scales a finite non-zero magnitude to an integer `scaled` of RawDigits digits and returns the
// decimal exponent E with magnitude ≈ 0.ddd… × 10^E, ddd… the digits of `scaled`. The estimate
// of E is the number of integer digits or one less, or, below one, where 19728/65536 falls short
// of log10(2), one more; so the loop ends after at most two scalings.
int ScaleToEighteenDigits(Extended magnitude, Extended& scaled)
{
    int exponent = EstimateDecimalExponent(ExtendedBinaryExponent(magnitude));
    for (;;) {
        scaled = RoundToInteger(ScaleByPowerOfTen(magnitude, RawDigits - exponent));
        if (ExtendedCompare(scaled, F1[RawDigits]) >= 0) {
            // One digit too many: a tenth of it, rounded back to an integer, which drops the
            // digit the division moved behind the point.
            scaled = RoundToInteger(Divide(scaled, F1[1]));
            return exponent + 1;
        }
        if (ExtendedCompare(scaled, F1[RawDigits - 1]) >= 0)
            return exponent;
        --exponent;
    }
}

// The layout copies and fills in blocks of sixteen bytes, which the output buffer has room for
// after the at most 22 that it keeps, and moves on by the count it means: no call for a short copy.
constexpr std::size_t Block = 16;
constexpr std::size_t LongestDisplayText = 22;
static_assert(sizeof DecimalForm::Digits >= DisplayPrecision + Block);
static_assert(DisplayTextBufferSize >= LongestDisplayText + Block);

// The length of the form's digits, at most DisplayPrecision: its first zero byte, which the lowest of the flags
// (w − 0x01…01) & ~w & 0x80…80 marks in its word (a flag above a zero byte may be false).
std::size_t DigitCount(const DecimalForm& form)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    const auto zeros = [](std::uint64_t w) { return (w - ones) & ~w & (ones << 7); };
    const std::uint64_t first = zeros(LoadEightBytes(form.Digits));
    if (first != 0)
        return static_cast<std::size_t>(std::countr_zero(first) / 8);
    return static_cast<std::size_t>(8 + std::countr_zero(zeros(LoadEightBytes(form.Digits + 8))) / 8);
}

// `count` (at most Block) bytes from `from`, which has Block readable bytes.
char* CopyDigits(char* out, const char* from, std::size_t count)
{
    std::memcpy(out, from, Block);
    return out + count;
}

// `count` (at most Block) zeros.
char* AppendZeros(char* out, std::size_t count)
{
    std::memset(out, '0', Block);
    return out + count;
}

// Appends the separator, `zeros` zeros and the `count` digits from `digits`; nothing when count is 0.
char* AppendFraction(char* out, const char* digits, std::size_t count, char separator, std::size_t zeros = 0)
{
    if (count == 0)
        return out;
    *out++ = separator;
    return CopyDigits(AppendZeros(out, zeros), digits, count);
}

}  // namespace

DecimalForm MakeDecimalForm(Extended value)
{
    DecimalForm form;
    // 1. Values with no digits.
    if (ExtendedIsNaN(value)) {
        form.Exponent = DecimalForm::NaNExponent;
        return form;
    }
    const bool negative = ExtendedIsNegative(value);
    if (ExtendedIsInfinity(value)) {
        form.Exponent = DecimalForm::InfinityExponent;
        form.Negative = negative;
        return form;
    }
    if (ExtendedIsZero(value))
        return form;

    // 2. Eighteen digits of |value|, 3. rounded to fifteen, 4. the sign.
    Extended scaled;
    const int exponent = ScaleToEighteenDigits(negative ? ExtendedNegate(value) : value, scaled);
    RoundToPrecision(ExtendedToUint64(scaled), exponent, form);
    form.Negative = negative;
    return form;
}

std::size_t FormatGeneral(const DecimalForm& form, char separator, char* out)
{
    char* const start = out;
    // 1. The non-finite.
    if (form.Exponent == DecimalForm::InfinityExponent || form.Exponent == DecimalForm::NaNExponent) {
        const char* text = form.Exponent == DecimalForm::NaNExponent ? "NAN" : form.Negative ? "-INF" : "INF";
        while (*text != '\0')
            *out++ = *text++;
        return static_cast<std::size_t>(out - start);
    }
    // 2. The sign.
    if (form.Negative)
        *out++ = '-';
    const char* const digits = form.Digits;
    const std::size_t count = DigitCount(form);
    const int exponent = form.Exponent;
    if (exponent > DisplayPrecision || exponent < -3) {
        // 3. Scientific: d[.ddd]E[-]n.
        *out++ = digits[0];
        out = AppendFraction(out, digits + 1, count - 1, separator);
        *out++ = 'E';
        if (exponent - 1 < 0)
            *out++ = '-';
        out = WriteUnsigned(out, static_cast<unsigned>(std::abs(exponent - 1)));
    } else if (exponent >= 1) {
        // 4. Fixed with an integer part; missing integer digits are zeros.
        const auto integerDigits = static_cast<std::size_t>(exponent);
        const std::size_t taken = std::min(count, integerDigits);
        out = AppendZeros(CopyDigits(out, digits, taken), integerDigits - taken);
        out = AppendFraction(out, digits + taken, count - taken, separator);
    } else {
        // 5. Fixed below one: 0.000ddd.
        *out++ = '0';
        out = AppendFraction(out, digits, count, separator, static_cast<std::size_t>(-exponent));
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t WriteDisplayText(const double& value, char (&out)[DisplayTextBufferSize])
{
    // The bits are copied out of the caller's object before anything handles the value as a
    // number: a load into an x87 register, which some compilers use even to copy a double or
    // to bit_cast one, would quieten a signalling not-a-number.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    DecimalForm form;
    if (!FastPathsOn || !TryFastDecimalForm(bits, form))
        form = MakeDecimalForm(WidenBits(bits));
    return FormatGeneral(form, DecimalSeparator(), out);
}

AnsiString NumberToDisplayText(const double& value)
{
    char buffer[DisplayTextBufferSize];
    return AnsiString(buffer, WriteDisplayText(value, buffer));
}
