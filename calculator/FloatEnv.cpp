#include "calculator/FloatEnv.h"

#include "calculator/Errors.h"
#include "calculator/Texts.h"

#include <cstdlib>

namespace {

// The environment of the one thread that computes.
struct FloatEnvironment {
    std::uint16_t ControlWord = StandardControlWord;
    FloatFlags Status;
};

FloatEnvironment Environment;

template <typename Error>
[[noreturn]] void Raise(const char* message)
{
    throw Error(message);
}

// What each condition becomes when it is unmasked: its error. The rows are in the order the unit
// reports conditions that meet in one operation.
constexpr struct {
    FloatCondition Condition;
    void (*Throw)(const char* message);
    const char* Message;
} Faults[] = {
    {FloatCondition::InvalidOperation, Raise<EInvalidOp>, InvalidOpMessage},
    {FloatCondition::ZeroDivide, Raise<EZeroDivide>, ZeroDivideMessage},
    {FloatCondition::DenormalOperand, Raise<EUnderflow>, UnderflowMessage},
    {FloatCondition::Overflow, Raise<EOverflow>, OverflowMessage},
    {FloatCondition::Underflow, Raise<EUnderflow>, UnderflowMessage},
    {FloatCondition::Inexact, Raise<EInvalidOp>, InvalidOpMessage},
};

// Adds an operation's conditions to the status; an unmasked one throws its error, so the
// operation's result is never stored. The environment is left for the error handler to reset.
void Signal(FloatFlags met)
{
    Environment.Status.Bits |= met.Bits;
    const auto unmasked = static_cast<std::uint8_t>(met.Bits & ~Environment.ControlWord & 0x3F);
    // Every operation passes here; almost all meet only masked conditions.
    if (unmasked == 0)
        return;
    for (const auto& fault : Faults) {
        if ((unmasked & static_cast<std::uint8_t>(fault.Condition)) != 0)
            fault.Throw(fault.Message);
    }
}

template <typename Operation, typename... Operands>
auto Checked(Operation operation, Operands... operands)
{
    FloatFlags met;
    const auto result = operation(operands..., met);
    Signal(met);
    return result;
}

}  // namespace

std::uint16_t ControlWord() { return Environment.ControlWord; }
void SignalConditions(FloatFlags met) { Signal(met); }
FloatFlags StatusFlags() { return Environment.Status; }

void SignalAfterMaskedScope(FloatFlags met)
{
    Environment.Status = {};
    Signal(met);
}

void SetFloatEnvironment(std::uint16_t controlWord, FloatFlags status)
{
    Environment.ControlWord = controlWord;
    Environment.Status = status;
}

void RaiseFault(FloatCondition condition)
{
    for (const auto& fault : Faults) {
        if (fault.Condition == condition)
            fault.Throw(fault.Message);
    }
    std::abort();  // not reached: every condition has its row
}

// There is no register stack to empty: every operation takes and returns its values.
void ResetFloatingPoint() { SetFloatEnvironment(StandardControlWord, {}); }

Extended Widen(double value) { return Checked(ExtendedFromDouble, value); }
Extended WidenBits(std::uint64_t doubleBits) { return Checked(ExtendedFromDoubleBits, doubleBits); }
Extended Add(Extended a, Extended b) { return Checked(ExtendedAdd, a, b); }
Extended Subtract(Extended a, Extended b) { return Checked(ExtendedSubtract, a, b); }
Extended Multiply(Extended a, Extended b) { return Checked(ExtendedMultiply, a, b); }
Extended Divide(Extended a, Extended b) { return Checked(ExtendedDivide, a, b); }
Extended RoundToInteger(Extended a) { return Checked(ExtendedRoundToInteger, a); }
double DoubleFromExtended(Extended value) { return Checked(ExtendedToDoubleSig53, value); }

TMaskedFloatScope::TMaskedFloatScope() : SavedControlWord(Environment.ControlWord)
{
    SetFloatEnvironment(ScanControlWord, {});
}

TMaskedFloatScope::~TMaskedFloatScope() { SetFloatEnvironment(SavedControlWord, {}); }
