#include "calculator/NumberToText.h"

#include "calculator/FloatEnv.h"
#include "calculator/PowerOfTen.h"
#include "calculator/TextToNumber.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>

namespace {

constexpr int RawDigits = 18;
constexpr int Precision = 15;
constexpr Extended Pow10Sig17{0xB1A2BC2EC5000000, 0x4037};  // 1e17, exact
constexpr Extended Pow10Sig18{0xDE0B6B3A76400000, 0x403A};  // 1e18, exact
constexpr Extended Ten{0xA000000000000000, 0x4002};

// First estimate of the decimal exponent: 19728/65536 ≈ log10(2); the shift floors below zero too.
int EstimateDecimalExponent(int binaryExponent) { return ((binaryExponent * 19728) >> 16) + 1; }

// Writes value < 10^8 as exactly eight digits, two at a time.
void WriteEightDigits(std::uint32_t value, char* out)
{
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    for (int at = 6; at >= 0; at -= 2) {
        const std::uint32_t pair = value % 100;
        value /= 100;
        out[at] = pairs[2 * pair];
        out[at + 1] = pairs[2 * pair + 1];
    }
}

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

}  // namespace

DecimalForm MakeDecimalForm(Extended value)
{
    DecimalForm form;
    // 1. Values with no digits.
    if (ExtendedIsNaN(value)) {
        form.Exponent = DecimalForm::NaNExponent;
        return form;
    }
    const bool negative = (value.SignExponent & 0x8000) != 0;
    if ((value.SignExponent & 0x7FFF) == 0x7FFF) {
        form.Exponent = DecimalForm::InfinityExponent;
        form.Negative = negative;
        return form;
    }
    if (ExtendedIsZero(value))
        return form;

    // 2. to 5. Scale |value| to an integer s with 10^17 <= s < 10^18.
    const Extended magnitude = negative ? ExtendedNegate(value) : value;
    int exponent = EstimateDecimalExponent(ExtendedBinaryExponent(magnitude));
    Extended scaled;
    for (;;) {
        scaled = RoundToInteger(ScaleByPowerOfTen(magnitude, RawDigits - exponent));
        if (ExtendedCompare(scaled, Pow10Sig18) >= 0) {
            scaled = Divide(scaled, Ten);
            ++exponent;
            break;
        }
        if (ExtendedCompare(scaled, Pow10Sig17) >= 0)
            break;
        --exponent;
    }

    // 6. The raw digits of N; r17 and r18 take no part in what follows, so 16 are written.
    const std::uint64_t leading = ExtendedToUint64(RoundToInteger(scaled)) / 100;
    char raw[16];
    WriteEightDigits(static_cast<std::uint32_t>(leading / 100000000), raw);
    WriteEightDigits(static_cast<std::uint32_t>(leading % 100000000), raw + 8);

    // 7. Cut to 15 digits, rounding up when the sixteenth is 5 or more.
    int count = Precision;
    if (raw[Precision] >= '5') {
        int at = Precision - 1;
        while (at >= 0 && raw[at] == '9')
            raw[at--] = '0';
        if (at < 0) {
            raw[0] = '1';
            count = 1;
            ++exponent;
        } else {
            ++raw[at];
        }
    }
    while (count > 0 && raw[count - 1] == '0')
        --count;
    std::copy_n(raw, count, form.Digits);
    form.Digits[count] = '\0';
    form.Exponent = static_cast<std::int16_t>(exponent);
    // 8. The sign.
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
    const char* digits = form.Digits;
    const int exponent = form.Exponent;
    if (exponent > Precision || exponent < -3) {
        // 3. Scientific: d[.ddd]E[-]n.
        *out++ = *digits++;
        if (*digits != '\0') {
            *out++ = separator;
            while (*digits != '\0')
                *out++ = *digits++;
        }
        *out++ = 'E';
        if (exponent - 1 < 0)
            *out++ = '-';
        out = WriteUnsigned(out, static_cast<unsigned>(std::abs(exponent - 1)));
    } else if (exponent >= 1) {
        // 4. Fixed with an integer part; missing integer digits are zeros.
        for (int i = 0; i < exponent; ++i)
            *out++ = *digits != '\0' ? *digits++ : '0';
        if (*digits != '\0') {
            *out++ = separator;
            while (*digits != '\0')
                *out++ = *digits++;
        }
    } else {
        // 5. Fixed below one: 0.000ddd.
        *out++ = '0';
        if (*digits != '\0') {
            *out++ = separator;
            for (int i = 0; i < -exponent; ++i)
                *out++ = '0';
            while (*digits != '\0')
                *out++ = *digits++;
        }
    }
    return static_cast<std::size_t>(out - start);
}

AnsiString NumberToDisplayText(const double& value)
{
    // The bits are copied out of the caller's object before anything handles the value as a
    // number: a load into an x87 register, which some compilers use even to copy a double or
    // to bit_cast one, would quieten a signalling not-a-number.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char buffer[64];
    const std::size_t length = FormatGeneral(MakeDecimalForm(WidenBits(bits)), DecimalSeparator(), buffer);
    return AnsiString(buffer, length);
}
