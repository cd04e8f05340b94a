#pragma once

#include "calculator/Errors.h"
#include "calculator/FloatEnv.h"

// The errors an action of the calculator can end with, as the tests, the fuzzers and the golden
// corpus name them.
enum class Raised { Nothing, ConvertError, Overflow, InvalidOp };

// Runs `action` as the application runs a key: a conversion error, an overflow or an invalid
// operation ends it, and the environment is then reset, as the error handler does. Returns the
// error, and puts its message into `message` when one is given. Any other error escapes.
template <typename Action>
Raised Outcome(Action&& action, AnsiString* message = nullptr)
{
    const auto ended = [message](Raised raised, const Exception& error) {
        ResetFloatingPoint();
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
