#include "calculator/Engine.h"

#include "calculator/FloatEnv.h"
#include "calculator/NumberToText.h"
#include "calculator/TextToNumber.h"
#include "calculator/Texts.h"

#include <bit>
#include <cstdint>

namespace {

constexpr double NothingPending = 1.0;
constexpr double AddPending = 2.0;
constexpr double SubtractPending = 3.0;
constexpr double MultiplyPending = 4.0;
constexpr double DividePending = 5.0;

// Fields are compared by their bits: the core does no floating-point arithmetic or comparison
// in hardware, whose treatment of subnormals a flush-to-zero mode would change.
bool Holds(double field, double code) { return std::bit_cast<std::uint64_t>(field) == std::bit_cast<std::uint64_t>(code); }

// Negative zero counts as zero; a subnormal does not.
bool IsZero(double value)
{
    FloatFlags ignored;
    return ExtendedIsZero(ExtendedFromDouble(value, ignored));
}

// Runs one key action. Every error leaves with the environment reset, and an error that is not
// the calculator's own (a failed allocation) leaves as an Exception with its text.
template <typename Action>
void RunKeyAction(Action action)
{
    try {
        action();
    } catch (const Exception&) {
        ResetFloatingPoint();
        throw;
    } catch (const std::exception& error) {
        ResetFloatingPoint();
        throw Exception(error.what());
    }
}

}  // namespace

void TEngine::Button1Click()
{
    RunKeyAction([this] { OperatorKey(AddPending, DivisionByZeroTextPlus); });
}

void TEngine::Button2Click()
{
    RunKeyAction([this] { OperatorKey(SubtractPending, DivisionByZeroText); });
}

void TEngine::Button3Click()
{
    RunKeyAction([this] { OperatorKey(MultiplyPending, DivisionByZeroText); });
}

void TEngine::Button4Click()
{
    RunKeyAction([this] { OperatorKey(DividePending, DivisionByZeroText); });
}

void TEngine::Button5Click()
{
    RunKeyAction([this] {
        if (Holds(PendingOp, NothingPending)) {
            ReadInto(Accumulator);
            Display.SetText({});
        } else {
            ReadInto(Operand);
            Display.SetText({});
            if (ApplyPending(DivisionByZeroText))
                Display.SetText(NumberToDisplayText(LastResult));
        }
        PendingOp = NothingPending;
    });
}

void TEngine::Button6Click()
{
    RunKeyAction([this] {
        Accumulator = 0.0;
        LastResult = 0.0;
        Display.SetText({});
    });
}

void TEngine::OperatorKey(double code, const char* zeroDivisionText)
{
    if (Holds(PendingOp, NothingPending)) {
        ReadInto(Accumulator);
        Display.SetText({});
    } else {
        ReadInto(Operand);
        Display.SetText({});
        ApplyPending(zeroDivisionText);
    }
    PendingOp = code;
}

void TEngine::ReadInto(double& field)
{
    field = DisplayTextToNumber(Display.Text());
}

// Applies the pending operation to Accumulator and Operand. Returns false after a division by
// zero, which shows `zeroDivisionText` instead of storing a result.
bool TEngine::ApplyPending(const char* zeroDivisionText)
{
    if (Holds(PendingOp, DividePending) && IsZero(Operand)) {
        Display.SetText(zeroDivisionText);
        return false;
    }
    const Extended left = Widen(Accumulator);
    const Extended right = Widen(Operand);
    const Extended exact = Holds(PendingOp, AddPending)        ? Add(left, right)
                           : Holds(PendingOp, SubtractPending) ? Subtract(left, right)
                           : Holds(PendingOp, MultiplyPending) ? Multiply(left, right)
                                                               : Divide(left, right);
    const double result = DoubleFromExtended(exact);
    Accumulator = result;
    LastResult = result;
    return true;
}
