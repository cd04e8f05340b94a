#pragma once

#include "calculator/DecimalSeparator.h"
#include "calculator/Errors.h"
#include "calculator/FloatEnv.h"
#include "calculator/NumberToText.h"
#include "calculator/TextToNumber.h"
#include "calculator/Texts.h"
#include "calculator/tests/Outcome.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Ends the run on a broken property, printing the text in hex; libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* property, const std::string& text, const std::string& detail = {})
{
    std::fprintf(stderr, "\nproperty broken: %s\ntext (%zu bytes):", property, text.size());
    for (std::size_t i = 0; i < text.size() && i < 256; ++i)
        std::fprintf(stderr, " %02x", static_cast<unsigned char>(text[i]));
    std::fprintf(stderr, "%s\n%s\n", text.size() > 256 ? " …" : "", detail.c_str());
    std::abort();
}

inline std::string DescribeDouble(double value)
{
    char out[64];
    std::snprintf(out, sizeof out, "%a (%.17g)", value, value);
    return out;
}

struct Reading {
    Raised Kind = Raised::ConvertError;
    double Value = 0;
};

// DisplayTextToNumber as a key action meets it: the value, or the error with its exact message
// and the environment reset. Any other error ends the run.
inline Reading Read(const std::string& text)
{
    Reading reading;
    AnsiString message;
    reading.Kind = Outcome([&] { reading.Value = DisplayTextToNumber(text); }, &message);
    if (reading.Kind == Raised::ConvertError && message != "'" + text + ConvertErrorSuffix)
        Fail("the conversion error quotes the whole text", text, message);
    if (reading.Kind == Raised::Overflow && message != OverflowMessage)
        Fail("the overflow error carries its message", text, message);
    if (reading.Kind == Raised::InvalidOp)
        Fail("reading raises no other error", text, message);
    if (ControlWord() != StandardControlWord)
        Fail("reading leaves the standard control word", text);
    return reading;
}

// The display text of a finite double reads back to a double with the same text; only
// ±1.79769313486232E308, the display of the top of the range, overflows instead.
inline void CheckReadsBack(double value)
{
    const AnsiString text = NumberToDisplayText(value);
    const std::string top = std::string("1") + DecimalSeparator() + "79769313486232E308";
    const Reading back = Read(text);
    if (text == top || text == "-" + top) {
        if (back.Kind != Raised::Overflow)
            Fail("the display of the top of the range overflows when read", text);
        return;
    }
    if (back.Kind != Raised::Nothing)
        Fail("a display text reads back", text, DescribeDouble(value));
    if (NumberToDisplayText(back.Value) != text)
        Fail("a display text reads back to the same text", text,
             DescribeDouble(value) + " read back as " + DescribeDouble(back.Value));
}
