#pragma once

#include "calculator/Errors.h"
#include "calculator/Extended.h"

#include <string_view>

// The process's decimal separator: one byte, "." until read.
char DecimalSeparator();
// The one setter of the separator.
void SetDecimalSeparator(char separator);
// The separator that a locale's decimal point gives: its one byte, or "." when it is not one byte
// or is one that a number's text holds for itself (a digit, a sign, "e", "E", a blank).
char DecimalSeparatorFromPoint(const char* point);
// Reads the separator from LC_NUMERIC as the process has set it, through DecimalSeparatorFromPoint.
void ReadDecimalSeparator();

// Reads `text` (all its bytes, a zero byte included) as a number in one pass, every condition
// masked. Returns false for a rejected text or one whose digits or scaling overflow the extended
// format; otherwise stores the value in `value`. Throws nothing, allocates nothing, and leaves
// the floating-point environment's control word as it found it, its flags clear.
bool ScanNumberText(std::string_view text, Extended& value);

// The conversion error's message for the field text `field`, which it quotes.
AnsiString ConvertErrorMessage(const AnsiString& field);

// The double the field text denotes. Throws EConvertError for a rejected text and EOverflow for
// a value at or beyond the double range's rounding bound.
double DisplayTextToNumber(const AnsiString& text);
