// Each fast path against the general steps on the same input: the scaling of an integer mantissa
// by a power of ten (the same extended, bit for bit), the reading of a short text (the same double,
// error and status flags), and the decomposition of a double (the same digits, exponent and sign,
// the same error and the same status flags), with Inexact masked and unmasked.

#include "calculator/detail/FastScaling.h"
#include "fuzz/FuzzSupport.h"
#include "testing/FastPaths.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

void CheckScaling(std::uint64_t m, int k, const std::string& input)
{
    const TMaskedFloatScope masked;
    bool answered = false;
    const Extended fast = ScaleUint64ByPowerOfTen(m, k, answered);
    if (answered && !(fast == ScaleByPowerOfTen(ExtendedFromUint64(m), k)))
        Fail("the fast scaling gives the general steps' extended", input);
}

void CheckShortText(const std::string& text, const std::string& input)
{
    for (const std::uint16_t controlWord : {StandardControlWord, InexactUnmaskedControlWord}) {
        const FastAndGeneral<double> both = ReadBothWays(controlWord, text);
        if (!(both.Fast == both.Expected()))
            Fail("the short path gives the general steps' double, error and flags, or nothing", input, text);
    }
}

// A short text from the integer and the power of ten: the integer's digits, cut to 1 to 19, the
// separator among them or not, and the power as the exponent.
std::string ShortTextOf(std::uint64_t m, int k, std::uint8_t shape)
{
    std::string digits = std::to_string(m).substr(0, 1 + shape % 19);
    const std::size_t point = (shape / 19) % (digits.size() + 1);
    if (point < digits.size())
        digits.insert(point, 1, DecimalSeparator());
    return (shape & 0x80 ? "-" : "") + digits + "e" + std::to_string(k);
}

void CheckDecomposition(std::uint64_t bits, const std::string& input)
{
    for (const std::uint16_t controlWord : {StandardControlWord, InexactUnmaskedControlWord}) {
        const FastAndGeneral<DecimalForm> both = DecomposeBothWays(controlWord, bits);
        if (!(both.Fast == both.Expected()))
            Fail("the fast decomposition gives the general steps' form, error and flags, or nothing", input);
    }
}

}  // namespace

// Eight bytes for the integer and the double's bits, two for the power of ten (-511 to 511, most
// often -30 to 30), one for the short text's shape; the input itself is read as a text too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t word = 0;
    std::memcpy(&word, data, std::min(size, sizeof word));
    const int k = size <= 8                    ? 0
                  : size == 9 || data[9] < 128 ? data[8] % 61 - 30
                                               : (data[8] | data[9] << 8) % 1023 - 511;
    const std::uint8_t shape = size > 10 ? data[10] : 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckScaling(word, k, input);
    CheckShortText(input, input);
    CheckShortText(ShortTextOf(word, k, shape), input);
    CheckDecomposition(word, input);
    return 0;
}
