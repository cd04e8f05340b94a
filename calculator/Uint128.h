#pragma once

#include <bit>
#include <compare>
#include <cstdint>

// An unsigned 128-bit integer in two 64-bit words, in standard C++. Where the compiler has a
// native 128-bit type, the multiply and the divide use it, unless CALCULATOR_PORTABLE_UINT128 is
// defined; the word-by-word versions in `portable` are compiled everywhere and tested against it.
struct Uint128 {
    std::uint64_t High = 0;
    std::uint64_t Low = 0;

    constexpr Uint128() = default;
    // Implicit, so that a 64-bit word widens as it would to a built-in integer type.
    constexpr Uint128(std::uint64_t low) : Low(low) {}
    constexpr Uint128(std::uint64_t high, std::uint64_t low) : High(high), Low(low) {}

    friend constexpr bool operator==(Uint128, Uint128) = default;
    friend constexpr std::strong_ordering operator<=>(Uint128 a, Uint128 b)
    {
        return a.High != b.High ? a.High <=> b.High : a.Low <=> b.Low;
    }

    friend constexpr Uint128 operator|(Uint128 a, Uint128 b) { return {a.High | b.High, a.Low | b.Low}; }
    friend constexpr Uint128 operator&(Uint128 a, Uint128 b) { return {a.High & b.High, a.Low & b.Low}; }
    friend constexpr Uint128 operator+(Uint128 a, Uint128 b)
    {
        const std::uint64_t low = a.Low + b.Low;
        return {a.High + b.High + (low < a.Low ? 1u : 0u), low};
    }
    friend constexpr Uint128 operator-(Uint128 a, Uint128 b)
    {
        return {a.High - b.High - (a.Low < b.Low ? 1u : 0u), a.Low - b.Low};
    }
    // Shifts by 0 to 127 bits.
    friend constexpr Uint128 operator<<(Uint128 a, int distance)
    {
        if (distance == 0)
            return a;
        if (distance >= 64)
            return {a.Low << (distance - 64), 0};
        return {(a.High << distance) | (a.Low >> (64 - distance)), a.Low << distance};
    }
    friend constexpr Uint128 operator>>(Uint128 a, int distance)
    {
        if (distance == 0)
            return a;
        if (distance >= 64)
            return {0, a.High >> (distance - 64)};
        return {a.High >> distance, (a.Low >> distance) | (a.High << (64 - distance))};
    }
    constexpr Uint128& operator<<=(int distance) { return *this = *this << distance; }
};

// Leading zero bits, 128 for zero.
constexpr int CountLeadingZeros(Uint128 a)
{
    return a.High != 0 ? std::countl_zero(a.High) : 64 + std::countl_zero(a.Low);
}

// a × factor + addend into `result`; false, with `result` untouched, when that passes 2^64 − 1.
constexpr bool MultiplyAddFits(std::uint64_t a, std::uint64_t factor, std::uint64_t addend, std::uint64_t& result)
{
    constexpr std::uint64_t max = ~std::uint64_t{0};
    if (factor != 0 && a > (max - addend) / factor)
        return false;
    result = a * factor + addend;
    return true;
}

namespace portable {

// The full product of two 64-bit words, from four 32-bit partial products.
constexpr Uint128 Multiply64To128(std::uint64_t a, std::uint64_t b)
{
    constexpr std::uint64_t mask = 0xFFFFFFFF;
    const std::uint64_t aLow = a & mask;
    const std::uint64_t aHigh = a >> 32;
    const std::uint64_t bLow = b & mask;
    const std::uint64_t bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t highHigh = aHigh * bHigh;
    // The middle column: at most three 32-bit values, no overflow.
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & mask) + (highLow & mask);
    return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32), (middle << 32) | (lowLow & mask)};
}

// n / d and n % d for n.High < d, so that the quotient fits in 64 bits: long division in two
// 32-bit digits with a normalised divisor, each digit estimated from the top words and corrected.
constexpr std::uint64_t Divide128By64(Uint128 n, std::uint64_t d, std::uint64_t& remainder)
{
    constexpr std::uint64_t base = std::uint64_t{1} << 32;
    const int shift = std::countl_zero(d);
    d <<= shift;
    n = n << shift;
    const std::uint64_t dHigh = d >> 32;
    const std::uint64_t dLow = d & 0xFFFFFFFF;

    // One digit of the quotient of (top, next) by d, top < d; `top` becomes the remainder.
    const auto digit = [&](std::uint64_t& top, std::uint64_t next) {
        std::uint64_t q = top / dHigh;
        std::uint64_t r = top % dHigh;
        while (q >= base || q * dLow > ((r << 32) | next)) {
            --q;
            r += dHigh;
            if (r >= base)
                break;
        }
        top = ((top << 32) | next) - q * d;
        return q;
    };
    std::uint64_t top = n.High;
    const std::uint64_t q1 = digit(top, n.Low >> 32);
    const std::uint64_t q0 = digit(top, n.Low & 0xFFFFFFFF);
    remainder = top >> shift;
    return (q1 << 32) | q0;
}

}  // namespace portable

#if defined(__SIZEOF_INT128__) && !defined(CALCULATOR_PORTABLE_UINT128)
#define CALCULATOR_NATIVE_UINT128 1
namespace native {
__extension__ typedef unsigned __int128 Type;

inline Uint128 Multiply64To128(std::uint64_t a, std::uint64_t b)
{
    const Type product = Type{a} * b;
    return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
}

inline std::uint64_t Divide128By64(Uint128 n, std::uint64_t d, std::uint64_t& remainder)
{
    const Type dividend = (Type{n.High} << 64) | n.Low;
    remainder = static_cast<std::uint64_t>(dividend % d);
    return static_cast<std::uint64_t>(dividend / d);
}
}  // namespace native
#endif

inline Uint128 Multiply64To128(std::uint64_t a, std::uint64_t b)
{
#if defined(CALCULATOR_NATIVE_UINT128)
    return native::Multiply64To128(a, b);
#else
    return portable::Multiply64To128(a, b);
#endif
}

// n / d with its remainder; needs n.High < d.
inline std::uint64_t Divide128By64(Uint128 n, std::uint64_t d, std::uint64_t& remainder)
{
#if defined(CALCULATOR_NATIVE_UINT128)
    return native::Divide128By64(n, d, remainder);
#else
    return portable::Divide128By64(n, d, remainder);
#endif
}
