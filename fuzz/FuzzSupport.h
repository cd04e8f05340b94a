#pragma once

#include "calculator/DecimalSeparator.h"
#include "calculator/Errors.h"
#include "calculator/FloatEnv.h"
#include "calculator/NumberToText.h"
#include "calculator/TextToNumber.h"
#include "calculator/Texts.h"
#include "testing/Capture.h"
#include "testing/ExpectedTexts.h"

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

// ReadNumber, whose error must carry its exact message and leave the environment reset. Any other
// error ends the run.
inline Reading CheckedRead(const std::string& text)
{
    const Reading reading = ReadNumber(text);
    if (reading.Error == Raised::ConvertError && reading.Message != ExpectedConvertMessage(text))
        Fail("the conversion error quotes the whole text", text, reading.Message);
    if (reading.Error == Raised::Overflow && reading.Message != OverflowMessage)
        Fail("the overflow error carries its message", text, reading.Message);
    if (reading.Error == Raised::InvalidOp)
        Fail("reading raises no other error", text, reading.Message);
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
    const Reading back = CheckedRead(text);
    if (text == top || text == "-" + top) {
        if (back.Error != Raised::Overflow)
            Fail("the display of the top of the range overflows when read", text);
        return;
    }
    if (back.Error != Raised::Nothing)
        Fail("a display text reads back", text, Describe(value));
    if (NumberToDisplayText(back.Result) != text)
        Fail("a display text reads back to the same text", text,
             Describe(value) + " read back as " + Describe(back.Result));
}
