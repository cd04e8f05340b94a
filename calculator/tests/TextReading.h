#pragma once

#include "calculator/Errors.h"
#include "calculator/FloatEnv.h"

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
