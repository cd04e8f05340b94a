#pragma once

// DisplayTextToNumber's fast path. It answers for the texts that most fields hold: a sign or none,
// 1 to 19 digits with the separator among or after them, and an exponent, nothing else, whose
// value the fast scaling of FastScaling.h puts in the double's normal range below its top binade.
// There it gives the double, the error and the environment that the general steps give. For any
// other text, a quotient the fast scaling leaves, or a value outside that range, it returns false
// having changed nothing, and the general steps (ScanNumberText, then the narrowing) decide.
// Why the two agree, and what checks it: docs/architecture.md, "Fast paths".
#include "calculator/Errors.h"

bool TryFastTextToNumber(const AnsiString& text, double& value);
