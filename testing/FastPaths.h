#pragma once

#include "calculator/NumberToText.h"
#include "calculator/TextToNumber.h"
#include "testing/Capture.h"

#include <cstdint>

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

// The short reader and the general steps on `text`; a short reader that throws has answered.
inline FastAndGeneral<double> ReadBothWays(std::uint16_t controlWord, const AnsiString& text)
{
    FastAndGeneral<double> both;
    both.Fast = Capture(controlWord, [&] {
        double value = 0;
        both.Answered = ReadShortText(text, value);
        return value;
    });
    both.Answered = both.Answered || both.Fast.Error != Raised::Nothing;
    if (both.Answered)
        both.General = Capture(controlWord, [&] { return GeneralTextToNumber(text); });
    return both;
}

// The decomposition of a normal double and the general one of the widened double.
inline FastAndGeneral<DecimalForm> DecomposeBothWays(std::uint16_t controlWord, std::uint64_t bits)
{
    FastAndGeneral<DecimalForm> both;
    both.Fast = Capture(controlWord, [&] {
        DecimalForm form;
        both.Answered = MakeDecimalFormOfNormal(bits, form);
        return form;
    });
    both.Answered = both.Answered || both.Fast.Error != Raised::Nothing;
    if (both.Answered)
        both.General = Capture(controlWord, [&] { return MakeDecimalForm(WidenBits(bits)); });
    return both;
}
