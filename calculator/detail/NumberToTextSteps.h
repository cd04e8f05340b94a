#pragma once

// NumberToDisplayText's general steps, MakeDecimalForm then FormatGeneral, and the parts of the
// decomposition that its fast path shares with them.
#include "calculator/EightBytes.h"
#include "calculator/Extended.h"

#include <bit>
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

// Decomposes a widened double into at most DisplayPrecision significant digits, under the current
// environment.
DecimalForm MakeDecimalForm(Extended value);

// Lays `form` out in the general format of precision DisplayPrecision into `out`, which holds 64
// bytes; returns the number of bytes written (at most 22).
std::size_t FormatGeneral(const DecimalForm& form, char separator, char* out);

namespace decimal_form {

// The decomposition scales a value to RawDigits digits and rounds them to DisplayPrecision.
// RoundToPrecision is written for these two: it cuts the three extra digits with one division by
// 1000 and writes the sixteen digits of the kept ones times ten as two words of eight, so that
// neither number can change alone.
inline constexpr int DisplayPrecision = 15;
inline constexpr int RawDigits = 18;
static_assert(RawDigits - DisplayPrecision == 3 && DisplayPrecision + 1 == 16);
inline constexpr std::uint64_t TenToThe18 = 1'000'000'000'000'000'000;

// First estimate of the decimal exponent: 19728/65536 ≈ log10(2); the shift floors below zero too.
inline int EstimateDecimalExponent(int binaryExponent) { return ((binaryExponent * 19728) >> 16) + 1; }

// Cuts the RawDigits digits of `scaled` to DisplayPrecision, rounding up when the next digit is 5
// or more, and stores them without trailing zeros, with the exponent, into `form`. The last two
// raw digits take no part: the next digit is 5 or more exactly when the three cut off are 500 or
// more, so one division by 1000 of scaled + 500 cuts and rounds. The first eight of the fifteen
// come from a division of `rounded` of their own, which does not wait for the one that gives
// `kept`. Inline: both decompositions end here, once per number.
inline void RoundToPrecision(std::uint64_t scaled, int exponent, DecimalForm& form)
{
    constexpr std::uint64_t tenToThe7 = 10'000'000;
    constexpr std::uint64_t tenToThe15 = TenToThe18 / 1000;
    const std::uint64_t rounded = scaled + 500;
    std::uint64_t kept = rounded / 1000;
    std::uint64_t high = rounded / (tenToThe7 * 1000);
    if (kept == tenToThe15) {
        // All fifteen were 9: the carry makes the one digit 1.
        kept = tenToThe15 / 10;
        high = tenToThe7;
        ++exponent;
    }
    // The sixteen digits of kept × 10 in two words of eight, the last a "0", the first not. The
    // trailing zeros are the zero bytes at the top of the second word, or of both: they stay zero
    // bytes, which end the digits, and each word is stored whole, so that the layout's loads of
    // the same words take them straight from the stores.
    constexpr std::uint64_t zeros = 0x3030303030303030;
    const std::uint64_t first = SplitEightDigits(static_cast<std::uint32_t>(high));
    const std::uint64_t second = SplitEightDigits(static_cast<std::uint32_t>((kept - high * tenToThe7) * 10));
    const auto upToLastNonZero = [](std::uint64_t values) {
        return (values + zeros) & (~std::uint64_t{0} >> (std::countl_zero(values) & ~7));
    };
    StoreEightBytes(second != 0 ? first + zeros : upToLastNonZero(first), form.Digits);
    StoreEightBytes(second != 0 ? upToLastNonZero(second) : 0, form.Digits + 8);
    form.Exponent = static_cast<std::int16_t>(exponent);
}

}  // namespace decimal_form
