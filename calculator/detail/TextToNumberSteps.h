#pragma once

// DisplayTextToNumber's general steps, and the readers of digit runs and exponents that its fast
// path shares with them.
#include "calculator/EightBytes.h"
#include "calculator/Errors.h"
#include "calculator/Extended.h"
#include "calculator/PowerOfTen.h"

#include <cstdint>

// How the scan scales the mantissa by its power of ten. IntegerFirst, the conversion's: while the
// mantissa is an integer, 1. the fast scaling of FastScaling.h where the fast paths are built and
// it answers, else 2. ScaleByPowerOfTen. PowerOfTenOnly: step 2 alone, the reference that the
// fast paths are held to, which shares no step with them.
enum class MantissaScaling { IntegerFirst, PowerOfTenOnly };

// Reads `text` (all its bytes, a zero byte included) as a number in one pass, with the process's
// decimal separator and every condition masked. Returns false for a rejected text or one whose
// digits or scaling overflow the extended format; otherwise stores the value in `value`. Throws
// nothing, allocates nothing, and leaves the floating-point environment's control word as it
// found it, its flags clear.
bool ScanNumberText(const AnsiString& text, Extended& value, MantissaScaling scaling = MantissaScaling::IntegerFirst);

// The general steps, which decide every text: ScanNumberText, then the narrowing to a double.
double GeneralTextToNumber(const AnsiString& text, MantissaScaling scaling = MantissaScaling::IntegerFirst);

// The readers below take a text that ends with a zero byte, which is no digit, sign, separator,
// exponent letter or blank: they stop at it without looking for the end, and the caller tells by
// the position reached whether it was the text's own end.
namespace number_text {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// When the eight bytes from `text` are all digits, integer × 10^8 plus their value into `integer`,
// modulo 2^64.
inline bool TakeEightDigits(const char* text, std::uint64_t& integer)
{
    const std::uint64_t bytes = LoadEightBytes(text);
    if (!IsEightDigits(bytes))
        return false;
    integer = integer * 100000000 + ParseEightDigits(bytes);
    return true;
}

// How a run of digits accumulates: modulo 2^64, for a caller that counts the digits and rejects
// what might not fit, or exactly, stopping before a step that might pass 2^64.
enum class Accumulation { Modular, Exact };

// Takes the run of digits from `at` on into integer × 10^n + run, eight at a time where eight are
// there, then one by one; returns where it stopped.
template <Accumulation How>
const char* TakeDigitRun(const char* at, const char* end, std::uint64_t& integer)
{
    constexpr std::uint64_t most = ~std::uint64_t{0};
    // While the integer is at most `eightFit`, eight more digits fit; at most `oneFit`, one more does.
    constexpr std::uint64_t eightFit = How == Accumulation::Exact ? (most - 99999999) / 100000000 : most;
    constexpr std::uint64_t oneFit = How == Accumulation::Exact ? (most - 9) / 10 : most;
    std::uint64_t value = integer;
    while (end - at >= 8 && value <= eightFit && TakeEightDigits(at, value))
        at += 8;
    for (unsigned d = 0; (d = static_cast<unsigned char>(*at) - unsigned{'0'}) <= 9 && value <= oneFit; ++at)
        value = value * 10 + d;
    integer = value;
    return at;
}

// A digit of the exponent is read only while its magnitude is below 500, so |exponent| is at most
// 499 × 10 + 9 = 4999; a digit left over rejects the text, which is why "1e-5000" fails where
// "1e-4999" reads (as zero). Fraction digits only lower the power of ten, so it stays below
// PowerOfTenLimit; below -PowerOfTenLimit it is held there, where every value scales to zero.
inline constexpr int ExponentCutOff = 500;
static_assert(ExponentCutOff * 10 - 1 < PowerOfTenLimit);

// Reads an optional exponent, "E" or "e", an optional sign and digits up to the cut-off, from
// `at` on, and moves `at` past it; 0 when there is none or it has no digits.
inline int ReadExponent(const char*& at)
{
    if (*at != 'E' && *at != 'e')
        return 0;
    ++at;
    bool negative = false;
    if (*at == '+' || *at == '-')
        negative = *at++ == '-';
    int exponent = 0;
    while (IsDigit(*at) && exponent < ExponentCutOff)
        exponent = exponent * 10 + (*at++ - '0');
    return negative ? -exponent : exponent;
}

}  // namespace number_text
