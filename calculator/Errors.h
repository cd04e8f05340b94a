#pragma once

#include <cstdint>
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

// Dropped silently by the error handler.
class EAbort : public Exception {
    using Exception::Exception;
};

// An error the processor reports; carries the code of the fault.
class EExternal : public Exception {
public:
    EExternal(AnsiString message, std::uint32_t faultCode) : Exception(std::move(message)), FaultCode(faultCode) {}
    std::uint32_t Code() const noexcept { return FaultCode; }

private:
    std::uint32_t FaultCode;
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

// Codes of the floating-point faults as the operating system's exception status codes number
// them; the unit itself reports only flags. An EMathError carries the code of its fault.
enum class FloatFault : std::uint32_t {
    DenormalOperand = 0xC000008D,
    DivideByZero = 0xC000008E,
    InexactResult = 0xC000008F,
    InvalidOperation = 0xC0000090,
    Overflow = 0xC0000091,
    Underflow = 0xC0000093,
};
