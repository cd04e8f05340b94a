#include "calculator/Engine.h"

#include "calculator/DecimalSeparator.h"
#include "calculator/FloatEnv.h"
#include "calculator/NumberToText.h"
#include "calculator/TextToNumber.h"
#include "calculator/Texts.h"
#include "testing/Draw.h"
#include "testing/EngineSupport.h"
#include "testing/TestSupport.h"
#include "testing/X87Reference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// The result of Accumulator op Operand stored as a double, or nothing when it overflows: one
// rounding to 64 significand bits, then the narrowing. Where long double is that format the
// x87 unit computes it (the process's default word: all masked, 64-bit precision, to nearest).
std::optional<double> StoredResult(double op, double left, double right)
{
#if CALCULATOR_HAVE_X87
    return x87::StoredResult(op, left, right);
#else
    const Extended a = Widen(left);
    const Extended b = Widen(right);
    const Extended rounded = op == AddPending        ? Add(a, b)
                             : op == SubtractPending ? Subtract(a, b)
                             : op == MultiplyPending ? Multiply(a, b)
                             : op == DividePending   ? Divide(a, b)
                                                     : throw std::invalid_argument("no operation code");
    double stored = 0.0;
    if (Outcome([&] { stored = DoubleFromExtended(rounded); }) != Raised::Nothing)
        return std::nullopt;
    return stored;
#endif
}

// The calculator's own conversions, with the arithmetic of StoredResult.
struct TCalculatorNumbers {
    Reading Read(const AnsiString& text) const { return ReadNumber(text); }
    std::optional<double> Result(double op, double left, double right) const { return StoredResult(op, left, right); }
    AnsiString Shown(double result) const { return NumberToDisplayText(result); }
};

// Random texts and keys: numbers of every form, zeros of both signs, values whose sums and
// products pass the double range, texts the calculator writes, and texts that are no number.
class TKeySource : public TDraw {
public:
    using TDraw::TDraw;

    std::string Text(const State& state)
    {
        // clang-format off
        static const char* const fixed[] = {
            "",  " ",   "0",     "-0",      "+0",    ".",        "-.",        "0e99",       "-0.000",
            "7", "-12", " 3.5 ", "1e308",   "-1e308", "1e154",   "1.7976931348623157e308",
            "1.79769313486232E308", "1e400", "5e-324", "-5e-324", "1e-400", "-1e-400", "1e-200",
            "1e4933", "1 e3",    "12x",     "5%",    "\t1",      "１",        DivisionByZeroText,
        };
        // clang-format on
        switch (Below(6)) {
        case 0:
            return fixed[Below(std::size(fixed))];
        case 1:
            return std::to_string(static_cast<int>(Below(200)) - 100);
        case 2:
            return Printed17(AnyFinite());
        case 3:
            return Printed17(NearTheTop());
        case 4:
            return NumberToDisplayText(Below(2) != 0 ? AnyFinite() : state.LastResult);
        default:
            return Printed17(AnyFinite()) + (Below(2) != 0 ? "x" : " ");
        }
    }

private:
    // A double above 2^511, so that a product or a sum of two may overflow.
    double NearTheTop()
    {
        const std::uint64_t exponent = 1534 + Below(std::uint64_t{513});
        return std::bit_cast<double>((Bits() & 0x800FFFFFFFFFFFFF) | (exponent << 52));
    }
};

using EngineModelTest = TStandardEnvironment;

constexpr int Sequences = 100'000;

// After every key: PendingOp is one of the five codes, every field is finite, the display is
// empty, the result's text, a division-by-zero text or the text that failed, and the state and
// error are exactly those of the rules.
TEST_F(EngineModelTest, EveryKeyKeepsTheInvariantsAndFollowsTheRules)
{
    TKeySource source(20240607);
    long keys = 0;
    long outcomes[4] = {};
    long divisionsByZero = 0;
    int sequences = 0;
    for (; sequences < Sequences && !HasFailure(); ++sequences) {
        SetDecimalSeparator(source.Below(10) == 0 ? ',' : '.');
        TStringDisplay display;
        TEngine engine(display);
        State model;
        std::string trace;
        for (unsigned step = 0, length = 1 + source.Below(16u); step < length && !HasFailure(); ++step) {
            if (source.Below(5) < 3) {
                display.Value = model.Display = source.Text(model);
                trace += "[" + display.Value + "] ";
                continue;
            }
            const auto key = static_cast<Key>(source.Below(6));
            trace += std::string(KeyActions[static_cast<int>(key)].Caption) + " ";
            ++keys;
            const AnsiString before = display.Value;
            const Raised expected = ModelPress(model, key, TCalculatorNumbers{});
            AnsiString message;
            const Raised raised = Press(engine, key, &message);
            ++outcomes[static_cast<int>(raised)];
            divisionsByZero += display.Value.starts_with("ERROR") && !before.starts_with("ERROR") ? 1 : 0;
            SCOPED_TRACE(trace);
            EXPECT_EQ(expected, raised);
            if (raised == Raised::Overflow) {
                EXPECT_EQ(OverflowMessage, message);
            }
            EXPECT_EQ(StandardControlWord, ControlWord());
            EXPECT_TRUE(IsValidPendingOp(engine.PendingOp)) << engine.PendingOp;
            EXPECT_TRUE(IsFinite(engine.Accumulator) && IsFinite(engine.Operand) && IsFinite(engine.LastResult));
            const AnsiString& shown = display.Value;
            EXPECT_TRUE(shown.empty() || shown == DivisionByZeroText || shown == DivisionByZeroTextPlus ||
                        shown == NumberToDisplayText(engine.LastResult) ||
                        (raised != Raised::Nothing && shown == before))
                << shown;
            EXPECT_EQ(model, StateOf(engine, shown));
        }
    }
    std::printf("checked %d random sequences, %ld keys: %ld conversion errors, %ld overflows, "
                "%ld divisions by zero\n",
                sequences, keys, outcomes[1], outcomes[2], divisionsByZero);
}

}  // namespace
