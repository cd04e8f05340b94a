#pragma once

// The calculator's numbers computed on the x87 unit, for tests only: reading a text, the
// arithmetic step and the display text of a double, each step of the arithmetic one x87
// instruction in the extended format, the text laid out here too. Only where CALCULATOR_HAVE_X87.

#include "testing/X87.h"

#if CALCULATOR_HAVE_X87

#include "calculator/Engine.h"
#include "testing/Capture.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

namespace x87 {

// All six conditions masked, 64-bit precision, rounding to nearest.
inline constexpr std::uint16_t Masked = 0x037F;
inline constexpr std::uint16_t InvalidFlag = 0x01;
inline constexpr std::uint16_t OverflowFlag = 0x08;

// Loads Masked with clear flags for its lifetime; restores the caller's word.
class TMaskedUnit {
public:
    TMaskedUnit()
    {
        asm volatile("fnstcw %0" : "=m"(Saved));
        asm volatile("fldcw %0\n\tfnclex" : : "m"(Masked) : "memory");
    }
    ~TMaskedUnit() { asm volatile("fldcw %0" : : "m"(Saved) : "memory"); }
    TMaskedUnit(const TMaskedUnit&) = delete;
    TMaskedUnit& operator=(const TMaskedUnit&) = delete;

    static std::uint16_t Status() { return StatusWord(); }

private:
    std::uint16_t Saved = 0;
};

// The powers of ten as the compiler reads the literals: the nearest extended values.
// Pow10[i] = 10^i, Pow10Times32[j] = 10^(32 j), Pow10Times512[m] = 10^(512 m).
inline const long double Pow10[32] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L,
    1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L,
};
inline const long double Pow10Times32[16] = {
    1e0L,   1e32L,  1e64L,  1e96L,  1e128L, 1e160L, 1e192L, 1e224L,
    1e256L, 1e288L, 1e320L, 1e352L, 1e384L, 1e416L, 1e448L, 1e480L,
};
inline const long double Pow10Times512[10] = {
    1e0L, 1e512L, 1e1024L, 1e1536L, 1e2048L, 1e2560L, 1e3072L, 1e3584L, 1e4096L, 1e4608L,
};

// v × 10^k by one factor of each table in turn (entry 0 is 1, which changes nothing), each
// product or quotient rounded; zero from k = -5120 down.
inline long double Scale(long double value, long k)
{
    if (k <= -5120)
        return 0;
    volatile long double v = value;
    const long n = k < 0 ? -k : k;
    const long double factors[] = {Pow10[n % 32], Pow10Times32[(n / 32) % 16], Pow10Times512[n / 512]};
    for (const long double factor : factors)
        v = k < 0 ? v / factor : v * factor;
    return v;
}

// Reads `text` by the calculator's rules, and narrows the result with the unit's store to double:
// the double, or the error the calculator raises (without its message or flags).
inline Reading Read(const std::string& text, char separator)
{
    std::size_t at = 0;
    const auto is = [&](char c) { return at < text.size() && text[at] == c; };
    const auto isDigit = [&] { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    const TMaskedUnit unit;

    // 1. Blanks and sign; 2. the mantissa, every digit as A = A × 10, then A = A + d.
    while (is(' '))
        ++at;
    bool negative = false;
    if (is('+') || is('-'))
        negative = text[at++] == '-';
    volatile long double a = 0;
    const std::size_t mantissaStart = at;
    long fractionDigits = 0;
    for (bool fraction = false;; ++at) {
        if (isDigit()) {
            a = a * 10;
            a = a + (text[at] - '0');
            fractionDigits += fraction ? 1 : 0;
        } else if (!fraction && is(separator)) {
            fraction = true;
        } else {
            break;
        }
    }
    const bool haveMantissa = at != mantissaStart;

    // 3. The exponent, read until its magnitude reaches 500; 4. trailing blanks and the end.
    long exponent = 0;
    if (is('E') || is('e')) {
        ++at;
        bool negativeExponent = false;
        if (is('+') || is('-'))
            negativeExponent = text[at++] == '-';
        while (isDigit() && exponent < 500)
            exponent = exponent * 10 + (text[at++] - '0');
        exponent = negativeExponent ? -exponent : exponent;
    }
    while (is(' '))
        ++at;

    // 5. Scale by 10^(exponent - fractionDigits); from 10^-5120 down the value is zero.
    volatile long double v = Scale(a, exponent - fractionDigits);
    Reading reading;
    if (!haveMantissa || at != text.size() || (TMaskedUnit::Status() & (OverflowFlag | InvalidFlag)) != 0) {
        reading.Error = Raised::ConvertError;
        return reading;
    }
    v = negative ? -v : v;
    volatile double narrowed = static_cast<double>(v);
    reading.Result = narrowed;
    if (!IsFinite(reading.Result)) {
        reading.Error = Raised::Overflow;
        reading.Result = 0;
    }
    return reading;
}

// Accumulator op Operand for a PendingOp code other than NothingPending, rounded once to the
// extended format and stored as a double; nothing when the store overflows.
inline std::optional<double> StoredResult(double op, double left, double right)
{
    const TMaskedUnit unit;
    const volatile long double a = left;
    const volatile long double b = right;
    const long double rounded = op == AddPending        ? a + b
                                : op == SubtractPending ? a - b
                                : op == MultiplyPending ? a * b
                                : op == DividePending   ? a / b
                                                        : throw std::invalid_argument("no operation code");
    const volatile double stored = static_cast<double>(rounded);
    if (!IsFinite(stored))
        return std::nullopt;
    return stored;
}

// A double in decimal: NaN, an infinity, or 0.Digits × 10^Exponent with at most fifteen digits,
// neither the first nor the last a zero (none for a zero, which has no sign).
struct TDecimal {
    enum { Finite, Infinity, NaN } Kind = Finite;
    bool Negative = false;
    std::string Digits;
    long Exponent = 0;
};

// The decimal form of a double, its scaling and rounding on the unit, its digits cut to fifteen
// with integers. Nothing for a signalling not-a-number.
inline std::optional<TDecimal> Decimal(std::uint64_t bits)
{
    TDecimal decimal;
    decimal.Negative = (bits >> 63) != 0;
    if ((bits & 0x7FF0000000000000) == 0x7FF0000000000000) {
        if ((bits & 0x000FFFFFFFFFFFFF) == 0) {
            decimal.Kind = TDecimal::Infinity;
            return decimal;
        }
        if ((bits & 0x0008000000000000) == 0)
            return std::nullopt;
        return TDecimal{TDecimal::NaN, false, {}, 0};
    }
    if ((bits << 1) == 0)
        return TDecimal{};
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);

    const TMaskedUnit unit;
    const long double magnitude = std::fabs(static_cast<long double>(value));
    // 19728/65536 ≈ log10(2); the shift floors for negative powers too.
    long exponent = ((std::ilogb(magnitude) * 19728L) >> 16) + 1;
    volatile long double scaled = 0;
    for (;;) {
        scaled = std::rint(Scale(magnitude, 18 - exponent));
        if (scaled >= 1e18L) {
            scaled = scaled / 10;
            ++exponent;
            break;
        }
        if (scaled >= 1e17L)
            break;
        --exponent;
    }
    const auto raw = static_cast<std::uint64_t>(std::rint(static_cast<long double>(scaled)));
    // Fifteen digits, rounded up when the sixteenth is 5 or more; a carry past the first makes 1.
    std::uint64_t kept = raw / 1000 + ((raw / 100) % 10 >= 5 ? 1 : 0);
    if (kept == 1'000'000'000'000'000) {
        kept = 100'000'000'000'000;
        ++exponent;
    }
    decimal.Digits = std::to_string(kept);
    decimal.Digits.erase(decimal.Digits.find_last_not_of('0') + 1);
    decimal.Exponent = exponent;
    return decimal;
}

// The general format of precision 15: "NAN", "INF" or "-INF"; fixed notation from 0.0001 up to
// fifteen integer digits, the separator only before fraction digits; otherwise one digit, the
// rest after the separator, and "E" with the power of ten, "-" before a negative one.
inline std::string LayOut(const TDecimal& decimal, char separator)
{
    if (decimal.Kind == TDecimal::NaN)
        return "NAN";
    const std::string sign = decimal.Negative ? "-" : "";
    if (decimal.Kind == TDecimal::Infinity)
        return sign + "INF";
    if (decimal.Digits.empty())
        return "0";
    const std::string& digits = decimal.Digits;
    const auto withFraction = [separator](std::string integer, const std::string& fraction) {
        return fraction.empty() ? integer : integer + separator + fraction;
    };
    if (decimal.Exponent < -3 || decimal.Exponent > 15)
        return sign + withFraction(digits.substr(0, 1), digits.substr(1)) + "E" + std::to_string(decimal.Exponent - 1);
    if (decimal.Exponent <= 0)
        return sign + withFraction("0", std::string(static_cast<std::size_t>(-decimal.Exponent), '0') + digits);
    const auto integerDigits = static_cast<std::size_t>(decimal.Exponent);
    std::string padded = digits;
    if (padded.size() < integerDigits)
        padded.append(integerDigits - padded.size(), '0');
    return sign + withFraction(padded.substr(0, integerDigits), padded.substr(integerDigits));
}

// The display text of a double; nothing for a signalling not-a-number, which the calculator refuses.
inline std::optional<std::string> DisplayText(std::uint64_t bits, char separator)
{
    const std::optional<TDecimal> decimal = Decimal(bits);
    if (!decimal)
        return std::nullopt;
    return LayOut(*decimal, separator);
}

}  // namespace x87

#endif
