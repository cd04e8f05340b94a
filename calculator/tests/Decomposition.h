#pragma once

#include "calculator/Errors.h"
#include "calculator/FloatEnv.h"
#include "calculator/detail/NumberToTextSteps.h"

#include <cstdint>
#include <cstring>
#include <ostream>

// What decomposing a double leaves: its form, or that it threw EInvalidOp, and the status flags.
struct Decomposition {
    DecimalForm Form;
    bool Threw = false;
    FloatFlags Status;

    friend bool operator==(const Decomposition& a, const Decomposition& b)
    {
        return std::strcmp(a.Form.Digits, b.Form.Digits) == 0 && a.Form.Exponent == b.Form.Exponent &&
               a.Form.Negative == b.Form.Negative && a.Threw == b.Threw && a.Status == b.Status;
    }
};

// Shows a decomposition when a comparison fails.
inline void PrintTo(const Decomposition& d, std::ostream* out)
{
    *out << "0." << d.Form.Digits << "E" << d.Form.Exponent << (d.Form.Negative ? " negative" : "")
         << (d.Threw ? " threw" : "") << " flags " << int{d.Status.Bits};
}

// Runs `steps` on a form under `controlWord` with the flags clear, then resets the environment.
template <typename Steps>
Decomposition Decompose(std::uint16_t controlWord, Steps steps)
{
    Decomposition result;
    SetFloatEnvironment(controlWord, {});
    try {
        steps(result.Form);
    } catch (const EInvalidOp&) {
        result.Threw = true;
    }
    result.Status = StatusFlags();
    ResetFloatingPoint();
    return result;
}

// StandardControlWord with Inexact unmasked, the one condition the fast decomposition signals.
inline constexpr std::uint16_t InexactUnmaskedControlWord = StandardControlWord & ~std::uint16_t{0x20};
