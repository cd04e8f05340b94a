#pragma once

#include "calculator/DecimalSeparator.h"
#include "calculator/Errors.h"
#include "calculator/Extended.h"
#include "calculator/FloatEnv.h"
#include "testing/Doubles.h"
#include "testing/X87.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

inline FloatFlags FlagsOf(std::initializer_list<FloatCondition> conditions)
{
    FloatFlags flags;
    for (const FloatCondition condition : conditions)
        flags.Raise(condition);
    return flags;
}

// Shows flags by the names of their conditions when EXPECT_EQ fails.
inline void PrintTo(const FloatFlags& flags, std::ostream* out)
{
    static const std::pair<FloatCondition, const char*> names[] = {
        {FloatCondition::InvalidOperation, "InvalidOperation"},
        {FloatCondition::DenormalOperand, "DenormalOperand"},
        {FloatCondition::ZeroDivide, "ZeroDivide"},
        {FloatCondition::Overflow, "Overflow"},
        {FloatCondition::Underflow, "Underflow"},
        {FloatCondition::Inexact, "Inexact"},
    };
    *out << "{";
    for (const auto& [condition, name] : names)
        if (flags.Has(condition))
            *out << " " << name;
    *out << " }";
}

// Doubles compare by bit pattern, so -0 differs from +0.
inline ::testing::AssertionResult SameBits(double expected, double actual)
{
    if (std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(actual))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << Describe(expected) << "\n  actual " << Describe(actual);
}

inline ::testing::AssertionResult SameBits(Extended expected, Extended actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << Describe(expected) << "\n  actual " << Describe(actual);
}

// Each test starts from the standard environment and the separator "."; both are restored after.
class TStandardEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetFloatingPoint();
        SetDecimalSeparator('.');
    }
    void TearDown() override
    {
        ResetFloatingPoint();
        SetDecimalSeparator('.');
    }
};

// Runs `statement`, which must throw ErrorClass or a class derived from it, with exactly the
// message bytes `message`.
#define EXPECT_THROW_MSG(statement, ErrorClass, message)                          \
    do {                                                                          \
        try {                                                                     \
            statement;                                                            \
            ADD_FAILURE() << #statement " threw nothing";                         \
        } catch (const ErrorClass& error) {                                       \
            EXPECT_EQ(std::string(message), error.Message());                     \
        } catch (const std::exception& error) {                                   \
            ADD_FAILURE() << #statement " threw another class: " << error.what(); \
        }                                                                         \
    } while (false)

// Skips the running test where there is no x87 unit to compare with, so that it is reported
// as skipped rather than left out.
#define SKIP_WITHOUT_X87()    \
    if (!CALCULATOR_HAVE_X87) \
    GTEST_SKIP() << "long double is not the x87 extended format here"
