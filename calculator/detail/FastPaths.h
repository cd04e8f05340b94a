#pragma once

// Whether the conversions try their fast paths before the general steps. The build sets it from
// its option CALCULATOR_FAST_PATHS; a source compiled on its own gets the fast paths, as the
// option's default does.
#ifndef CALCULATOR_FAST_PATHS
#define CALCULATOR_FAST_PATHS 1
#endif

inline constexpr bool FastPathsOn = CALCULATOR_FAST_PATHS != 0;
