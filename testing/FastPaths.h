#pragma once

#include "calculator/detail/FastNumberToText.h"
#include "calculator/detail/FastTextToNumber.h"
#include "calculator/detail/NumberToTextSteps.h"
#include "calculator/detail/TextToNumberSteps.h"
#include "testing/Capture.h"
#include "testing/Doubles.h"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <type_traits>

// A decimal form compares by its digits up to their end, its exponent and its sign.
inline bool SameValue(const DecimalForm& a, const DecimalForm& b)
{
    return std::strcmp(a.Digits, b.Digits) == 0 && a.Exponent == b.Exponent && a.Negative == b.Negative;
}

inline void PrintValue(const DecimalForm& form, std::ostream* out)
{
    *out << "0." << form.Digits << "E" << form.Exponent << (form.Negative ? " negative" : "");
}

// StandardControlWord with Inexact unmasked, the one condition the fast paths signal.
inline const std::uint16_t InexactUnmaskedControlWord =
    Unmasking(FloatFlags{static_cast<std::uint8_t>(FloatCondition::Inexact)});

// A fast path and the general steps on the same input under one control word. Where the fast path
// does not answer, its capture must be empty: no value, no error and no flags.
template <typename Value>
struct FastAndGeneral {
    bool Answered = false;
    Captured<Value> Fast;
    Captured<Value> General;

    const Captured<Value>& Expected() const
    {
        static const Captured<Value> nothing;
        return Answered ? General : nothing;
    }
};

// Runs `fast`, which returns a value and sets its argument where it answers, then, where it
// answered or threw, `general`; each under `controlWord` with the flags clear.
template <typename Fast, typename General>
auto BothWays(std::uint16_t controlWord, Fast fast, General general)
{
    FastAndGeneral<std::remove_cvref_t<decltype(general())>> both;
    both.Fast = Capture(controlWord, [&] { return fast(both.Answered); });
    both.Answered = both.Answered || both.Fast.Error != Raised::Nothing;
    if (both.Answered)
        both.General = Capture(controlWord, general);
    return both;
}

// The reading's fast path and the general steps on `text`, the scan's mantissa scaled by
// ScaleByPowerOfTen alone, so that the two share no step.
inline FastAndGeneral<double> ReadBothWays(std::uint16_t controlWord, const AnsiString& text)
{
    return BothWays(
        controlWord,
        [&](bool& answered) {
            double value = 0;
            answered = TryFastTextToNumber(text, value);
            return value;
        },
        [&] { return GeneralTextToNumber(text, MantissaScaling::PowerOfTenOnly); });
}

// The decomposition of a normal double and the general one of the widened double.
inline FastAndGeneral<DecimalForm> DecomposeBothWays(std::uint16_t controlWord, std::uint64_t bits)
{
    return BothWays(
        controlWord,
        [&](bool& answered) {
            DecimalForm form;
            answered = TryFastDecimalForm(bits, form);
            return form;
        },
        [&] { return MakeDecimalForm(WidenBits(bits)); });
}
