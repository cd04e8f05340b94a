// Each fast path against the general steps on the same input: the scaling of an integer mantissa
// by a power of ten (the same extended, bit for bit), and the decomposition of a double (the same
// digits, exponent and sign, the same error and the same status flags, with Inexact masked and
// unmasked).

#include "calculator/FastScaling.h"
#include "calculator/tests/Decomposition.h"
#include "fuzz/FuzzSupport.h"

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

void CheckDecomposition(std::uint64_t bits, const std::string& input)
{
    for (const std::uint16_t controlWord : {StandardControlWord, InexactUnmaskedControlWord}) {
        bool answered = false;
        const Decomposition fast =
            Decompose(controlWord, [&](DecimalForm& form) { answered = MakeDecimalFormOfNormal(bits, form); });
        if (answered &&
            !(fast == Decompose(controlWord, [&](DecimalForm& form) { form = MakeDecimalForm(WidenBits(bits)); })))
            Fail("the fast decomposition gives the general steps' form, error and flags", input);
    }
}

}  // namespace

// Eight bytes for the integer and the double's bits, one for the power of ten (-30 to 30).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t word = 0;
    std::memcpy(&word, data, std::min(size, sizeof word));
    const int k = size > 8 ? data[8] % 61 - 30 : 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckScaling(word, k, input);
    CheckDecomposition(word, input);
    return 0;
}
