// DisplayTextToNumber over arbitrary bytes, under both separators: an accepted text is finite,
// agrees bit for bit with an independent reading on the x87 unit, and its display reads back.

#include "calculator/tests/X87.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

#if CALCULATOR_HAVE_X87
constexpr bool HaveX87 = true;

// All six conditions masked, 64-bit precision, rounding to nearest.
constexpr std::uint16_t X87Masked = 0x037F;
constexpr std::uint16_t X87Invalid = 0x01;
constexpr std::uint16_t X87Overflow = 0x08;

// The powers of ten as the compiler reads the literals: the nearest extended values.
const long double Pow10Units[32] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L,
    1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L,
    1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L,
};
const long double Pow10Tens[16] = {
    1e0L,   1e32L,  1e64L,  1e96L,  1e128L, 1e160L, 1e192L, 1e224L,
    1e256L, 1e288L, 1e320L, 1e352L, 1e384L, 1e416L, 1e448L, 1e480L,
};
const long double Pow10Hundreds[10] = {
    1e0L, 1e512L, 1e1024L, 1e1536L, 1e2048L, 1e2560L, 1e3072L, 1e3584L, 1e4096L, 1e4608L,
};

struct X87Reading {
    bool Accepted = false;
    bool Overflow = false;  // accepted, but beyond the double range
    double Value = 0;
};

// Reads `text` by the calculator's rules with long double arithmetic on the x87 unit, each
// step rounded to the extended format, and narrows the result with the unit's store to double.
X87Reading ReadOnX87(const std::string& text, char separator)
{
    std::size_t at = 0;
    const auto is = [&](char c) { return at < text.size() && text[at] == c; };
    const auto isDigit = [&] { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };

    std::uint16_t saved = 0;
    asm volatile("fnstcw %0" : "=m"(saved));
    asm volatile("fldcw %0\n\tfnclex" : : "m"(X87Masked) : "memory");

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

    // 5. Scale by 10^(exponent - fractionDigits) with one factor of each table (entry 0 is 1,
    //    which changes nothing); from 10^-5120 down the value is zero.
    const long k = exponent - fractionDigits;
    const long n = k < 0 ? -k : k;
    volatile long double v = a;
    if (k <= -5120) {
        v = 0;
    } else if (k != 0) {
        const long double factors[] = {Pow10Units[n % 32], Pow10Tens[(n / 32) % 16], Pow10Hundreds[n / 512]};
        for (const long double factor : factors)
            v = k < 0 ? v / factor : v * factor;
    }
    std::uint16_t status = 0;
    asm volatile("fnstsw %0" : "=am"(status) : : "memory");

    X87Reading reading;
    reading.Accepted = haveMantissa && at == text.size() && (status & (X87Overflow | X87Invalid)) == 0;
    if (reading.Accepted) {
        v = negative ? -v : v;
        volatile double narrowed = static_cast<double>(v);
        reading.Value = narrowed;
        reading.Overflow = std::isinf(reading.Value);
    }
    asm volatile("fldcw %0" : : "m"(saved) : "memory");
    return reading;
}

void CheckAgainstX87(const std::string& text, const Reading& reading)
{
    const X87Reading expected = ReadOnX87(text, DecimalSeparator());
    if (!expected.Accepted) {
        if (reading.Kind != Outcome::ConvertError)
            Fail("a text the rules reject raises the conversion error", text);
    } else if (expected.Overflow) {
        if (reading.Kind != Outcome::Overflow)
            Fail("a value beyond the double range raises the overflow error", text);
    } else if (reading.Kind != Outcome::Value ||
               std::bit_cast<std::uint64_t>(reading.Value) != std::bit_cast<std::uint64_t>(expected.Value)) {
        Fail("the value agrees bit for bit with the x87 reading", text,
             "x87 " + DescribeDouble(expected.Value) + "\nread " + DescribeDouble(reading.Value));
    }
}
#else
constexpr bool HaveX87 = false;
void CheckAgainstX87(const std::string&, const Reading&) {}
#endif

void CheckText(const std::string& text)
{
    const Reading reading = Read(text);
    if (reading.Kind == Outcome::Value && !std::isfinite(reading.Value))
        Fail("an accepted text reads as a finite double", text);
    if (HaveX87)
        CheckAgainstX87(text, reading);
    if (reading.Kind == Outcome::Value)
        CheckReadsBack(reading.Value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char separator : {'.', ','}) {
        SetDecimalSeparator(separator);
        CheckText(text);
    }
    return 0;
}
