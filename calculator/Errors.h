#pragma once

#include "calculator/Texts.h"

#include <exception>
#include <string>
#include <utility>

// Text as this platform's narrow strings hold it: UTF-8 bytes.
using AnsiString = std::string;

// Base of every error the calculator raises; carries its message bytes.
class Exception : public std::exception {
public:
    explicit Exception(AnsiString message) : Text(std::move(message)) {}
    const AnsiString& Message() const noexcept { return Text; }
    const char* what() const noexcept override { return Text.c_str(); }

private:
    AnsiString Text;
};

// A text that is not a number: carries that text, the field's, besides the message that quotes it.
class EConvertError : public Exception {
public:
    EConvertError(AnsiString message, AnsiString field) : Exception(std::move(message)), FieldText(std::move(field)) {}
    const AnsiString& Field() const noexcept { return FieldText; }

private:
    AnsiString FieldText;
};

// The conversion error's message for the field text `field`, which it quotes.
inline AnsiString ConvertErrorMessage(const AnsiString& field) { return "'" + field + ConvertErrorSuffix; }

// Dropped silently by the error handler.
class EAbort : public Exception {
    using Exception::Exception;
};

// An error the processor reports.
class EExternal : public Exception {
    using Exception::Exception;
};

class EMathError : public EExternal {
    using EExternal::EExternal;
};
class EInvalidOp : public EMathError {
    using EMathError::EMathError;
};
class EZeroDivide : public EMathError {
    using EMathError::EMathError;
};
class EOverflow : public EMathError {
    using EMathError::EMathError;
};
class EUnderflow : public EMathError {
    using EMathError::EMathError;
};
