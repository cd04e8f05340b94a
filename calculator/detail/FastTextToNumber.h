#pragma once

// DisplayTextToNumber's fast path. It answers for the texts that most fields hold: a sign or none,
// 1 to 19 digits with the separator among or after them, and an exponent, nothing else, whose
// value the fast scaling of FastScaling.h puts in the double's normal range below its top binade.
// There it gives the double, the error and the environment that the general steps give. For any
// other text, a quotient the fast scaling leaves, or a value outside that range, it returns false
// having changed nothing, and the general steps (ScanNumberText, then the narrowing) decide.
// Why the two agree, and what checks it: docs/architecture.md, "Fast paths". Inline, as the fast
// scaling is, so that the conversion reaches it without a call.
#include "calculator/DecimalSeparator.h"
#include "calculator/Errors.h"
#include "calculator/FloatEnv.h"
#include "calculator/detail/ExtendedFormat.h"
#include "calculator/detail/FastScaling.h"
#include "calculator/detail/TextToNumberSteps.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace fast_text {

using namespace number_text;

// Up to 19 digits always fit in the mantissa's 64 bits.
inline constexpr int MaxShortDigits = 19;
static_assert(std::numeric_limits<std::uint64_t>::digits10 >= MaxShortDigits);

struct ShortNumberText {
    bool Negative = false;
    std::uint64_t Mantissa = 0;
    int PowerOfTen = 0;
};

// Reads a text of the short shape: [sign] digits [separator digits] [exponent], with 1 to
// MaxShortDigits digits; false for any other.
inline bool ReadShortNumberText(const AnsiString& text, char separator, ShortNumberText& number)
{
    const char* at = text.c_str();
    const char* const end = at + text.size();
    if (*at == '-' || *at == '+')
        number.Negative = *at++ == '-';
    // The digits, and after the separator more of them: one loop, so that the run is read in place.
    const char* const mantissaStart = at;
    const char* fractionStart = nullptr;
    for (;;) {
        at = TakeDigitRun<Accumulation::Modular>(at, end, number.Mantissa);
        if (fractionStart != nullptr || *at != separator)
            break;
        fractionStart = ++at;
    }
    const std::ptrdiff_t fractionDigits = fractionStart != nullptr ? at - fractionStart : 0;
    const std::ptrdiff_t digits = at - mantissaStart - (fractionStart != nullptr ? 1 : 0);
    if (digits == 0 || digits > MaxShortDigits)
        return false;
    number.PowerOfTen = ReadExponent(at) - static_cast<int>(fractionDigits);
    return at == end;
}

// ExtendedToDoubleSig53 for a positive normal extended whose exponent lies inside the double's
// normal range, below its top binade, where Inexact is the one condition.
inline double NarrowInsideRange(Extended x, bool negative, FloatFlags& met)
{
    using namespace extended_format;
    const int biased = BiasedExponentOf(x) - ExponentBias + DoubleExponentBias;
    return std::bit_cast<double>((negative ? DoubleSignBit : 0) | NarrowNormalSig53(biased, x.Significand, met));
}

}  // namespace fast_text

inline bool TryFastTextToNumber(const AnsiString& text, double& value)
{
    using namespace fast_text;
    ShortNumberText number;
    if (!ReadShortNumberText(text, DecimalSeparator(), number))
        return false;
    bool answered = false;
    const Extended scaled = ScaleUint64ByPowerOfTen(number.Mantissa, number.PowerOfTen, answered);
    if (!answered)
        return false;
    if (number.Mantissa == 0) {
        ClearFlagsAndSignal({});
        // From its bits: a zero's sign is no arithmetic, and a compiler told that zeros have no sign
        // (-ffast-math) would fold "-0.0 : 0.0" into one constant.
        value = std::bit_cast<double>(number.Negative ? extended_format::DoubleSignBit : 0);
        return true;
    }
    // The double's normal range below its top binade: 2^-1022 to 2^1023.
    const int exponent = extended_format::UnpackNormal(scaled).Exponent;
    if (exponent < 1 - extended_format::DoubleExponentBias || exponent >= extended_format::DoubleExponentBias)
        return false;
    FloatFlags met;
    const double narrowed = NarrowInsideRange(scaled, number.Negative, met);
    ClearFlagsAndSignal(met);
    value = narrowed;
    return true;
}
