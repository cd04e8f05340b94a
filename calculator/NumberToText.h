#pragma once

#include "calculator/Errors.h"

#include <cstddef>

// The display text of a double: at most fifteen significant digits in the general format, with
// the process's decimal separator. Throws EInvalidOp for a signalling not-a-number only. Takes the
// double by reference, so that its bits are read from where the caller keeps it.
AnsiString NumberToDisplayText(const double& value);

// The size of WriteDisplayText's buffer: room for the longest text, 22 bytes, and for the blocks
// of sixteen bytes that the layout writes past the text's end.
inline constexpr std::size_t DisplayTextBufferSize = 64;

// The same text written into `out`; returns its length (at most 22).
std::size_t WriteDisplayText(const double& value, char (&out)[DisplayTextBufferSize]);
