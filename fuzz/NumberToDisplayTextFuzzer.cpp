// NumberToDisplayText over double bit patterns: the text has the general format's shape, at most
// 22 bytes of the allowed characters, lies within half a unit of its fifteenth digit of the
// value, follows the separator, and reads back.

#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSignallingNaN(std::uint64_t bits)
{
    return (bits & 0x7FF0000000000000) == 0x7FF0000000000000 && (bits & 0x000FFFFFFFFFFFFF) != 0 &&
           (bits & 0x0008000000000000) == 0;
}

// Checks the text of a finite value, written with "." as the separator.
void CheckFiniteText(double value, const std::string& text)
{
    if (text.empty() || text.size() > 22)
        Fail("a text has 1 to 22 bytes", text, Describe(value));
    if (text.find_first_not_of("0123456789-E.") != std::string::npos)
        Fail("a text holds only digits, '-', 'E' and the separator", text);

    // -?digits(.digits)?(E-?digits)?, no "+", no leading zeros, no trailing fraction zeros.
    const std::size_t e = text.find('E');
    const std::string mantissa = text.substr(0, e);
    const std::string unsignedMantissa = mantissa.substr(mantissa.starts_with('-') ? 1 : 0);
    const std::size_t point = unsignedMantissa.find('.');
    const std::string integerPart = unsignedMantissa.substr(0, point);
    const std::string fractionPart = point == std::string::npos ? "" : unsignedMantissa.substr(point + 1);
    const std::string digits = integerPart + fractionPart;
    const std::size_t significant = digits.size() - std::min(digits.find_first_not_of('0'), digits.size());
    const bool wellFormed = !integerPart.empty() && std::all_of(digits.begin(), digits.end(), IsDigit) &&
                            (integerPart == "0" || integerPart[0] != '0') &&
                            (point == std::string::npos || (!fractionPart.empty() && !fractionPart.ends_with('0'))) &&
                            significant <= 15 && (e == std::string::npos || text.size() > e + 1);
    if (!wellFormed)
        Fail("a text has the general format's shape with at most 15 significant digits", text);
    if (e != std::string::npos) {
        const std::string exponent = text.substr(e + 1 + (text[e + 1] == '-' ? 1 : 0));
        if (exponent.empty() || !std::all_of(exponent.begin(), exponent.end(), IsDigit) ||
            (exponent.size() > 1 && exponent[0] == '0') || integerPart.size() != 1 || integerPart == "0")
            Fail("a scientific text is d[.ddd]E[-]n", text);
    }

    // The text is the value rounded to 15 significant digits: within half a unit of the last,
    // with a margin for the 18-digit intermediate. Zero and only zero is "0", with no sign.
    const long double shown = std::strtold(text.c_str(), nullptr);
    const long double exact = value;
    if (value == 0
            ? text != "0"
            : std::fabs(shown - exact) > 5.01e-15L * std::fabs(shown) || std::signbit(shown) != std::signbit(exact))
        Fail("a text is the value rounded to 15 digits", text, Describe(value));
    const bool fixed = e == std::string::npos;
    const long double magnitude = std::fabs(shown);
    if (value != 0 && fixed != (magnitude >= 1e-4L && magnitude < 1e15L))
        Fail("fixed notation exactly from 0.0001 up to 10^15", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, data, std::min(size, sizeof bits));
    const double value = std::bit_cast<double>(bits);
    const std::string pattern(reinterpret_cast<const char*>(&bits), sizeof bits);

    SetDecimalSeparator('.');
    if (IsSignallingNaN(bits)) {
        try {
            NumberToDisplayText(value);
            Fail("a signalling not-a-number raises the invalid-operation error", pattern);
        } catch (const EInvalidOp& error) {
            if (error.Message() != InvalidOpMessage || ControlWord() != StandardControlWord)
                Fail("the invalid-operation error carries its message and resets", pattern);
        }
        return 0;
    }

    const AnsiString text = NumberToDisplayText(value);
    if (std::isnan(value)) {
        if (text != "NAN")
            Fail("a not-a-number shows NAN", text);
    } else if (std::isinf(value)) {
        if (text != (value < 0 ? "-INF" : "INF"))
            Fail("an infinity shows INF with its sign", text);
    } else {
        CheckFiniteText(value, text);
        CheckReadsBack(value);
    }

    SetDecimalSeparator(',');
    std::string expected = text;
    std::replace(expected.begin(), expected.end(), '.', ',');
    if (NumberToDisplayText(value) != expected)
        Fail("the text takes the current separator", text);
    if (std::isfinite(value))
        CheckReadsBack(value);
    SetDecimalSeparator('.');
    return 0;
}
