#pragma once

// The messages the tests expect, built from calculator/Texts.h apart from the product's own
// builder, so that a fault in that builder shows.
#include "calculator/Texts.h"

#include <string>

// The conversion error's message for the field text `field`: the text quoted, then the suffix.
inline std::string ExpectedConvertMessage(const std::string& field) { return "'" + field + ConvertErrorSuffix; }

// The error box's text for that error: the message ended with a full stop.
inline std::string ExpectedConvertBoxText(const std::string& field) { return ExpectedConvertMessage(field) + '.'; }
