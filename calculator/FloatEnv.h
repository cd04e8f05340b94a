#pragma once

#include "calculator/Extended.h"

#include <cstdint>

// Invalid operation, zero divide and overflow are faults; the other three pass silently.
// Precision 64 bits, rounding to nearest.
inline constexpr std::uint16_t StandardControlWord = 0x1332;
// The same word with all six conditions masked: the number scan's own mode.
inline constexpr std::uint16_t ScanControlWord = 0x133F;

// The operations of Extended.h under the environment: their conditions join the status flags;
// an unmasked condition throws its EMathError, and nothing is returned.
Extended Widen(double value);
Extended WidenBits(std::uint64_t doubleBits);
Extended Add(Extended a, Extended b);
Extended Subtract(Extended a, Extended b);
Extended Multiply(Extended a, Extended b);
Extended Divide(Extended a, Extended b);
Extended RoundToInteger(Extended a);

// Narrows to the double that `value` rounds to. Throws EOverflow when |value| >= 2^1024 - 2^970;
// a value below the normal double range becomes a subnormal or zero, silently.
double DoubleFromExtended(Extended value);

// The calculator's one floating-point environment. Only the six mask bits of the control word
// are read: precision and rounding are always 64 bits and to nearest.
inline std::uint16_t ControlWord();
inline FloatFlags StatusFlags();
// Sets the whole environment. The status is written besides only by SignalConditions and
// ClearFlagsAndSignal below, as the operations meet their conditions.
void SetFloatEnvironment(std::uint16_t controlWord, FloatFlags status);

// Clears the status flags and loads StandardControlWord. Runs at start-up and in the
// application's error handler, the one place every error passes on its way out.
void ResetFloatingPoint();

// Adds the conditions that a computation met to the status flags, as its operations would have
// one by one: an unmasked one throws its EMathError.
inline void SignalConditions(FloatFlags met);

// Clears the status flags, then signals `met`: the environment after a masked scope and one more
// operation.
inline void ClearFlagsAndSignal(FloatFlags met);

// Throws the error that `condition` maps to when it is unmasked, as an operation would; for a
// fault found outside the operations, with the environment left as it is.
[[noreturn]] void RaiseFault(FloatCondition condition);

// Scope in which every condition is masked: saves the environment and clears the flags on entry,
// clears the flags and restores the saved control word on every exit.
class TMaskedFloatScope {
public:
    TMaskedFloatScope();
    ~TMaskedFloatScope();
    TMaskedFloatScope(const TMaskedFloatScope&) = delete;
    TMaskedFloatScope& operator=(const TMaskedFloatScope&) = delete;

private:
    std::uint16_t SavedControlWord;
};

namespace float_env {
// Throws the error of the first condition in `unmasked`, in the order the unit reports them.
[[noreturn]] void ThrowFirstOf(std::uint8_t unmasked);
}  // namespace float_env

// The environment's state. In the header, so that each conversion's one signal is inline (a call
// would cost a good part of its time); private, so that the functions above alone read and write it.
class FloatEnvironmentState {
    static inline std::uint16_t Control = StandardControlWord;
    static inline FloatFlags Status;

    friend std::uint16_t ControlWord();
    friend FloatFlags StatusFlags();
    friend void SetFloatEnvironment(std::uint16_t controlWord, FloatFlags status);
    friend void SignalConditions(FloatFlags met);
    friend void ClearFlagsAndSignal(FloatFlags met);
};

inline std::uint16_t ControlWord() { return FloatEnvironmentState::Control; }
inline FloatFlags StatusFlags() { return FloatEnvironmentState::Status; }

inline void SignalConditions(FloatFlags met)
{
    FloatEnvironmentState::Status.Bits |= met.Bits;
    const auto unmasked = static_cast<std::uint8_t>(met.Bits & ~FloatEnvironmentState::Control & 0x3F);
    // Every operation passes here; almost all meet only masked conditions.
    if (unmasked != 0)
        float_env::ThrowFirstOf(unmasked);
}

inline void ClearFlagsAndSignal(FloatFlags met)
{
    FloatEnvironmentState::Status = {};
    SignalConditions(met);
}
