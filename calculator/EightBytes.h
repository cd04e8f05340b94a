#pragma once

// Eight text bytes as one 64-bit word, the first byte lowest, on any byte order, and eight
// digits read from such a word or split into one: how both conversions handle eight digits at a
// time.
#include <bit>
#include <cstdint>
#include <cstring>

namespace eight_bytes {

constexpr std::uint64_t Reversed(std::uint64_t word)
{
    std::uint64_t reversed = 0;
    for (int i = 0; i < 8; ++i, word >>= 8)
        reversed = (reversed << 8) | (word & 0xFF);
    return reversed;
}

}  // namespace eight_bytes

// The eight bytes from `text` as one word.
inline std::uint64_t LoadEightBytes(const char* text)
{
    std::uint64_t word = 0;
    std::memcpy(&word, text, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = eight_bytes::Reversed(word);
    return word;
}

// Stores the eight bytes of `word` from `out` on.
inline void StoreEightBytes(std::uint64_t word, char* out)
{
    if constexpr (std::endian::native == std::endian::big)
        word = eight_bytes::Reversed(word);
    std::memcpy(out, &word, sizeof word);
}

// Digits are the bytes 0x30 to 0x39: high nibble 3, and still 3 once 6 is added to each byte
// (no byte of 0x30 to 0x3F carries into the next).
inline bool IsEightDigits(std::uint64_t bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highNibbles = 0xF0 * ones;
    return (bytes & highNibbles) == 0x30 * ones && ((bytes + 6 * ones) & highNibbles) == 0x30 * ones;
}

// The number that eight digit bytes write. Pairs, quads, then the eight: each step joins
// neighbours as high × 10^n + low, high first in the text and so in the lower byte.
inline std::uint64_t ParseEightDigits(std::uint64_t bytes)
{
    const std::uint64_t digits = bytes - 0x3030303030303030;
    const std::uint64_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FF;
    const std::uint64_t quads = (pairs * 100 + (pairs >> 16)) & 0x0000FFFF0000FFFF;
    return (quads * 10000 + (quads >> 32)) & 0xFFFFFFFF;
}

// The eight decimal digits of value < 10^8, one per byte (0 to 9, not yet characters), the first
// in the lowest byte: halves of four digits, quarters of two, then single digits, each split by a
// multiply-shift that is exact in its lane's range (n × 10486 >> 20 = n / 100 for n < 10^4, p ×
// 103 >> 10 = p / 10 for p < 100), in lanes wide enough that no product reaches the next one,
// and masked so that what the shift brings down from the next one is dropped.
inline std::uint64_t SplitEightDigits(std::uint32_t value)
{
    const std::uint64_t halves = value / 10000 | std::uint64_t{value % 10000} << 32;
    const std::uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007F;
    const std::uint64_t quarters = hundreds | (halves - hundreds * 100) << 16;
    const std::uint64_t tens = (quarters * 103 >> 10) & 0x000F000F000F000F;
    return tens | (quarters - tens * 10) << 8;
}
