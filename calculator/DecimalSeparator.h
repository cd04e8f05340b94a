#pragma once

namespace separator {
// Set only through SetDecimalSeparator. In the header: the scan reads it for every number.
inline char Current = '.';
}  // namespace separator

// The process's decimal separator: one byte, "." until read.
inline char DecimalSeparator() { return separator::Current; }
// The one setter of the separator.
void SetDecimalSeparator(char separator);
// The separator that a locale's decimal point gives: its one byte, or "." when it is not one byte
// or is one that a number's text holds for itself (a digit, a sign, "e", "E", a blank).
char DecimalSeparatorFromPoint(const char* point);
// Reads the separator from LC_NUMERIC as the process has set it, through DecimalSeparatorFromPoint.
void ReadDecimalSeparator();
