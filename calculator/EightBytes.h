#pragma once

// Eight text bytes as one 64-bit word, the first byte lowest, on any byte order: how both
// conversions handle eight digits at a time.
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
