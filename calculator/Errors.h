#pragma once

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

// A text that is not a number.
class EConvertError : public Exception {
    using Exception::Exception;
};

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
