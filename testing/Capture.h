#pragma once

#include "calculator/Errors.h"
#include "calculator/FloatEnv.h"
#include "calculator/NumberToText.h"
#include "calculator/TextToNumber.h"
#include "testing/Doubles.h"

#include <bit>
#include <cstdint>
#include <ostream>
#include <type_traits>

// The errors an action of the calculator can end with, as the tests, the fuzzers and the golden
// corpus name them.
enum class Raised { Nothing, ConvertError, Overflow, InvalidOp };

// Runs `action` and names the error it ends with, putting its message into `message` when one is
// given; leaves the environment as the action left it. Any other error escapes.
template <typename Action>
Raised Catch(Action&& action, AnsiString* message = nullptr)
{
    const auto ended = [message](Raised raised, const Exception& error) {
        if (message != nullptr)
            *message = error.Message();
        return raised;
    };
    try {
        action();
    } catch (const EConvertError& error) {
        return ended(Raised::ConvertError, error);
    } catch (const EOverflow& error) {
        return ended(Raised::Overflow, error);
    } catch (const EInvalidOp& error) {
        return ended(Raised::InvalidOp, error);
    }
    return Raised::Nothing;
}

// Runs `action` as the application runs a key: an error ends it, and the environment is then
// reset, as the error handler does.
template <typename Action>
Raised Outcome(Action&& action, AnsiString* message = nullptr)
{
    const Raised raised = Catch(action, message);
    if (raised != Raised::Nothing)
        ResetFloatingPoint();
    return raised;
}

// Values compare by what a caller can tell apart: a double by its bits, so -0 differs from +0.
// A captured value of another type brings its own SameValue and PrintValue.
inline bool SameValue(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

inline void PrintValue(double value, std::ostream* out) { *out << Describe(value); }

// What an action left: its value, or the error it ended with and its message, and the status
// flags where they were captured.
template <typename Value>
struct Captured {
    Raised Error = Raised::Nothing;
    Value Result{};
    AnsiString Message;
    FloatFlags Status;

    friend bool operator==(const Captured& a, const Captured& b)
    {
        return a.Error == b.Error && SameValue(a.Result, b.Result) && a.Message == b.Message && a.Status == b.Status;
    }

    // Shows a capture when a comparison fails.
    friend void PrintTo(const Captured& c, std::ostream* out)
    {
        PrintValue(c.Result, out);
        if (c.Error != Raised::Nothing)
            *out << " threw \"" << c.Message << "\"";
        *out << " flags " << int{c.Status.Bits};
    }
};

// A text's reading: the double, or the error.
using Reading = Captured<double>;

// StandardControlWord's precision and rounding, with only the conditions of `unmasked` faulting.
inline std::uint16_t Unmasking(FloatFlags unmasked)
{
    constexpr unsigned masks = 0x3F;  // a mask bit per condition, at the condition's own bit
    return static_cast<std::uint16_t>((StandardControlWord & ~masks) | (masks & ~unsigned{unmasked.Bits}));
}

// Runs `action`, which returns a value, under `controlWord` with the flags clear; captures its
// value or error and the flags it raised, then resets the environment.
template <typename Action>
auto Capture(std::uint16_t controlWord, Action&& action) -> Captured<std::remove_cvref_t<decltype(action())>>
{
    Captured<std::remove_cvref_t<decltype(action())>> captured;
    SetFloatEnvironment(controlWord, {});
    captured.Error = Catch([&] { captured.Result = action(); }, &captured.Message);
    captured.Status = StatusFlags();
    ResetFloatingPoint();
    return captured;
}

// DisplayTextToNumber as a key meets it, under the current environment and separator: the value,
// or the error and its message with the environment reset.
inline Reading ReadNumber(const AnsiString& text)
{
    Reading reading;
    reading.Error = Outcome([&] { reading.Result = DisplayTextToNumber(text); }, &reading.Message);
    return reading;
}
