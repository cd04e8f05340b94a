#pragma once

// NumberToDisplayText's fast path. For a normal double whose scaling to eighteen digits the fast
// steps of FastScaling.h decide, it gives the form that MakeDecimalForm(WidenBits(doubleBits))
// gives, its conditions signalled the same (an unmasked Inexact throws the same error, with the
// same flags). For any other double, zeros, subnormals, infinities and not-a-numbers among them,
// or a quotient the fast steps leave, it returns false having changed nothing, and the general
// steps decide. Why the two agree, and what checks it: docs/architecture.md, "Fast paths".
// Inline, as the fast scaling is, so that the conversion reaches it without a call.
#include "calculator/FloatEnv.h"
#include "calculator/detail/ExtendedFormat.h"
#include "calculator/detail/FastScaling.h"
#include "calculator/detail/NumberToTextSteps.h"

#include <cstdint>

namespace fast_decimal {

using namespace decimal_form;
using extended_format::RoundsUp;

// The general decomposition's scaling to RawDigits digits for a normal double f × 2^(b − 52), its
// steps done on integers: ScaleByPowerOfTen by fast::ScaleNormal, RoundToInteger by a shift
// rounded to nearest-even, and the tenth of a number one digit too long by an integer division
// rounded by its remainder. False, having changed nothing, where the fast steps do not answer or
// the scaled value falls outside 2^0 to 2^64. Every step's one possible condition is Inexact,
// which `inexact` collects.
inline bool ScaleNormalToEighteenDigits(std::uint64_t f, int b, std::uint64_t& scaled, int& exponent, bool& inexact)
{
    const fast::UnpackedExtended magnitude{.Exponent = b, .Significand = f << 11};
    exponent = EstimateDecimalExponent(b);
    for (;;) {
        const int n = RawDigits - exponent;
        if (n <= -FastPowerOfTenLimit || n >= FastPowerOfTenLimit)
            return false;
        bool answered = true;
        const fast::UnpackedExtended s = n == 0 ? magnitude : fast::ScaleNormal(magnitude, n, inexact, answered);
        if (!answered || s.Exponent < 0 || s.Exponent > 63)
            return false;
        const int shift = 63 - s.Exponent;
        scaled = s.Significand;
        if (shift != 0) {
            const std::uint64_t rest = s.Significand & ((std::uint64_t{1} << shift) - 1);
            scaled >>= shift;
            inexact = inexact || rest != 0;
            scaled += RoundsUp(scaled, rest, std::uint64_t{1} << (shift - 1)) ? 1u : 0u;
        }
        if (scaled >= TenToThe18) {
            const std::uint64_t q = scaled / 10;
            const std::uint64_t r = scaled % 10;
            inexact = inexact || r != 0;
            scaled = q + (RoundsUp(q, r, std::uint64_t{5}) ? 1 : 0);
            ++exponent;
            return true;
        }
        if (scaled >= TenToThe18 / 10)
            return true;
        --exponent;
    }
}

}  // namespace fast_decimal

inline bool TryFastDecimalForm(std::uint64_t doubleBits, DecimalForm& form)
{
    using namespace extended_format;
    using decimal_form::RoundToPrecision;
    using fast_decimal::ScaleNormalToEighteenDigits;
    const DoubleFields fields = DecodeDouble(doubleBits);
    if (fields.BiasedExponent == 0 || fields.BiasedExponent == DoubleInfinityExponent)
        return false;
    const std::uint64_t f = fields.Fraction | (std::uint64_t{1} << 52);
    std::uint64_t scaled = 0;
    int exponent = 0;
    bool inexact = false;
    if (!ScaleNormalToEighteenDigits(f, fields.BiasedExponent - DoubleExponentBias, scaled, exponent, inexact))
        return false;
    if (inexact) {
        FloatFlags met;
        met.Raise(FloatCondition::Inexact);
        SignalConditions(met);
    }
    RoundToPrecision(scaled, exponent, form);
    form.Negative = fields.Sign;
    return true;
}
