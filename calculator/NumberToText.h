#pragma once

#include "calculator/Errors.h"
#include "calculator/Extended.h"

#include <cstddef>
#include <cstdint>

// A value as 0.d1d2…dn × 10^Exponent.
struct DecimalForm {
    static constexpr std::int16_t InfinityExponent = 32767;
    static constexpr std::int16_t NaNExponent = -32768;

    std::int16_t Exponent = 0;  // 0 for zero; the two markers above for the non-finite
    bool Negative = false;      // clear for zeros and not-a-numbers
    // Zero-terminated, no leading or trailing "0"; room for a decomposition's 18 raw digits, of
    // which the rounding to 15 keeps at most 15, and for the layout to read 16 bytes from any of those.
    char Digits[32] = {};
};

// Decomposes a widened double into at most 15 significant digits, under the current environment.
DecimalForm MakeDecimalForm(Extended value);

// The form that MakeDecimalForm(WidenBits(doubleBits)) gives, its conditions signalled the same,
// for a normal double whose scaling the fast steps of FastScaling.h decide; false, having changed
// nothing, for any other.
bool MakeDecimalFormOfNormal(std::uint64_t doubleBits, DecimalForm& form);

// Lays `form` out in the general format of precision 15 into `out`, which holds 64 bytes;
// returns the number of bytes written (at most 22).
std::size_t FormatGeneral(const DecimalForm& form, char separator, char* out);

// Writes the display text of a double into `out`, which holds 64 bytes, and returns its length
// (at most 22); throws as NumberToDisplayText does.
std::size_t WriteDisplayText(const double& value, char* out);

// The display text of a double. Throws EInvalidOp for a signalling not-a-number only. Takes the
// double by reference, so that its bits are read from where the caller keeps it.
AnsiString NumberToDisplayText(const double& value);
