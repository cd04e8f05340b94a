#pragma once

#include "calculator/Errors.h"

// The double the field text denotes, read with the process's decimal separator. Throws
// EConvertError for a rejected text and EOverflow for a value at or beyond the double range's
// rounding bound.
double DisplayTextToNumber(const AnsiString& text);
