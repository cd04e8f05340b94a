// DisplayTextToNumber over arbitrary bytes, under both separators: an accepted text is finite,
// agrees bit for bit with an independent reading on the x87 unit, and its display reads back.

#include "fuzz/FuzzSupport.h"
#include "testing/X87Reference.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

#if CALCULATOR_HAVE_X87
// Runs each input through twice, once with each separator, and puts the resulting Reading through
// the checks. The separator is shared state: it is set before CheckText, and the x87 reading gets
// the same one through DecimalSeparator(). Without CALCULATOR_HAVE_X87 the comparison does nothing
// and the other checks still run.
constexpr bool HaveX87 = true;

void CheckAgainstX87(const std::string& text, const Reading& reading)
{
    const Reading expected = x87::Read(text, DecimalSeparator());
    // The expected error picks the branch, so values are compared only when the reference accepts
    // the text. If the calculator raises an error there, the last branch fails.
    if (expected.Error == Raised::ConvertError) {
        if (reading.Error != Raised::ConvertError)
            Fail("a text the rules reject raises the conversion error", text);
    } else if (expected.Error == Raised::Overflow) {
        if (reading.Error != Raised::Overflow)
            Fail("a value beyond the double range raises the overflow error", text);
    } else if (reading.Error != Raised::Nothing || !SameValue(reading.Result, expected.Result)) {
        Fail("the value agrees bit for bit with the x87 reading", text,
             "x87 " + Describe(expected.Result) + "\nread " + Describe(reading.Result));
    }
}
#else
constexpr bool HaveX87 = false;
void CheckAgainstX87(const std::string&, const Reading&) {}
#endif

void CheckText(const std::string& text)
{
    const Reading reading = CheckedRead(text);
    if (reading.Error == Raised::Nothing && !std::isfinite(reading.Result))
        Fail("an accepted text reads as a finite double", text);
    if (HaveX87)
        CheckAgainstX87(text, reading);
    if (reading.Error == Raised::Nothing)
        CheckReadsBack(reading.Result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The size is passed explicitly, so zero bytes inside the input stay part of the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char separator : {'.', ','}) {
        SetDecimalSeparator(separator);
        CheckText(text);
    }
    return 0;
}
