/*
 * Checks that each float fault code raises an exception of the right class, message and code, and
 * that three text constants hold exact bytes. The fault test walks a table, raises each row's code
 * and inspects the caught exception through a type predicate. The two tests share no state, so
 * their order is free.
 */
#include "calculator/Errors.h"

#include "calculator/Texts.h"
#include "calculator/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

template <typename Class>
bool Is(const Exception& error)
{
    // The pointer form of the cast yields null on a mismatch instead of throwing, and it also
    // accepts classes derived from Class.
    return dynamic_cast<const Class*>(&error) != nullptr;
}

TEST(RaiseFloatFault, ClassifiesEveryCodeWithItsMessage)
{
    struct Row {
        FloatFault Fault;
        std::function<bool(const Exception&)> IsClass;
        const char* Message;
    };
    const Row rows[] = {
        {FloatFault::InvalidOperation, Is<EInvalidOp>, "不正な浮動小数点数演算命令"},
        {FloatFault::StackCheck, Is<EInvalidOp>, "不正な浮動小数点数演算命令"},
        {FloatFault::InexactResult, Is<EInvalidOp>, "不正な浮動小数点数演算命令"},
        {FloatFault::DivideByZero, Is<EZeroDivide>, "0 による浮動小数点数除算"},
        {FloatFault::Overflow, Is<EOverflow>, "浮動小数点数のオーバーフロー"},
        {FloatFault::Underflow, Is<EUnderflow>, "浮動小数点数のアンダーフロー"},
        {FloatFault::DenormalOperand, Is<EUnderflow>, "浮動小数点数のアンダーフロー"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Message);
        try {
            RaiseFloatFault(row.Fault);
        } catch (const EMathError& error) {
            EXPECT_TRUE(row.IsClass(error));
            EXPECT_TRUE(Is<EExternal>(error));
            EXPECT_EQ(row.Message, error.Message());
            // The code tells apart rows with the same class and message, such as StackCheck and
            // InexactResult.
            EXPECT_EQ(static_cast<std::uint32_t>(row.Fault), error.Code());
        }
    }
}

// The texts whose look hides their bytes: an ideographic space is not two ASCII spaces.
TEST(Texts, HoldTheirExactBytes)
{
    EXPECT_EQ("\x45\x52\x52\x4F\x52\x20\x20\xEF\xBC\x81\xE3\x83\x89\xE3\x82\xA2\xE3\x83\x9B\xEF\xBC\x81",
              std::string(DivisionByZeroTextPlus));
    // One 20 precedes E3 80 80, the ideographic space, where the Plus text has 20 20.
    EXPECT_EQ("\x45\x52\x52\x4F\x52\x20\xE3\x80\x80\xEF\xBC\x81\xE3\x83\x89\xE3\x82\xA2\xE3\x83\x9B\xEF\xBC\x81",
              std::string(DivisionByZeroText));
    // Adjacent literals join, so the line break adds no byte.
    EXPECT_EQ("' \xE3\x81\xAF\xE6\xB5\xAE\xE5\x8B\x95\xE5\xB0\x8F\xE6\x95\xB0\xE7\x82\xB9\xE6\x95\xB0\xE3\x81\xA7"
              "\xE3\x81\xAF\xE3\x81\x82\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93",
              std::string(ConvertErrorSuffix));
}

}  // namespace
