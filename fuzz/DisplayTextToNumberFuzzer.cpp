// DisplayTextToNumber over arbitrary bytes, under both separators: an accepted text is finite,
// agrees bit for bit with an independent reading on the x87 unit, and its display reads back.

#include "calculator/tests/X87Reference.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

#if CALCULATOR_HAVE_X87
constexpr bool HaveX87 = true;

void CheckAgainstX87(const std::string& text, const Reading& reading)
{
    const x87::TReading expected = x87::Read(text, DecimalSeparator());
    if (!expected.Accepted) {
        if (reading.Kind != Raised::ConvertError)
            Fail("a text the rules reject raises the conversion error", text);
    } else if (expected.Overflow) {
        if (reading.Kind != Raised::Overflow)
            Fail("a value beyond the double range raises the overflow error", text);
    } else if (reading.Kind != Raised::Nothing ||
               std::bit_cast<std::uint64_t>(reading.Value) != std::bit_cast<std::uint64_t>(expected.Value)) {
        Fail("the value agrees bit for bit with the x87 reading", text,
             "x87 " + DescribeDouble(expected.Value) + "\nread " + DescribeDouble(reading.Value));
    }
}
#else
constexpr bool HaveX87 = false;
void CheckAgainstX87(const std::string&, const Reading&) {}
#endif

void CheckText(const std::string& text)
{
    const Reading reading = Read(text);
    if (reading.Kind == Raised::Nothing && !std::isfinite(reading.Value))
        Fail("an accepted text reads as a finite double", text);
    if (HaveX87)
        CheckAgainstX87(text, reading);
    if (reading.Kind == Raised::Nothing)
        CheckReadsBack(reading.Value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char separator : {'.', ','}) {
        SetDecimalSeparator(separator);
        CheckText(text);
    }
    return 0;
}
