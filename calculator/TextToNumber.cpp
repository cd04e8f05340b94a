#include "calculator/TextToNumber.h"

#include "calculator/EightBytes.h"
#include "calculator/FastScaling.h"
#include "calculator/FloatEnv.h"
#include "calculator/PowerOfTen.h"
#include "calculator/Texts.h"
#include "calculator/Uint128.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits are the bytes 0x30 to 0x39: high nibble 3, and still 3 once 6 is added to each byte
// (no byte of 0x30 to 0x3F carries into the next).
bool IsEightDigits(std::uint64_t bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highNibbles = 0xF0 * ones;
    return (bytes & highNibbles) == 0x30 * ones && ((bytes + 6 * ones) & highNibbles) == 0x30 * ones;
}

// The number that eight digit bytes write. Pairs, quads, then the eight: each step joins
// neighbours as high × 10^n + low, high first in the text and so in the lower byte.
std::uint64_t EightDigitsValue(std::uint64_t bytes)
{
    const std::uint64_t digits = bytes - 0x3030303030303030;
    const std::uint64_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FF;
    const std::uint64_t quads = (pairs * 100 + (pairs >> 16)) & 0x0000FFFF0000FFFF;
    return (quads * 10000 + (quads >> 32)) & 0xFFFFFFFF;
}

// When the eight bytes from `text` are all digits, integer × 10^8 plus their value into `integer`,
// modulo 2^64: exact while integer × 10^8 + 99999999 < 2^64.
bool TakeEightDigits(const char* text, std::uint64_t& integer)
{
    const std::uint64_t bytes = LoadEightBytes(text);
    if (!IsEightDigits(bytes))
        return false;
    integer = integer * 100000000 + EightDigitsValue(bytes);
    return true;
}

// Takes the run of digits from `at` on into mantissa × 10^n + run, modulo 2^64; returns where the
// run ends. The caller counts the digits and rejects what might not fit. The text ends with a
// zero byte, which ends the run there.
const char* TakeDigitRun(const char* at, const char* end, std::uint64_t& mantissa)
{
    std::uint64_t value = mantissa;
    while (end - at >= 8 && TakeEightDigits(at, value))
        at += 8;
    for (unsigned d = 0; (d = static_cast<unsigned char>(*at) - unsigned{'0'}) <= 9; ++at)
        value = value * 10 + d;
    mantissa = value;
    return at;
}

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

    // Takes the run of digits at the start of `text`; returns its length. While the integer is at
    // most `eightFit`, eight more digits fit; at most `unchecked`, one more does: those steps need
    // no test of their own.
    std::size_t TakeDigits(std::string_view text)
    {
        const char* at = text.data();
        const char* const end = at + text.size();
        if (!Widened) {
            constexpr std::uint64_t eightFit = (~std::uint64_t{0} - 99999999) / 100000000;
            constexpr std::uint64_t unchecked = (~std::uint64_t{0} - 9) / 10;
            std::uint64_t integer = Integer;
            while (end - at >= 8 && integer <= eightFit && TakeEightDigits(at, integer))
                at += 8;
            for (unsigned d = 0;
                 at != end && (d = static_cast<unsigned char>(*at) - unsigned{'0'}) <= 9 && integer <= unchecked; ++at)
                integer = integer * 10 + d;
            Integer = integer;
        }
        for (; at != end && IsDigit(*at); ++at)
            Take(*at);
        return static_cast<std::size_t>(at - text.data());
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

// ScanNumberText's steps, the value returned by value so that it stays in registers.
Extended Scan(std::string_view text, bool& accepted)
{
    const TMaskedFloatScope masked;
    NumberText number;
    accepted = ReadNumberText(text, DecimalSeparator(), number);
    if (!accepted)
        return {};
    const auto powerOfTen = static_cast<int>(std::max<std::int64_t>(number.PowerOfTen, -PowerOfTenLimit));
    // The flags that the fast scaling does not raise are cleared on the way out anyway.
    std::uint64_t integer = 0;
    bool answered = false;
    Extended scaled;
    if (number.Mantissa.IsInteger(integer))
        scaled = ScaleUint64ByPowerOfTen(integer, powerOfTen, answered);
    if (!answered)
        scaled = ScaleByPowerOfTen(number.Mantissa.Result(), powerOfTen);
    const FloatFlags status = StatusFlags();
    accepted = !status.Has(FloatCondition::Overflow) && !status.Has(FloatCondition::InvalidOperation);
    return number.Negative ? ExtendedNegate(scaled) : scaled;
}

// The texts that most fields hold, read in one pass: [sign] digits [separator digits]
// [E or e, [sign], 1 to 3 digits], nothing else, with 1 to MaxShortDigits mantissa digits.
constexpr int MaxShortDigits = 19;
static_assert(std::numeric_limits<std::uint64_t>::digits10 >= MaxShortDigits);

struct ShortNumberText {
    bool Negative = false;
    std::uint64_t Mantissa = 0;
    int PowerOfTen = 0;
};

// Reads a text of the short shape; false for any other. The text ends with its zero byte, which
// is no sign, digit, separator or exponent letter: no step needs to look for the end before it
// reads a byte, and the last one tells whether that zero byte ends the text.
bool ReadShortNumberText(const AnsiString& text, char separator, ShortNumberText& number)
{
    const char* at = text.c_str();
    const char* const end = at + text.size();
    if (*at == '-' || *at == '+')
        number.Negative = *at++ == '-';
    // The digits, and after the separator more of them: one loop, so that the run is read in place.
    const char* const mantissaStart = at;
    const char* fractionStart = nullptr;
    for (;;) {
        at = TakeDigitRun(at, end, number.Mantissa);
        if (fractionStart != nullptr || *at != separator)
            break;
        fractionStart = ++at;
    }
    const std::ptrdiff_t fractionDigits = fractionStart != nullptr ? at - fractionStart : 0;
    const std::ptrdiff_t digits = at - mantissaStart - (fractionStart != nullptr ? 1 : 0);
    if (digits == 0 || digits > MaxShortDigits)
        return false;
    int exponent = 0;
    if (*at == 'E' || *at == 'e') {
        ++at;
        const bool negative = *at == '-';
        if (*at == '-' || *at == '+')
            ++at;
        const char* const exponentStart = at;
        for (; IsDigit(*at) && at - exponentStart < 3; ++at)
            exponent = exponent * 10 + (*at - '0');
        if (at == exponentStart)
            return false;
        exponent = negative ? -exponent : exponent;
    }
    number.PowerOfTen = exponent - static_cast<int>(fractionDigits);
    return at == end;
}

// ExtendedToDoubleSig53 for a positive normal extended whose exponent lies well inside the
// double's normal range: its top 53 bits rounded to nearest with ties to even (up when the 11 bits
// below them, plus one for an odd kept bit, pass half), Inexact when those 11 bits are not all
// zero. A carry out of the 53 bits steps the exponent field.
double NarrowInsideRange(Extended x, bool negative, FloatFlags& met)
{
    constexpr int rebias = 16383 - 1023;
    std::uint64_t kept = x.Significand >> 11;
    const std::uint64_t rest = x.Significand & 0x7FF;
    if (rest != 0)
        met.Raise(FloatCondition::Inexact);
    kept += rest + (kept & 1) > 0x400 ? 1 : 0;
    // kept is 2^52 to 2^53: its integer bit adds one to the field below it.
    const auto field = static_cast<std::uint64_t>(x.SignExponent - rebias - 1) << 52;
    return std::bit_cast<double>((negative ? std::uint64_t{1} << 63 : 0) | (field + kept));
}

}  // namespace

// DisplayTextToNumber for a short text whose fast scaling answers with a value in the double's
// normal range; false otherwise.
// The general steps read such a text the same way: no blanks to skip, and at most three exponent
// digits, all of which they take (the cut-off stops only at 500 or more). Its mantissa, below
// 10^19 < 2^64, stays an integer there, so that they scale it as ScaleUint64ByPowerOfTen does,
// with no condition that would reject the text (the value stays far inside the extended range),
// and other flags that the scope's end clears, which this path does at once. The narrowing of a
// value in the double's normal range, below its top binade, has Inexact as its only condition.
bool ReadShortText(const AnsiString& text, double& value)
{
    ShortNumberText number;
    if (!ReadShortNumberText(text, DecimalSeparator(), number))
        return false;
    bool answered = false;
    const Extended scaled = ScaleUint64ByPowerOfTen(number.Mantissa, number.PowerOfTen, answered);
    if (!answered)
        return false;
    if (number.Mantissa == 0) {
        SignalAfterMaskedScope({});
        // From its bits: a zero's sign is no arithmetic, and a compiler told that zeros have no sign
        // (-ffast-math) would fold "-0.0 : 0.0" into one constant.
        value = std::bit_cast<double>(std::uint64_t{number.Negative} << 63);
        return true;
    }
    const int exponent = fast::Unpacked(scaled).Exponent;
    if (exponent < -1022 || exponent > 1022)
        return false;
    FloatFlags met;
    const double narrowed = NarrowInsideRange(scaled, number.Negative, met);
    SignalAfterMaskedScope(met);
    value = narrowed;
    return true;
}

bool ScanNumberText(std::string_view text, Extended& value)
{
    bool accepted = false;
    const Extended scanned = Scan(text, accepted);
    if (accepted)
        value = scanned;
    return accepted;
}

AnsiString ConvertErrorMessage(const AnsiString& field) { return "'" + field + ConvertErrorSuffix; }

double GeneralTextToNumber(const AnsiString& text)
{
    bool accepted = false;
    const Extended value = Scan(text, accepted);
    if (!accepted)
        throw EConvertError(ConvertErrorMessage(text), text);
    return DoubleFromExtended(value);
}

double DisplayTextToNumber(const AnsiString& text)
{
    double value = 0;
    return ReadShortText(text, value) ? value : GeneralTextToNumber(text);
}
