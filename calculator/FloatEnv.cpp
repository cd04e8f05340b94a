#include "calculator/FloatEnv.h"

#include "calculator/Errors.h"

namespace {

// The environment of the one thread that computes.
struct FloatEnvironment {
    std::uint16_t ControlWord = StandardControlWord;
    FloatFlags Status;
};

FloatEnvironment Environment;

// Faults in the order the unit reports them when several meet in one operation.
constexpr struct {
    FloatCondition Condition;
    FloatFault Fault;
} FaultOrder[] = {
    {FloatCondition::InvalidOperation, FloatFault::InvalidOperation},
    {FloatCondition::ZeroDivide, FloatFault::DivideByZero},
    {FloatCondition::DenormalOperand, FloatFault::DenormalOperand},
    {FloatCondition::Overflow, FloatFault::Overflow},
    {FloatCondition::Underflow, FloatFault::Underflow},
    {FloatCondition::Inexact, FloatFault::InexactResult},
};

// Adds an operation's conditions to the status; an unmasked one resets the environment and
// raises its fault, so the operation's result is never stored.
void Signal(FloatFlags met)
{
    Environment.Status.Bits |= met.Bits;
    const auto unmasked = static_cast<std::uint8_t>(met.Bits & ~Environment.ControlWord & 0x3F);
    if (unmasked == 0)
        return;
    ResetFloatingPoint();
    for (const auto& entry : FaultOrder) {
        if ((unmasked & static_cast<std::uint8_t>(entry.Condition)) != 0)
            RaiseFloatFault(entry.Fault);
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
FloatFlags StatusFlags() { return Environment.Status; }

void SetFloatEnvironment(std::uint16_t controlWord, FloatFlags status)
{
    Environment.ControlWord = controlWord;
    Environment.Status = status;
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
