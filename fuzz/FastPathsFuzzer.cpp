// Each fast path against the general steps on the same input: the scaling of an integer mantissa
// by a power of ten (the same extended, bit for bit), and the decomposition of a double (the same
// digits, exponent and sign, the same error and the same status flags, with Inexact masked and
// unmasked).

#include "calculator/PowerOfTen.h"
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

struct Decomposition {
    DecimalForm Form;
    bool Threw = false;
    FloatFlags Status;

    bool operator==(const Decomposition& other) const
    {
        return std::strcmp(Form.Digits, other.Form.Digits) == 0 && Form.Exponent == other.Form.Exponent &&
               Form.Negative == other.Form.Negative && Threw == other.Threw && Status == other.Status;
    }
};

template <typename Steps>
Decomposition Decompose(std::uint16_t controlWord, Steps steps)
{
    Decomposition result;
    SetFloatEnvironment(controlWord, {});
    try {
        steps(result.Form);
    } catch (const EInvalidOp&) {
        result.Threw = true;
    }
    result.Status = StatusFlags();
    ResetFloatingPoint();
    return result;
}

void CheckDecomposition(std::uint64_t bits, const std::string& input)
{
    constexpr std::uint16_t inexactUnmasked = StandardControlWord & ~std::uint16_t{0x20};
    for (const std::uint16_t controlWord : {StandardControlWord, inexactUnmasked}) {
        bool answered = false;
        const Decomposition fast = Decompose(controlWord, [&](DecimalForm& form) { answered = MakeDecimalFormOfNormal(bits, form); });
        if (answered && !(fast == Decompose(controlWord, [&](DecimalForm& form) { form = MakeDecimalForm(WidenBits(bits)); })))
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
