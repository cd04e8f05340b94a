/*
 * Gives tests an in-memory display and comparisons that judge numbers by their bits. A failed
 * SameBits passes both values through Describe, so the message shows differences that ordinary
 * decimal output would hide. EXPECT_THROW_MSG checks the class of an error together with its
 * message, and reports a missing error or another standard exception as a test failure.
 */
#pragma once

#include "calculator/Engine.h"
#include "calculator/Errors.h"
#include "calculator/Extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

// The engine's display as a plain string, counting how often it is read.
class TStringDisplay : public TDisplay {
public:
    AnsiString Text() const override
    {
        ++Reads;
        return Value;
    }
    void SetText(const AnsiString& text) override { Value = text; }

    AnsiString Value;
    // Mutable because Text() is const yet has to count the call; reading Value directly leaves the
    // count alone.
    mutable int Reads = 0;
};

inline std::string Describe(double value)
{
    // The longest finite text fits: 24 characters for %a, 24 for %.17g, 16 bit digits and 10 of
    // punctuation and label make 74, plus the terminator.
    char text[80];
    std::snprintf(text, sizeof text, "%a (%.17g, bits %016llx)", value, value,
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
    return text;
}

inline std::string Describe(Extended value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04x:%016llx", value.SignExponent,
                  static_cast<unsigned long long>(value.Significand));
    return text;
}

// Doubles compare by bit pattern, so -0 differs from +0.
inline ::testing::AssertionResult SameBits(double expected, double actual)
{
    // Unlike ==, this accepts a NaN against a NaN with the same payload.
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

// Runs `statement`, which must throw exactly ErrorClass (or a class derived from it) with
// exactly the message bytes `message`.
#define EXPECT_THROW_MSG(statement, ErrorClass, message)                                  \
    do {                                                                                   \
        try {                                                                              \
            statement;                                                                     \
            ADD_FAILURE() << #statement " threw nothing";                                  \
        } catch (const ErrorClass& error) {                                                \
            EXPECT_EQ(std::string(message), error.Message());                              \
        } catch (const std::exception& error) {                                            \
            ADD_FAILURE() << #statement " threw another class: " << error.what();         \
        }                                                                                  \
    } while (false)
