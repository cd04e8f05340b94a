#pragma once

// The process's decimal separator: one byte, "." until set.
inline char DecimalSeparator();
// The one setter of the separator.
void SetDecimalSeparator(char separator);
// Reads the separator from LC_NUMERIC as the process has set it, through DecimalSeparatorFromPoint.
void ReadDecimalSeparator();
// The separator that a locale's decimal point gives: its one byte, or "." when it is not one byte
// or is one that a number's text holds for itself (a digit, a sign, "e", "E", a blank).
char DecimalSeparatorFromPoint(const char* point);

// The separator's state. In the header, so that the scan's read of it for every number is inline;
// private, so that SetDecimalSeparator alone writes it.
class DecimalSeparatorState {
    static inline char Current = '.';

    friend char DecimalSeparator();
    friend void SetDecimalSeparator(char separator);
};

inline char DecimalSeparator() { return DecimalSeparatorState::Current; }
