#include "calculator/Engine.h"

#include "calculator/FloatEnv.h"
#include "calculator/TextToNumber.h"
#include "calculator/Texts.h"
#include "calculator/tests/TestSupport.h"

#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include <bit>
#include <cstdint>
#include <sstream>
#include <vector>

namespace {

enum class Raised { Nothing, ConvertError, Overflow };

struct State {
    AnsiString Display;
    double Accumulator, Operand, LastResult, PendingOp;
};

State Capture(const TEngine& engine, const TStringDisplay& display)
{
    return {display.Value, engine.Accumulator, engine.Operand, engine.LastResult, engine.PendingOp};
}

void ExpectSameState(const State& expected, const State& actual)
{
    EXPECT_EQ(expected.Display, actual.Display);
    EXPECT_TRUE(SameBits(expected.Accumulator, actual.Accumulator)) << "Accumulator";
    EXPECT_TRUE(SameBits(expected.Operand, actual.Operand)) << "Operand";
    EXPECT_TRUE(SameBits(expected.LastResult, actual.LastResult)) << "LastResult";
    EXPECT_TRUE(SameBits(expected.PendingOp, actual.PendingOp)) << "PendingOp";
}

// Presses one key, checking that an error leaves exactly the state it must: nothing changed
// after a failed read; after an overflowing result, only Operand and the emptied display.
Raised Press(TEngine& engine, TStringDisplay& display, const std::string& key)
{
    using Action = void (TEngine::*)();
    static const std::pair<const char*, Action> keys[] = {
        {"＋", &TEngine::Button1Click}, {"－", &TEngine::Button2Click}, {"×", &TEngine::Button3Click},
        {"÷", &TEngine::Button4Click},  {"＝", &TEngine::Button5Click}, {"C", &TEngine::Button6Click},
    };
    Action action = nullptr;
    for (const auto& [caption, method] : keys)
        if (key == caption)
            action = method;
    if (action == nullptr) {
        display.Value = key;
        return Raised::Nothing;
    }
    const State before = Capture(engine, display);
    display.Reads = 0;
    try {
        (engine.*action)();
    } catch (const EConvertError& error) {
        EXPECT_EQ("'" + before.Display + ConvertErrorSuffix, error.Message());
        ExpectSameState(before, Capture(engine, display));
        return Raised::ConvertError;
    } catch (const EOverflow& error) {
        EXPECT_EQ(OverflowMessage, error.Message());
        State expected = before;
        if (display.Value.empty() && !before.Display.empty()) {  // the arithmetic overflowed
            expected.Display.clear();
            expected.Operand = DisplayTextToNumber(before.Display);
        }
        ExpectSameState(expected, Capture(engine, display));
        return Raised::Overflow;
    }
    EXPECT_LE(display.Reads, 1) << "an action reads the display at most once";
    EXPECT_EQ(StandardControlWord, ControlWord());
    return Raised::Nothing;
}

struct Row {
    const char* Keys;  // display texts and key captions, separated by blanks; "_" is the empty text
    AnsiString Display;
    double Accumulator, Operand, LastResult, PendingOp;
    Raised Error;  // raised by the last key
};

std::vector<std::string> Tokens(const char* keys)
{
    std::istringstream stream(keys);
    std::vector<std::string> tokens;
    for (std::string token; stream >> token;)
        tokens.push_back(token == "_" ? std::string() : token);
    return tokens;
}

class TEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetFloatingPoint();
        SetDecimalSeparator('.');
    }

    void Check(const std::vector<Row>& rows)
    {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.Keys);
            TStringDisplay display;
            TEngine engine(display);
            Raised last = Raised::Nothing;
            for (const std::string& token : Tokens(row.Keys))
                last = Press(engine, display, token);
            EXPECT_EQ(row.Error, last);
            ExpectSameState({row.Display, row.Accumulator, row.Operand, row.LastResult, row.PendingOp},
                            Capture(engine, display));
        }
    }
};

constexpr double Max = 0x1.fffffffffffffp1023;

TEST_F(TEngineTest, ExecutesFromLeftToRight)
{
    Check({
        {"7 ＝", "", 7, 0, 0, 1, Raised::Nothing},
        {"12 ＋ 3 ＝", "15", 15, 3, 15, 1, Raised::Nothing},
        {"10 － 4 ＝", "6", 6, 4, 6, 1, Raised::Nothing},
        {"8 ÷ 2 ＝", "4", 4, 2, 4, 1, Raised::Nothing},
        {"2 ＋ 3 × 4 ＝", "20", 20, 4, 20, 1, Raised::Nothing},
        {"2 × 3 × 4", "4", 6, 3, 6, 4, Raised::Nothing},
        {"2 × 3 × 4 ＝", "24", 24, 4, 24, 1, Raised::Nothing},
        {"3 ＋ 4 ＝ ＝", "", 7, 4, 7, 1, Raised::Nothing},
        {"1 ÷ 3 ＝", "0.333333333333333", 1.0 / 3, 3, 1.0 / 3, 1, Raised::Nothing},
        // × reads the fifteen-digit text back, not the exact quotient.
        {"1 ÷ 3 ＝ × 3 ＝", "0.999999999999999", 0x1.ffffffffffff6p-1, 3, 0x1.ffffffffffff6p-1, 1, Raised::Nothing},
        {"1 ＋ 1.1102230246251568e-16 ＝", "1", 1, 0x1.0000000000001p-53, 1, 1, Raised::Nothing},
        {"1e-400 ＋ 1 ＝", "1", 1, 1, 1, 1, Raised::Nothing},
        {"1e-200 × 1e-200 ＝", "0", 0, 1e-200, 0, 1, Raised::Nothing},
        {"-1e-200 × 1e-200 ＝", "0", -0.0, 1e-200, -0.0, 1, Raised::Nothing},
    });
}

TEST_F(TEngineTest, ClearKeepsThePendingOperation)
{
    Check({
        {"7 ＋ C", "", 0, 0, 0, 2, Raised::Nothing},
        {"7 ＋ C 5 ＝", "5", 5, 5, 5, 1, Raised::Nothing},
        {"C ＝", "", 0, 0, 0, 1, Raised::ConvertError},
    });
}

TEST_F(TEngineTest, DividingByZeroShowsTheKeysText)
{
    Check({
        {"8 ÷ 0 ＝", DivisionByZeroText, 8, 0, 0, 1, Raised::Nothing},
        {"8 ÷ -0 ＝", DivisionByZeroText, 8, -0.0, 0, 1, Raised::Nothing},
        {"8 ÷ 0 ＋", DivisionByZeroTextPlus, 8, 0, 0, 2, Raised::Nothing},
        {"8 ÷ 0 －", DivisionByZeroText, 8, 0, 0, 3, Raised::Nothing},
        {"8 ÷ 0 ×", DivisionByZeroText, 8, 0, 0, 4, Raised::Nothing},
        {"8 ÷ 0 ÷", DivisionByZeroText, 8, 0, 0, 5, Raised::Nothing},
        {"8 ÷ 0 ＝ ＋", DivisionByZeroText, 8, 0, 0, 1, Raised::ConvertError},
        {"8 ÷ 0 ＝ C", "", 0, 0, 0, 1, Raised::Nothing},
    });
}

TEST_F(TEngineTest, AFailedReadChangesNothing)
{
    Check({
        {"＋", "", 0, 0, 0, 1, Raised::ConvertError},
        {"5 ＋ －", "", 5, 0, 0, 2, Raised::ConvertError},
        {"5 ＋ － 3 ＝", "8", 8, 3, 8, 1, Raised::Nothing},
        {"12 ＋ 3x ＝", "3x", 12, 0, 0, 2, Raised::ConvertError},
        {"1e400 ＋", "1e400", 0, 0, 0, 1, Raised::Overflow},
        {"2 ＋ 1e400 ×", "1e400", 2, 0, 0, 2, Raised::Overflow},
    });
}

TEST_F(TEngineTest, AnOverflowingResultKeepsTheOperationPending)
{
    Check({
        {"1e308 × 10 ＝", "", 1e308, 10, 0, 4, Raised::Overflow},
        {"1e308 × 10 ＝ 0.5 ＝", "5E307", 5e307, 0.5, 5e307, 1, Raised::Nothing},
        {"1e308 × 10 ＝ 0.5 ＝ 2 ＋ 3 ＝", "5", 5, 3, 5, 1, Raised::Nothing},
        {"1.7976931348623158e308 ＋ 1.7976931348623158e308 ＝", "", Max, Max, 0, 2, Raised::Overflow},
        {"1.7976931348623158e308 ＋ 1 ＝", "1.79769313486232E308", Max, 1, Max, 1, Raised::Nothing},
        {"1.7976931348623158e308 ＋ 1 ＝ ＋", "1.79769313486232E308", Max, 1, Max, 1, Raised::Overflow},
        {"1.7976931348623158e308 × 2 ＋", "", Max, 2, 0, 4, Raised::Overflow},
    });
}

// Operands and results below the normal range: a subnormal divisor is no zero, and the
// arithmetic is exact down to 2^-1074.
const std::vector<Row> SubnormalRows = {
    {"8 ÷ 5e-324 ＝", "", 8, 5e-324, 0, 5, Raised::Overflow},
    {"1 ÷ 1e-310 ＝", "", 1, 0x0.012688b70e62bp-1022, 0, 5, Raised::Overflow},
    {"1e-310 ÷ 1e-310 ＝", "1", 1, 0x0.012688b70e62bp-1022, 1, 1, Raised::Nothing},
    {"1e-300 ÷ 1e10 ＝", "9.99999999999997E-311", 0x0.012688b70e62bp-1022, 1e10, 0x0.012688b70e62bp-1022, 1,
     Raised::Nothing},
    {"5e-324 ＋ 5e-324 ＝", "9.88131291682493E-324", 0x0.0000000000002p-1022, 5e-324, 0x0.0000000000002p-1022, 1,
     Raised::Nothing},
    {"2.2250738585072014e-308 － 2.225073858507201e-308 ＝", "4.94065645841247E-324", 5e-324,
     0x0.fffffffffffffp-1022, 5e-324, 1, Raised::Nothing},
    {"1e-320 × 1e10 ＝", "9.99988867182683E-311", 0x0.012687e02ap-1022, 1e10, 0x0.012687e02ap-1022, 1,
     Raised::Nothing},
    {"1e-315 × 1e300 ＝", "9.99999998481684E-16", 0x1.203af9e71dcbcp-50, 0x1.7e43c8800759cp+996,
     0x1.203af9e71dcbcp-50, 1, Raised::Nothing},
    {"-5e-324 × 0.5 ＝", "0", -0.0, 0.5, -0.0, 1, Raised::Nothing},
    {"4.94065645841247E-324 ÷ 2 ＝", "0", 0, 2, 0, 1, Raised::Nothing},
};

TEST_F(TEngineTest, ComputesBelowTheNormalRange)
{
    Check(SubnormalRows);
}

// The unit's flush-to-zero and denormals-are-zero modes, switched on for the object's lifetime,
// as a -ffast-math link switches them on at start-up.
class TFlushToZero {
public:
#if defined(__x86_64__) || defined(__SSE2__)
    static constexpr bool Available = true;
    TFlushToZero() : Saved(_mm_getcsr()) { _mm_setcsr(Saved | 0x8040); }  // FTZ | DAZ
    ~TFlushToZero() { _mm_setcsr(Saved); }

private:
    unsigned Saved;
#elif defined(__aarch64__)
    static constexpr bool Available = true;
    TFlushToZero()
    {
        asm volatile("mrs %0, fpcr" : "=r"(Saved));
        asm volatile("msr fpcr, %0" : : "r"(Saved | (std::uint64_t{1} << 24)) : "memory");  // FZ
    }
    ~TFlushToZero() { asm volatile("msr fpcr, %0" : : "r"(Saved) : "memory"); }

private:
    std::uint64_t Saved = 0;
#elif defined(__arm__) && defined(__ARM_FP)
    static constexpr bool Available = true;
    TFlushToZero()
    {
        asm volatile("vmrs %0, fpscr" : "=r"(Saved));
        asm volatile("vmsr fpscr, %0" : : "r"(Saved | (1u << 24)) : "memory");  // FZ
    }
    ~TFlushToZero() { asm volatile("vmsr fpscr, %0" : : "r"(Saved) : "memory"); }

private:
    unsigned Saved = 0;
#else
    static constexpr bool Available = false;
#endif
};

TEST_F(TEngineTest, ComputesBelowTheNormalRangeUnderFlushToZero)
{
    if (!TFlushToZero::Available)
        GTEST_SKIP() << "no flush-to-zero mode is known for this processor";
    const TFlushToZero flushing;
    volatile double tiny = 5e-324;
    ASSERT_EQ(0u, std::bit_cast<std::uint64_t>(tiny + tiny)) << "the unit does not flush subnormals";
    Check(SubnormalRows);
}

// An error that is not the calculator's own leaves a key action as an Exception.
TEST_F(TEngineTest, ForeignErrorsLeaveAsExceptions)
{
    struct TFailingDisplay : TDisplay {
        AnsiString Text() const override { throw std::bad_alloc(); }
        void SetText(const AnsiString&) override {}
    } display;
    TEngine engine(display);
    EXPECT_THROW_MSG(engine.Button1Click(), Exception, std::bad_alloc().what());
    EXPECT_EQ(1.0, engine.PendingOp);
}

}  // namespace
