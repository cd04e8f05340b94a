#pragma once

// The scan takes the separator that its callers set through this one.
#include "calculator/DecimalSeparator.h"
#include "calculator/Errors.h"
#include "calculator/Extended.h"

#include <string_view>

// Reads `text` (all its bytes, a zero byte included) as a number in one pass, with the process's
// decimal separator and every condition masked. Returns false for a rejected text or one whose
// digits or scaling overflow the extended format; otherwise stores the value in `value`. Throws
// nothing, allocates nothing, and leaves the floating-point environment's control word as it
// found it, its flags clear.
bool ScanNumberText(std::string_view text, Extended& value);

// DisplayTextToNumber's fast path, for the texts that most fields hold: a sign, up to 19 digits
// around the separator and an exponent of up to three digits, scaled by the fast steps of
// FastScaling.h to a value in the double's normal range.
// Where it answers, it stores the double and leaves the environment as DisplayTextToNumber does;
// false, having changed nothing, where the general steps decide.
bool ReadShortText(const AnsiString& text, double& value);

// DisplayTextToNumber's general steps, which decide every text: the scan, then the narrowing.
double GeneralTextToNumber(const AnsiString& text);

// The conversion error's message for the field text `field`, which it quotes.
AnsiString ConvertErrorMessage(const AnsiString& field);

// The double the field text denotes. Throws EConvertError for a rejected text and EOverflow for
// a value at or beyond the double range's rounding bound.
double DisplayTextToNumber(const AnsiString& text);
