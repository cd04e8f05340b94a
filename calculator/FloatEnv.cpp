#include "calculator/FloatEnv.h"

#include "calculator/Errors.h"
#include "calculator/Texts.h"

#include <cstdlib>

namespace {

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

template <typename Operation, typename... Operands>
auto Checked(Operation operation, Operands... operands)
{
    FloatFlags met;
    const auto result = operation(operands..., met);
    // An unmasked condition throws, so that the result is never stored; the environment is left
    // for the error handler to reset.
    SignalConditions(met);
    return result;
}

}  // namespace

void float_env::ThrowFirstOf(std::uint8_t unmasked)
{
    for (const auto& fault : Faults) {
        if ((unmasked & static_cast<std::uint8_t>(fault.Condition)) != 0)
            fault.Throw(fault.Message);
    }
    std::abort();  // not reached: `unmasked` has a condition, and every condition has its row
}

void SetFloatEnvironment(std::uint16_t controlWord, FloatFlags status)
{
    FloatEnvironmentState::Control = controlWord;
    FloatEnvironmentState::Status = status;
}

void RaiseFault(FloatCondition condition) { float_env::ThrowFirstOf(static_cast<std::uint8_t>(condition)); }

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

TMaskedFloatScope::TMaskedFloatScope() : SavedControlWord(ControlWord()) { SetFloatEnvironment(ScanControlWord, {}); }

TMaskedFloatScope::~TMaskedFloatScope() { SetFloatEnvironment(SavedControlWord, {}); }
