/*
 * Drives the engine with scripted key sequences and compares the display and the four fields with
 * what they should be afterwards. A table row holds one script: Tokens splits it, Check feeds the
 * pieces in order to a fresh engine through Press, and the row's values are compared with the
 * state after the last piece. Press also checks every key as it goes, so an error in the middle of
 * a row is held to its rules too. The subnormal rows run twice, the second time with the processor
 * flushing subnormals to zero. The last test sets the fields directly instead of pressing its way
 * there.
 */
#include "calculator/Engine.h"

#include "calculator/DecimalSeparator.h"
#include "calculator/FloatEnv.h"
#include "calculator/TextToNumber.h"
#include "calculator/Texts.h"
#include "testing/EngineSupport.h"
#include "testing/ExpectedTexts.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include <bit>
#include <cstdint>
#include <sstream>
#include <vector>

namespace {

// Presses one key, checking that an error leaves exactly the state it must: nothing changed
// after a failed read; after an overflowing result, only Operand and the emptied display.
Raised Press(TEngine& engine, TStringDisplay& display, const std::string& key)
{
    void (TEngine::*action)() = nullptr;
    // The operator captions are full-width characters, so texts such as "-12" or "1e-200" match no
    // key.
    for (const TKeyAction& candidate : KeyActions)
        if (key == candidate.Caption)
            action = candidate.Action;
    // A token that is no caption is typed text: it replaces the display whole and presses nothing.
    if (action == nullptr) {
        display.Value = key;
        return Raised::Nothing;
    }
    // StateOf takes the display's Value, not Text(), so neither this snapshot nor the later ones
    // count as reads.
    const State before = StateOf(engine, display.Value);
    display.Reads = 0;
    AnsiString message;
    const Raised raised = Outcome([&] { (engine.*action)(); }, &message);
    if (raised == Raised::ConvertError) {
        EXPECT_EQ(ExpectedConvertMessage(before.Display), message);
        EXPECT_EQ(before, StateOf(engine, display.Value));
    } else if (raised == Raised::Overflow) {
        EXPECT_EQ(OverflowMessage, message);
        State expected = before;
        // Two overflows look alike from outside. When the text itself is too large, as "1e400", it
        // stays on the display and nothing changes. When the result is, as in 1e308 × 10, the
        // display has already been emptied and Operand holds 10.
        if (display.Value.empty() && !before.Display.empty()) {  // the arithmetic overflowed
            expected.Display.clear();
            expected.Operand = DisplayTextToNumber(before.Display);
        }
        EXPECT_EQ(expected, StateOf(engine, display.Value));
    } else {
        EXPECT_EQ(Raised::Nothing, raised) << message;
        EXPECT_LE(display.Reads, 1) << "an action reads the display at most once";
        EXPECT_EQ(StandardControlWord, ControlWord());
    }
    return raised;
}

struct Row {
    const char* Keys;  // display texts and key captions, separated by blanks; "_" is the empty text
    AnsiString Display;
    double Accumulator, Operand, LastResult, PendingOp;
    Raised Error;  // raised by the last key
};

// Splits at whitespace, so a row cannot hold a display text with a blank in it, and the empty text
// needs its "_".
std::vector<std::string> Tokens(const char* keys)
{
    std::istringstream stream(keys);
    std::vector<std::string> tokens;
    for (std::string token; stream >> token;)
        tokens.push_back(token == "_" ? std::string() : token);
    return tokens;
}

class EngineTest : public TStandardEnvironment {
protected:
    void Check(const std::vector<Row>& rows)
    {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.Keys);
            TStringDisplay display;
            TEngine engine(display);
            Raised last = Raised::Nothing;
            for (const std::string& token : Tokens(row.Keys))
                last = Press(engine, display, token);
            // Only the last key's outcome is compared here; "5 ＋ － 3 ＝" expects Nothing although
            // its second key fails.
            EXPECT_EQ(row.Error, last);
            // The extra parentheses keep the commas inside the braces from splitting the macro's
            // arguments.
            EXPECT_EQ((State{row.Display, row.Accumulator, row.Operand, row.LastResult, row.PendingOp}),
                      StateOf(engine, display.Value));
        }
    }
};

// The largest finite double. The tables type it as 1.7976931348623158e308, which rounds to it.
constexpr double Max = 0x1.fffffffffffffp1023;

// No precedence: 2 ＋ 3 × 4 gives 5 × 4 = 20. The row with 1.1102230246251568e-16 pins the double
// rounding: the addend is 2^-53 + 2^-105, the sum rounds to 1 + 2^-53 in 64 bits, and that tie
// goes to the even 1. A single rounding to double would give 1 + 2^-52.
TEST_F(EngineTest, ExecutesFromLeftToRight)
{
    Check({
        // keys, display, Accumulator, Operand, LastResult, PendingOp, error of the last key
        {"7 ＝", "", 7, 0, 0, NothingPending, Raised::Nothing},
        {"12 ＋ 3 ＝", "15", 15, 3, 15, NothingPending, Raised::Nothing},
        {"10 － 4 ＝", "6", 6, 4, 6, NothingPending, Raised::Nothing},
        {"8 ÷ 2 ＝", "4", 4, 2, 4, NothingPending, Raised::Nothing},
        {"2 ＋ 3 × 4 ＝", "20", 20, 4, 20, NothingPending, Raised::Nothing},
        {"2 × 3 × 4", "4", 6, 3, 6, MultiplyPending, Raised::Nothing},
        {"2 × 3 × 4 ＝", "24", 24, 4, 24, NothingPending, Raised::Nothing},
        {"3 ＋ 4 ＝ ＝", "", 7, 4, 7, NothingPending, Raised::Nothing},
        {"1 ÷ 3 ＝", "0.333333333333333", 1.0 / 3, 3, 1.0 / 3, NothingPending, Raised::Nothing},
        // × reads the fifteen-digit text back, not the exact quotient.
        {"1 ÷ 3 ＝ × 3 ＝", "0.999999999999999", 0x1.ffffffffffff6p-1, 3, 0x1.ffffffffffff6p-1, NothingPending,
         Raised::Nothing},
        {"1 ＋ 1.1102230246251568e-16 ＝", "1", 1, 0x1.0000000000001p-53, 1, NothingPending, Raised::Nothing},
        {"1e-400 ＋ 1 ＝", "1", 1, 1, 1, NothingPending, Raised::Nothing},
        {"1e-200 × 1e-200 ＝", "0", 0, 1e-200, 0, NothingPending, Raised::Nothing},
        {"-1e-200 × 1e-200 ＝", "0", NegativeZero(), 1e-200, NegativeZero(), NothingPending, Raised::Nothing},
    });
}

// After 7 ＋ C the fields are zero but the addition still waits, so 5 ＝ computes 0 + 5.
TEST_F(EngineTest, ClearKeepsThePendingOperation)
{
    Check({
        // keys, display, Accumulator, Operand, LastResult, PendingOp, error of the last key
        {"7 ＋ C", "", 0, 0, 0, AddPending, Raised::Nothing},
        {"7 ＋ C 5 ＝", "5", 5, 5, 5, NothingPending, Raised::Nothing},
        {"C ＝", "", 0, 0, 0, NothingPending, Raised::ConvertError},
    });
}

// The dividend stays in Accumulator, and the key pressed still sets the next pending operation.
// The text shown is no number, so a following ＋ fails to read it until C clears it.
TEST_F(EngineTest, DividingByZeroShowsTheKeysText)
{
    Check({
        // keys, display, Accumulator, Operand, LastResult, PendingOp, error of the last key
        {"8 ÷ 0 ＝", DivisionByZeroText, 8, 0, 0, NothingPending, Raised::Nothing},
        {"8 ÷ -0 ＝", DivisionByZeroText, 8, NegativeZero(), 0, NothingPending, Raised::Nothing},
        {"8 ÷ 0 ＋", DivisionByZeroTextPlus, 8, 0, 0, AddPending, Raised::Nothing},
        {"8 ÷ 0 －", DivisionByZeroText, 8, 0, 0, SubtractPending, Raised::Nothing},
        {"8 ÷ 0 ×", DivisionByZeroText, 8, 0, 0, MultiplyPending, Raised::Nothing},
        {"8 ÷ 0 ÷", DivisionByZeroText, 8, 0, 0, DividePending, Raised::Nothing},
        {"8 ÷ 0 ＝ ＋", DivisionByZeroText, 8, 0, 0, NothingPending, Raised::ConvertError},
        {"8 ÷ 0 ＝ C", "", 0, 0, 0, NothingPending, Raised::Nothing},
    });
}

// In "5 ＋ －" the display is empty when － reads it, so the addition survives and 3 ＝ still gives 8.
TEST_F(EngineTest, AFailedReadChangesNothing)
{
    Check({
        // keys, display, Accumulator, Operand, LastResult, PendingOp, error of the last key
        {"＋", "", 0, 0, 0, NothingPending, Raised::ConvertError},
        {"5 ＋ －", "", 5, 0, 0, AddPending, Raised::ConvertError},
        {"5 ＋ － 3 ＝", "8", 8, 3, 8, NothingPending, Raised::Nothing},
        {"12 ＋ 3x ＝", "3x", 12, 0, 0, AddPending, Raised::ConvertError},
        {"1e400 ＋", "1e400", 0, 0, 0, NothingPending, Raised::Overflow},
        {"2 ＋ 1e400 ×", "1e400", 2, 0, 0, AddPending, Raised::Overflow},
    });
}

// Accumulator and PendingOp survive, so a smaller operand can finish the work: 1e308 × 0.5 gives
// 5E307. Fifteen digits round the largest double up to 1.79769313486232E308, which is past the
// range, so the next key overflows on reading the engine's own text.
TEST_F(EngineTest, AnOverflowingResultKeepsTheOperationPending)
{
    Check({
        // keys, display, Accumulator, Operand, LastResult, PendingOp, error of the last key
        {"1e308 × 10 ＝", "", 1e308, 10, 0, MultiplyPending, Raised::Overflow},
        {"1e308 × 10 ＝ 0.5 ＝", "5E307", 5e307, 0.5, 5e307, NothingPending, Raised::Nothing},
        {"1e308 × 10 ＝ 0.5 ＝ 2 ＋ 3 ＝", "5", 5, 3, 5, NothingPending, Raised::Nothing},
        {"1.7976931348623158e308 ＋ 1.7976931348623158e308 ＝", "", Max, Max, 0, AddPending, Raised::Overflow},
        {"1.7976931348623158e308 ＋ 1 ＝", "1.79769313486232E308", Max, 1, Max, NothingPending, Raised::Nothing},
        {"1.7976931348623158e308 ＋ 1 ＝ ＋", "1.79769313486232E308", Max, 1, Max, NothingPending, Raised::Overflow},
        {"1.7976931348623158e308 × 2 ＋", "", Max, 2, 0, MultiplyPending, Raised::Overflow},
    });
}

// Operands and results below the normal range: a subnormal divisor is no zero, and the
// arithmetic is exact down to 2^-1074.
const std::vector<Row> SubnormalRows = {
    // keys, display, Accumulator, Operand, LastResult, PendingOp, error of the last key
    {"8 ÷ 5e-324 ＝", "", 8, 5e-324, 0, DividePending, Raised::Overflow},
    {"1 ÷ 1e-310 ＝", "", 1, 0x0.012688b70e62bp-1022, 0, DividePending, Raised::Overflow},
    {"1e-310 ÷ 1e-310 ＝", "1", 1, 0x0.012688b70e62bp-1022, 1, NothingPending, Raised::Nothing},
    {"1e-300 ÷ 1e10 ＝", "9.99999999999997E-311", 0x0.012688b70e62bp-1022, 1e10, 0x0.012688b70e62bp-1022,
     NothingPending, Raised::Nothing},
    {"5e-324 ＋ 5e-324 ＝", "9.88131291682493E-324", 0x0.0000000000002p-1022, 5e-324, 0x0.0000000000002p-1022,
     NothingPending, Raised::Nothing},
    {"2.2250738585072014e-308 － 2.225073858507201e-308 ＝", "4.94065645841247E-324", 5e-324, 0x0.fffffffffffffp-1022,
     5e-324, NothingPending, Raised::Nothing},
    {"1e-320 × 1e10 ＝", "9.99988867182683E-311", 0x0.012687e02ap-1022, 1e10, 0x0.012687e02ap-1022, NothingPending,
     Raised::Nothing},
    {"1e-315 × 1e300 ＝", "9.99999998481684E-16", 0x1.203af9e71dcbcp-50, 0x1.7e43c8800759cp+996, 0x1.203af9e71dcbcp-50,
     NothingPending, Raised::Nothing},
    {"-5e-324 × 0.5 ＝", "0", NegativeZero(), 0.5, NegativeZero(), NothingPending, Raised::Nothing},
    {"4.94065645841247E-324 ÷ 2 ＝", "0", 0, 2, 0, NothingPending, Raised::Nothing},
};

// 5e-324 reads as 2^-1074, the smallest subnormal. Half of it lies midway between zero and itself
// and rounds to the even zero, keeping its sign.
TEST_F(EngineTest, ComputesBelowTheNormalRange) { Check(SubnormalRows); }

// The unit's flush-to-zero and denormals-are-zero modes, switched on for the object's lifetime,
// as a -ffast-math link switches them on at start-up.
class TFlushToZero {
public:
#if defined(__x86_64__) || defined(__SSE2__)
    static constexpr bool Available = true;
    TFlushToZero() : Saved(_mm_getcsr()) { _mm_setcsr(Saved | 0x8040); }  // FTZ | DAZ
    // Puts back the whole register as it was found, not just the two bits.
    ~TFlushToZero() { _mm_setcsr(Saved); }

private:
    unsigned Saved;
#elif defined(__aarch64__)
    static constexpr bool Available = true;
    TFlushToZero()
    {
        asm volatile("mrs %0, fpcr" : "=r"(Saved));
        // Changes bit 24 alone; the memory clobber keeps the compiler from moving loads and stores
        // across the switch.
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
    // Without a known mode the class is still complete, so the test below compiles and skips at
    // run time.
    static constexpr bool Available = false;
#endif
};

TEST_F(EngineTest, ComputesBelowTheNormalRangeUnderFlushToZero)
{
    if (!TFlushToZero::Available)
        GTEST_SKIP() << "no flush-to-zero mode is known for this processor";
    // Lives to the end of the test, so all of Check runs flushed, and an early return from the
    // assertion restores the mode too.
    [[maybe_unused]] const TFlushToZero flushing;
    // Volatile forces the addition to happen at run time; folded by the compiler, it would give
    // 2^-1073 whatever the mode.
    volatile double tiny = 5e-324;
    // Compares bits, because with subnormal inputs taken as zero a comparison of doubles would
    // call a subnormal equal to 0.
    ASSERT_EQ(0u, std::bit_cast<std::uint64_t>(tiny + tiny)) << "the unit does not flush subnormals";
    // The expected values are the same as without flushing, and State compares fields by bit
    // pattern, so a flushed result cannot pass for a subnormal one.
    Check(SubnormalRows);
}

// PendingOp is a public field: a code that names no operation is refused, not taken for divide.
TEST_F(EngineTest, RefusesAPendingOpThatNamesNoOperation)
{
    for (const double code : {0.0, 1.5, 6.0}) {
        SCOPED_TRACE(code);
        TStringDisplay display;
        TEngine engine(display);
        // 8 and the typed 2 would make a plain 4 if the code were taken for divide.
        engine.Accumulator = 8;
        engine.PendingOp = code;
        display.Value = "2";
        EXPECT_THROW_MSG(engine.Button5Click(), EInvalidOp, InvalidOpMessage);
        // The refusal comes after the read: Operand already holds 2 and the display is empty,
        // while Accumulator, LastResult and the code stay.
        EXPECT_EQ((State{"", 8, 2, 0, code}), StateOf(engine, display.Value));
    }
}

}  // namespace
