#pragma once

#include "calculator/Engine.h"
#include "calculator/tests/TestSupport.h"

#include <bit>
#include <cstdint>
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

// The errors a key action can end with.
enum class Raised { Nothing, ConvertError, Overflow };

// The six keys in the order of Button1 to Button6.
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
