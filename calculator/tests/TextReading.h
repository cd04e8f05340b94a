#pragma once

#include "calculator/Errors.h"
#include "calculator/FloatEnv.h"
#include "calculator/detail/FastTextToNumber.h"
#include "calculator/detail/TextToNumberSteps.h"

#include <bit>
#include <cstdint>
#include <ostream>

// What reading a text leaves: its double's bits, or the error it threw, and the status flags.
struct TextReading {
    std::uint64_t Bits = 0;
    AnsiString Threw;  // the error's message, empty when none
    FloatFlags Status;

    friend bool operator==(const TextReading&, const TextReading&) = default;
};

// Shows a reading when a comparison fails.
inline void PrintTo(const TextReading& r, std::ostream* out)
{
    *out << std::bit_cast<double>(r.Bits) << " (bits " << std::hex << r.Bits << std::dec << ")"
         << (r.Threw.empty() ? "" : " threw ") << r.Threw << " flags " << int{r.Status.Bits};
}

// Runs `read`, which returns a double, under `controlWord` with the flags clear, then resets the
// environment.
template <typename Read>
TextReading ReadUnder(std::uint16_t controlWord, Read read)
{
    TextReading result;
    SetFloatEnvironment(controlWord, {});
    try {
        result.Bits = std::bit_cast<std::uint64_t>(read());
    } catch (const Exception& error) {
        result.Threw = error.Message();
    }
    result.Status = StatusFlags();
    ResetFloatingPoint();
    return result;
}

// The short path and the general steps on the same text under `controlWord`. Where the short path
// does not answer, its reading must be empty: no value, no error and no flags.
struct ShortAndGeneral {
    bool Answered = false;
    TextReading Short;
    TextReading General;

    const TextReading& Expected() const
    {
        static const TextReading nothing;
        return Answered ? General : nothing;
    }
};

inline ShortAndGeneral ReadBothWays(std::uint16_t controlWord, const AnsiString& text)
{
    ShortAndGeneral both;
    both.Short = ReadUnder(controlWord, [&] {
        double value = 0;
        both.Answered = TryFastTextToNumber(text, value);
        return value;
    });
    both.Answered = both.Answered || !both.Short.Threw.empty();
    if (both.Answered)
        both.General = ReadUnder(controlWord, [&] { return GeneralTextToNumber(text); });
    return both;
}
