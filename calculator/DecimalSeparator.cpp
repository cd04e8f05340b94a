#include "calculator/DecimalSeparator.h"

#include <clocale>
#include <cstring>

void SetDecimalSeparator(char separator) { DecimalSeparatorState::Current = separator; }

char DecimalSeparatorFromPoint(const char* point)
{
    if (point == nullptr || std::strlen(point) != 1)
        return '.';
    // A digit would be read as part of the mantissa, a sign or an exponent letter as the start of
    // what follows it, and a blank would be one that the text cannot hold or is skipped: the number
    // written with such a separator would not read back as itself.
    const char c = point[0];
    if ((c >= '0' && c <= '9') || std::strchr("+-eE \t\n\v\f\r", c) != nullptr)
        return '.';
    return c;
}

void ReadDecimalSeparator()
{
    const std::lconv* numeric = std::localeconv();
    SetDecimalSeparator(DecimalSeparatorFromPoint(numeric != nullptr ? numeric->decimal_point : nullptr));
}
