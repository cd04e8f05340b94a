#include "calculator/NumberToText.h"

#include "calculator/DecimalSeparator.h"
#include "calculator/EightBytes.h"
#include "calculator/FastScaling.h"
#include "calculator/FloatEnv.h"
#include "calculator/PowerOfTen.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int RawDigits = 18;
constexpr std::uint64_t TenToThe18 = 1'000'000'000'000'000'000;
constexpr int Precision = 15;

// First estimate of the decimal exponent: 19728/65536 ≈ log10(2); the shift floors below zero too.
int EstimateDecimalExponent(int binaryExponent) { return ((binaryExponent * 19728) >> 16) + 1; }

// The eight decimal digits of value < 10^8, one per byte (0 to 9, not yet characters), the first
// in the lowest byte: halves of four digits, quarters of two, then single digits, each split by a
// multiply-shift that is exact in its lane's range (n × 10486 >> 20 = n / 100 for n < 10^4, p ×
// 103 >> 10 = p / 10 for p < 100), in lanes wide enough that no product reaches the next one,
// and masked so that what the shift brings down from the next one is dropped.
std::uint64_t EightDigitValues(std::uint32_t value)
{
    const std::uint64_t halves = value / 10000 | std::uint64_t{value % 10000} << 32;
    const std::uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007F;
    const std::uint64_t quarters = hundreds | (halves - hundreds * 100) << 16;
    const std::uint64_t tens = (quarters * 103 >> 10) & 0x000F000F000F000F;
    return tens | (quarters - tens * 10) << 8;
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

// ScaleToEighteenDigits for a normal double f × 2^(b − 52), where the fast steps answer; false,
// having changed nothing, where they do not. Each step is the general step's rounding done on
// integers:
// - ScaleByPowerOfTen: fast::ScaleNormal, for |18 − E| below FastPowerOfTenLimit, which every
//   normal double's estimate E gives; every step's value stays normal far inside the range;
// - RoundToInteger of s = S × 2^(e − 63), which the estimate puts between 10^16 and 10^19, so
//   that 0 <= e <= 63: S shifted right by 63 − e, to nearest with ties to even;
// - the tenth of s < 10^19, rounded to 64 bits and then to an integer: q = s / 10 < 2^60 keeps at
//   least four bits of r/10, r = s % 10, whose rounding stays on r's side of one half (0.4 × 16 =
//   6.4, 0.6 × 16 = 9.6) and keeps 0.5 and 0 exact; so the result is q rounded by r, a tie of
//   r = 5 to even, inexact when r is not 0.
// Every step's one possible condition is Inexact, which `inexact` collects.
bool ScaleNormalToEighteenDigits(std::uint64_t f, int b, std::uint64_t& scaled, int& exponent, bool& inexact)
{
    const fast::Normal magnitude{f << 11, b};
    exponent = EstimateDecimalExponent(b);
    for (;;) {
        const int n = RawDigits - exponent;
        if (n <= -FastPowerOfTenLimit || n >= FastPowerOfTenLimit)
            return false;
        bool answered = true;
        const fast::Normal s = n == 0 ? magnitude : fast::ScaleNormal(magnitude, n, inexact, answered);
        if (!answered || s.Exponent < 0 || s.Exponent > 63)
            return false;
        const int shift = 63 - s.Exponent;
        scaled = s.Significand;
        if (shift != 0) {
            const std::uint64_t rest = s.Significand & ((std::uint64_t{1} << shift) - 1);
            const std::uint64_t half = std::uint64_t{1} << (shift - 1);
            scaled >>= shift;
            inexact = inexact || rest != 0;
            scaled += rest > half || (rest == half && (scaled & 1) != 0) ? 1 : 0;
        }
        if (scaled >= TenToThe18) {
            const std::uint64_t q = scaled / 10;
            const std::uint64_t r = scaled % 10;
            inexact = inexact || r != 0;
            scaled = q + (r > 5 || (r == 5 && (q & 1) != 0) ? 1 : 0);
            ++exponent;
            return true;
        }
        if (scaled >= TenToThe18 / 10)
            return true;
        --exponent;
    }
}

// Cuts the RawDigits digits of `scaled` to Precision, rounding up when the next digit is 5 or
// more, and stores them without trailing zeros, with the exponent, into `form`. The last two
// raw digits take no part: the next digit is 5 or more exactly when the three cut off are 500
// or more, so one division by 1000 of scaled + 500 cuts and rounds. The first eight of the
// fifteen come from a division of their own, beside it rather than after it.
void RoundToPrecision(std::uint64_t scaled, int exponent, DecimalForm& form)
{
    constexpr std::uint64_t tenToThe7 = 10'000'000;
    constexpr std::uint64_t tenToThe15 = TenToThe18 / 1000;
    const std::uint64_t rounded = scaled + 500;
    std::uint64_t kept = rounded / 1000;
    std::uint64_t high = rounded / (tenToThe7 * 1000);
    if (kept == tenToThe15) {
        // All fifteen were 9: the carry makes the one digit 1.
        kept = tenToThe15 / 10;
        high = tenToThe7;
        ++exponent;
    }
    // The sixteen digits of kept × 10 in two words of eight, the last a "0", the first not. The
    // trailing zeros are the zero bytes at the top of the second word, or of both: they stay zero
    // bytes, which end the digits, and each word is stored whole, so that the layout's loads of
    // the same words take them straight from the stores.
    constexpr std::uint64_t zeros = 0x3030303030303030;
    const std::uint64_t first = EightDigitValues(static_cast<std::uint32_t>(high));
    const std::uint64_t second = EightDigitValues(static_cast<std::uint32_t>((kept - high * tenToThe7) * 10));
    const auto upToLastNonZero = [](std::uint64_t values) {
        return (values + zeros) & (~std::uint64_t{0} >> (std::countl_zero(values) & ~7));
    };
    StoreEightBytes(second != 0 ? first + zeros : upToLastNonZero(first), form.Digits);
    StoreEightBytes(second != 0 ? upToLastNonZero(second) : 0, form.Digits + 8);
    form.Exponent = static_cast<std::int16_t>(exponent);
}

// The layout copies and fills in blocks of sixteen bytes, which a buffer of 64 has room for after
// the at most 22 that it keeps, and moves on by the count it means: no call for a short copy.
constexpr std::size_t Block = 16;
static_assert(sizeof DecimalForm::Digits >= Precision + Block);

// The length of the form's digits, at most 15: its first zero byte, which the lowest of the flags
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

bool MakeDecimalFormOfNormal(std::uint64_t doubleBits, DecimalForm& form)
{
    const auto biased = static_cast<int>((doubleBits >> 52) & 0x7FF);
    if (biased == 0 || biased == 0x7FF)
        return false;
    const std::uint64_t f = (doubleBits & 0xFFFFFFFFFFFFF) | (std::uint64_t{1} << 52);
    std::uint64_t scaled = 0;
    int exponent = 0;
    bool inexact = false;
    if (!ScaleNormalToEighteenDigits(f, biased - 1023, scaled, exponent, inexact))
        return false;
    if (inexact) {
        FloatFlags met;
        met.Raise(FloatCondition::Inexact);
        SignalConditions(met);
    }
    RoundToPrecision(scaled, exponent, form);
    form.Negative = (doubleBits >> 63) != 0;
    return true;
}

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
    if (exponent > Precision || exponent < -3) {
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

std::size_t WriteDisplayText(const double& value, char* out)
{
    // The bits are copied out of the caller's object before anything handles the value as a
    // number: a load into an x87 register, which some compilers use even to copy a double or
    // to bit_cast one, would quieten a signalling not-a-number.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    DecimalForm form;
    if (!MakeDecimalFormOfNormal(bits, form))
        form = MakeDecimalForm(WidenBits(bits));
    return FormatGeneral(form, DecimalSeparator(), out);
}

AnsiString NumberToDisplayText(const double& value)
{
    char buffer[64];
    return AnsiString(buffer, WriteDisplayText(value, buffer));
}
