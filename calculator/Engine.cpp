#include "calculator/Engine.h"

#include "calculator/FloatEnv.h"
#include "calculator/NumberToText.h"
#include "calculator/TextToNumber.h"
#include "calculator/Texts.h"

#include <bit>
#include <cstdint>

namespace {

// Fields are compared by their bits: the core does no floating-point arithmetic or comparison
// in hardware, whose treatment of subnormals a flush-to-zero mode would change.
bool Holds(double field, double code)
{
    return std::bit_cast<std::uint64_t>(field) == std::bit_cast<std::uint64_t>(code);
}

// Negative zero counts as zero; a subnormal does not.
bool IsZero(double value)
{
    FloatFlags ignored;
    return ExtendedIsZero(ExtendedFromDouble(value, ignored));
}

// left op right, op chosen by a PendingOp code other than NothingPending. A code that names no
// operation is refused as an invalid operation, before anything is computed or stored.
Extended ApplyOperation(double code, Extended left, Extended right)
{
    if (Holds(code, AddPending))
        return Add(left, right);
    if (Holds(code, SubtractPending))
        return Subtract(left, right);
    if (Holds(code, MultiplyPending))
        return Multiply(left, right);
    if (Holds(code, DividePending))
        return Divide(left, right);
    RaiseFault(FloatCondition::InvalidOperation);
}

}  // namespace

void TEngine::Button1Click() { OperatorKey(AddPending, DivisionByZeroTextPlus); }
void TEngine::Button2Click() { OperatorKey(SubtractPending, DivisionByZeroText); }
void TEngine::Button3Click() { OperatorKey(MultiplyPending, DivisionByZeroText); }
void TEngine::Button4Click() { OperatorKey(DividePending, DivisionByZeroText); }

// Like an operator key, but the result is shown and nothing is left pending.
void TEngine::Button5Click()
{
    if (ReadAndApply(DivisionByZeroText))
        Display.SetText(NumberToDisplayText(LastResult));
    PendingOp = NothingPending;
}

// Clears the running result only: PendingOp and Operand stay, so "7 ＋ C 5 ＝" shows 5.
void TEngine::Button6Click()
{
    Accumulator = 0.0;
    LastResult = 0.0;
    Display.SetText({});
}

// Stores the intermediate result without showing it: the display stays empty for the next
// number, and only "＝" writes a result.
void TEngine::OperatorKey(double code, const char* zeroDivisionText)
{
    ReadAndApply(zeroDivisionText);
    PendingOp = code;
}

// Reads the display into Accumulator, or, with an operation pending, into Operand and applies
// the operation; the display is emptied either way. Returns whether a result was stored.
bool TEngine::ReadAndApply(const char* zeroDivisionText)
{
    if (Holds(PendingOp, NothingPending)) {
        ReadInto(Accumulator);
        Display.SetText({});
        return false;
    }
    ReadInto(Operand);
    Display.SetText({});
    return ApplyPending(zeroDivisionText);
}

void TEngine::ReadInto(double& field) { field = DisplayTextToNumber(Display.Text()); }

// Applies the pending operation to Accumulator and Operand. Returns false after a division by
// zero, which shows `zeroDivisionText` instead of storing a result.
bool TEngine::ApplyPending(const char* zeroDivisionText)
{
    if (Holds(PendingOp, DividePending) && IsZero(Operand)) {
        Display.SetText(zeroDivisionText);
        return false;
    }
    const double result = DoubleFromExtended(ApplyOperation(PendingOp, Widen(Accumulator), Widen(Operand)));
    Accumulator = result;
    LastResult = result;
    return true;
}
