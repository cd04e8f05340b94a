/*
 * Turns a floating-point fault into the exception of its kind, built from a message and the
 * fault's number.
 */
#include "calculator/Errors.h"

#include "calculator/Texts.h"

void RaiseFloatFault(FloatFault fault)
{
    const auto code = static_cast<std::uint32_t>(fault);
    switch (fault) {
    case FloatFault::DivideByZero:
        throw EZeroDivide(ZeroDivideMessage, code);
    case FloatFault::Overflow:
        throw EOverflow(OverflowMessage, code);
    case FloatFault::Underflow:
    case FloatFault::DenormalOperand:
        throw EUnderflow(UnderflowMessage, code);
    case FloatFault::InvalidOperation:
    case FloatFault::StackCheck:
    case FloatFault::InexactResult:
        break;
    }
    // Reached by the cases that break and by values outside the enumerators, so no call returns.
    throw EInvalidOp(InvalidOpMessage, code);
}
