#pragma once

#include "calculator/Engine.h"
#include "calculator/Texts.h"
#include "testing/Capture.h"
#include "testing/Doubles.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <ostream>

// The engine's display as a plain string, counting how often it is read.
class TStringDisplay : public TDisplay {
public:
    AnsiString Text() const override
    {
        ++Reads;
        return Value;
    }
    void SetText(const AnsiString& text) override { Value = text; }

    AnsiString Value;
    mutable int Reads = 0;
};

// The six keys in the order of Button1 to Button6, and of KeyActions.
enum class Key { Plus, Minus, Times, Divide, Equals, Clear };

struct TKeyAction {
    const char* Caption;
    void (TEngine::*Action)();
};
inline constexpr TKeyAction KeyActions[] = {
    {"＋", &TEngine::Button1Click}, {"－", &TEngine::Button2Click}, {"×", &TEngine::Button3Click},
    {"÷", &TEngine::Button4Click},  {"＝", &TEngine::Button5Click}, {"C", &TEngine::Button6Click},
};

// What the user can tell of the calculator: the display's bytes and the four fields. Fields
// compare by bit pattern, so -0 differs from +0.
struct State {
    AnsiString Display;
    double Accumulator = 0.0;
    double Operand = 0.0;
    double LastResult = 0.0;
    double PendingOp = NothingPending;

    friend bool operator==(const State& a, const State& b)
    {
        const auto same = [](double x, double y) {
            return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
        };
        return a.Display == b.Display && same(a.Accumulator, b.Accumulator) && same(a.Operand, b.Operand) &&
               same(a.LastResult, b.LastResult) && same(a.PendingOp, b.PendingOp);
    }
};

// Presses `key` as the application does: an error ends the action, and the environment is reset.
inline Raised Press(TEngine& engine, Key key, AnsiString* message = nullptr)
{
    return Outcome([&] { (engine.*KeyActions[static_cast<int>(key)].Action)(); }, message);
}

inline State StateOf(const TEngine& engine, const AnsiString& display)
{
    return {display, engine.Accumulator, engine.Operand, engine.LastResult, engine.PendingOp};
}

// Shows both states in full when EXPECT_EQ fails.
inline void PrintTo(const State& state, std::ostream* out)
{
    *out << "{Display \"" << state.Display << "\", Accumulator " << Describe(state.Accumulator) << ", Operand "
         << Describe(state.Operand) << ", LastResult " << Describe(state.LastResult) << ", PendingOp "
         << state.PendingOp << "}";
}

inline bool IsValidPendingOp(double code)
{
    return code == NothingPending || code == AddPending || code == SubtractPending || code == MultiplyPending ||
           code == DividePending;
}

// The calculator's rules, stated apart from TEngine's code: the state a key leaves and the error
// it raises. An operator key stores its result unseen, and "C" keeps PendingOp and Operand.
// `numbers` does the conversions and the arithmetic:
//   Reading Read(const AnsiString& text)                   the display's number, or the error
//   std::optional<double> Result(double op, double left, double right)   nothing on overflow
//   AnsiString Shown(double result)                        the display text of a result
template <typename Numbers>
Raised ModelPress(State& state, Key key, const Numbers& numbers)
{
    if (key == Key::Clear) {
        state.Accumulator = 0.0;
        state.LastResult = 0.0;
        state.Display.clear();
        return Raised::Nothing;
    }
    const Reading reading = numbers.Read(state.Display);
    if (reading.Error != Raised::Nothing)
        return reading.Error;
    const double number = reading.Result;
    if (state.PendingOp == NothingPending) {
        state.Accumulator = number;
        state.Display.clear();
    } else {
        state.Operand = number;
        state.Display.clear();
        // Negative zero counts as zero; a subnormal does not.
        if (state.PendingOp == DividePending && (std::bit_cast<std::uint64_t>(number) << 1) == 0) {
            state.Display = key == Key::Plus ? DivisionByZeroTextPlus : DivisionByZeroText;
        } else {
            const std::optional<double> result = numbers.Result(state.PendingOp, state.Accumulator, number);
            if (!result)
                return Raised::Overflow;
            state.Accumulator = *result;
            state.LastResult = *result;
            if (key == Key::Equals)
                state.Display = numbers.Shown(*result);
        }
    }
    // What each key but "C" leaves pending, in the order of Key.
    constexpr double pendingAfter[] = {AddPending, SubtractPending, MultiplyPending, DividePending, NothingPending};
    state.PendingOp = pendingAfter[static_cast<int>(key)];
    return Raised::Nothing;
}
