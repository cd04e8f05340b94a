#pragma once

// NumberToDisplayText's fast path. For a normal double whose scaling to eighteen digits the fast
// steps of FastScaling.h decide, it gives the form that MakeDecimalForm(WidenBits(doubleBits))
// gives, its conditions signalled the same (an unmasked Inexact throws the same error, with the
// same flags). For any other double, zeros, subnormals, infinities and not-a-numbers among them,
// or a quotient the fast steps leave, it returns false having changed nothing, and the general
// steps decide. Why the two agree, and what checks it: docs/architecture.md, "Fast paths".
#include "calculator/detail/NumberToTextSteps.h"

#include <cstdint>

bool TryFastDecimalForm(std::uint64_t doubleBits, DecimalForm& form);
