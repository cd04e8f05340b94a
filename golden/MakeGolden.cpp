// Writes the golden corpus into the folder given as the argument, every outcome computed by the
// x87 reference; checks on the way that the calculator agrees with it, and fails if it does not.
// Run through scripts/golden, which packs the files into golden/corpus.tar.xz.

#include "calculator/DecimalSeparator.h"
#include "calculator/Engine.h"
#include "calculator/FloatEnv.h"
#include "calculator/NumberToText.h"
#include "calculator/TextToNumber.h"
#include "calculator/Texts.h"
#include "golden/GoldenFormat.h"
#include "testing/Draw.h"
#include "testing/EngineSupport.h"
#include "testing/X87Reference.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

namespace {

constexpr int TextCount = 120'000;
constexpr int DoubleCount = 120'000;
constexpr int SequenceCount = 12'000;

int Disagreements = 0;

void Disagree(const std::string& what)
{
    if (++Disagreements <= 20)
        std::fprintf(stderr, "the calculator disagrees with the x87 reference: %s\n", what.c_str());
}

std::ofstream Create(const std::string& folder, const char* name)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    if (!out) {
        std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), name);
        std::exit(2);
    }
    return out;
}

std::uint64_t BitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }
double FromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// The corpus's draws: TDraw's, and the shapes of its texts.
class TGoldenDraw : public TDraw {
public:
    using TDraw::TDraw;

    char Separator() { return Below(10) < 7 ? '.' : ','; }

    // `value` moved by up to `reach` units in the last place, either way.
    double Beside(double value, int reach)
    {
        const std::int64_t step = Between(-reach, reach);
        const std::uint64_t bits = BitsOf(value);
        const std::uint64_t moved = bits + static_cast<std::uint64_t>(step);
        return std::isfinite(FromBits(moved)) && (moved >> 63) == (bits >> 63) ? FromBits(moved) : value;
    }

    std::string Digits(int count)
    {
        std::string digits;
        for (int i = 0; i < count; ++i)
            digits += static_cast<char>('0' + Below(10));
        return digits;
    }
};

// printf's text of a long double with `digits` significant digits, in e or g style, with the
// given separator.
std::string Printed(long double value, int digits, char separator, bool scientific = false)
{
    char text[128];
    std::snprintf(text, sizeof text, scientific ? "%.*Le" : "%.*Lg", digits - (scientific ? 1 : 0), value);
    std::string result = text;
    for (char& c : result)
        if (c == '.')
            c = separator;
    return result;
}

std::string Run(int count, char c) { return std::string(static_cast<std::size_t>(count), c); }

double Nearest(const std::string& decimal) { return std::strtod(decimal.c_str(), nullptr); }

// A text for texts.tsv: a number at one of the hard places, or a text that is not a number.
std::string NumberText(TGoldenDraw& draw, char separator)
{
    const char other = separator == '.' ? ',' : '.';
    const int digits = draw.Between(1, 25);
    switch (draw.Below(16)) {
    case 0:  // any double, round trip or fewer digits
        return Printed(draw.AnyFinite(), draw.OneIn(2) ? 17 : draw.Between(1, 17), separator, draw.OneIn(2));
    case 1: {  // halfway between two doubles, and a hair either side
        const double low = std::fabs(draw.AnyFinite());
        const long double half = (static_cast<long double>(low) + std::nextafter(low, HUGE_VAL)) / 2;
        return Printed(half, draw.Between(17, 30), separator, draw.OneIn(2));
    }
    case 2: {  // a double tie two roundings deep: 1 + 2^-53 and the like, scaled
        const long double tie = std::ldexp(
            1.0L + std::ldexp(1.0L, -53) * (draw.OneIn(2) ? 1 : 1 + std::ldexp(1.0L, -52)), draw.Between(-1074, 1023));
        return Printed(tie, draw.Between(16, 24), separator, true);
    }
    case 3:  // mantissas around 2^64 = 18446744073709551616, where the digits stop fitting a word
        return "1844674407370955161" + draw.Digits(1) +
               (draw.OneIn(2) ? std::string(1, separator) + draw.Digits(draw.Below(4)) : "") +
               (draw.OneIn(2) ? "e" + std::to_string(draw.Between(-330, 330)) : "");
    case 4:  // subnormal doubles and the half of the smallest
        return Printed(draw.OneIn(3) ? std::ldexp(1.0L, -1075) * (1 + draw.Between(-1, 1) * 1e-10L)
                                     : static_cast<long double>(FromBits(draw.Bits() & 0x800FFFFFFFFFFFFF)),
                       draw.Between(1, 25), separator, true);
    case 5: {  // the overflow bound 2^1024 - 2^970, and the largest double
        const long double bound = std::ldexp(1.0L, 1024) - std::ldexp(1.0L, 970);
        const long double near = draw.OneIn(2) ? bound : 0x1.fffffffffffffp1023L;
        const long double nudge = near * std::ldexp(1.0L, -draw.Between(50, 66)) * draw.Between(-2, 2);
        return (draw.OneIn(4) ? "-" : "") + Printed(near + nudge, draw.Between(15, 25), separator, true);
    }
    case 6:  // the top of the extended range
        return Printed(1.18973149535723176502e4932L * (1 - draw.Between(-3, 3) * 1e-19L), draw.Between(17, 22),
                       separator, true);
    case 7: {  // exponents at the edges of the scan and the tables
        // clang-format off
        static const int exponents[] = {308, 309, -307, -308, -323, -324, -325, 499, 500, 501, -499, -500,
                                        -501, 4931, 4932, 4933, -4950, -4951, -4952, 5119, -5119, -5120, -5121};
        // clang-format on
        return draw.Digits(1) + (draw.OneIn(2) ? separator + draw.Digits(draw.Below(20)) : "") + "e" +
               std::to_string(exponents[draw.Below(std::size(exponents))]);
    }
    case 8:  // exponents written long, or past the 500 at which reading stops
        return draw.Digits(draw.Between(1, 3)) + "e" + (draw.OneIn(2) ? "-" : "") + Run(draw.Below(12), '0') +
               std::to_string(draw.Between(400, 100000));
    case 9:  // long mantissas, fraction digits pushing the scale far down
        return (draw.OneIn(2) ? "0" + std::string(1, separator) +
                                    Run(draw.OneIn(8) ? draw.Between(300, 5200) : draw.Below(30), '0')
                              : "") +
               draw.Digits(draw.Between(1, 40)) + (draw.OneIn(2) ? "e" + std::to_string(draw.Between(-400, 5200)) : "");
    case 10:  // integers, exact or not
        return (draw.OneIn(3) ? "-" : "") + draw.Digits(digits);
    case 11: {  // decimals with the separator anywhere
        std::string text = draw.Digits(digits);
        text.insert(static_cast<std::size_t>(draw.Below(digits + 1)), 1, separator);
        return text;
    }
    case 12: {  // a display text of the calculator
        const double value = draw.AnyFinite();
        return x87::DisplayText(BitsOf(draw.OneIn(2) ? value : std::ldexp(value, -draw.Below(60))), separator)
            .value_or("0");
    }
    case 13:  // the other separator, which is no number
        return draw.Digits(draw.Between(1, 5)) + other + draw.Digits(draw.Between(1, 5));
    case 14: {  // blanks and signs around a number
        static const char* const signs[] = {"", "+", "-", "+-", "--"};
        return Run(draw.Below(3), ' ') + signs[draw.Below(5)] + draw.Digits(draw.Between(1, 4)) +
               Run(draw.Below(3), ' ');
    }
    default: {  // a short string over the bytes of numbers and their neighbours
        static const char alphabet[] = " +-.,eE0123456789x\t\0";
        std::string text;
        for (int i = draw.Below(9); i > 0; --i)
            text += alphabet[draw.Below(sizeof alphabet - 1)];
        return text;
    }
    }
}

// The x87 reference's conversions and arithmetic under one separator, as ModelPress takes them.
struct TReferenceNumbers {
    char Separator;

    Reading Read(const AnsiString& text) const { return x87::Read(text, Separator); }
    std::optional<double> Result(double op, double left, double right) const
    {
        return x87::StoredResult(op, left, right);
    }
    AnsiString Shown(double result) const { return *x87::DisplayText(BitsOf(result), Separator); }
};

// A text's outcome: the double's bits in hex, or the error's name.
std::string TextOutcome(const Reading& reading)
{
    return reading.Error == Raised::Nothing ? golden::Hex(BitsOf(reading.Result)) : golden::Name(reading.Error);
}

void WriteTexts(const std::string& folder)
{
    std::ofstream out = Create(folder, "texts.tsv");
    TGoldenDraw draw(0x601DE7E1);
    for (int i = 0; i < TextCount; ++i) {
        const char separator = draw.Separator();
        const std::string text = NumberText(draw, separator);
        const std::string outcome = TextOutcome(TReferenceNumbers{separator}.Read(text));

        SetDecimalSeparator(separator);
        const std::string actual = TextOutcome(ReadNumber(text));
        if (actual != outcome)
            Disagree("text " + golden::Escape(text) + ": " + outcome + ", calculator " + actual);
        out << separator << '\t' << golden::Escape(text) << '\t' << outcome << '\n';
    }
}

// A double for doubles.tsv: any class of bit pattern, or a value where the fifteen digits turn.
double HardDouble(TGoldenDraw& draw)
{
    switch (draw.Below(9)) {
    case 0:  // any bit pattern: not-a-numbers of both kinds and infinities included
        return FromBits(draw.OneIn(4) ? draw.Bits() | 0x7FF0000000000000 : draw.Bits());
    case 1:  // subnormal
        return FromBits(draw.OneIn(2) ? draw.Bits() & 0x800FFFFFFFFFFFFF
                                      : static_cast<std::uint64_t>(draw.Between(1, 1000)));
    case 2:  // beside a power of ten
        return draw.Beside(Nearest("1e" + std::to_string(draw.Between(-323, 308))), 3);
    case 3:  // a tie, or nearly, at the sixteenth digit
        return draw.Beside(Nearest(std::to_string(draw.Between(1, 9)) + draw.Digits(14) +
                                   (draw.OneIn(2) ? "5" : "49999") + "e" + std::to_string(draw.Between(-340, 290))),
                           2);
    case 4: {  // where fixed notation begins and ends
        static const char* const edges[] = {"999999999999999.5",
                                            "1e15",
                                            "99999999999999.95",
                                            "9.999999999999995e-5",
                                            "1e-4",
                                            "0.00009999999999999995",
                                            "0.5",
                                            "1"};
        return draw.Beside(Nearest(edges[draw.Below(std::size(edges))]), 4);
    }
    case 5:  // the top of the range
        return draw.Beside(draw.OneIn(2) ? 0x1.fffffffffffffp1023 : 1e308, 5);
    case 6:  // integers up to 2^53 and a little beyond
        return static_cast<double>(draw.Bits() >> draw.Between(10, 63));
    case 7:  // few significant bits
        return FromBits(draw.Bits() & 0xFFF0000000000FFF);
    default:
        return draw.AnyFinite();
    }
}

void WriteDoubles(const std::string& folder)
{
    std::ofstream out = Create(folder, "doubles.tsv");
    TGoldenDraw draw(0x601DE7E2);
    for (int i = 0; i < DoubleCount; ++i) {
        const char separator = draw.Separator();
        double value = HardDouble(draw);
        const std::uint64_t bits = draw.OneIn(2) ? BitsOf(value) : BitsOf(value) ^ (std::uint64_t{1} << 63);
        const std::optional<std::string> text = x87::DisplayText(bits, separator);
        const std::string expected = text ? golden::Escape(*text) : golden::Name(Raised::InvalidOp);

        SetDecimalSeparator(separator);
        std::memcpy(&value, &bits, sizeof value);
        std::string actual;
        if (const Raised raised = Outcome([&] { actual = golden::Escape(NumberToDisplayText(value)); });
            raised != Raised::Nothing)
            actual = golden::Name(raised);
        if (actual != expected)
            Disagree("double " + golden::Hex(bits) + ": " + expected + ", calculator " + actual);
        out << separator << '\t' << golden::Hex(bits) << '\t' << expected << '\n';
    }
}

// Numbers whose sums, products and quotients reach the hard places.
std::string OperandText(TGoldenDraw& draw, char separator)
{
    switch (draw.Below(8)) {
    case 0:
        return std::to_string(draw.Between(-20, 20));
    case 1:  // large: sums and products pass the top of the range
        return Printed(std::ldexp(1.0L + draw.Below(1000) / 1000.0L, draw.Between(500, 1023)), draw.Between(1, 17),
                       separator, true);
    case 2:  // small: products and quotients fall below the normal range
        return Printed(std::ldexp(1.0L + draw.Below(1000) / 1000.0L, draw.Between(-1074, -500)), draw.Between(1, 17),
                       separator, true);
    case 3: {  // zeros, and the pair whose sum is a double tie two roundings deep
        static const char* const fixed[] = {"0",      "-0",      "0.0",   "1",      "1.1102230246251568e-16",
                                            "5e-324", "-5e-324", "1e400", "1e-400", "1.7976931348623158e308",
                                            "3",      "0e99",    "-0.000"};
        std::string text = fixed[draw.Below(std::size(fixed))];
        for (char& c : text)
            if (c == '.')
                c = separator;
        return text;
    }
    case 4:
        return NumberText(draw, separator);
    default:
        return Printed(draw.AnyFinite(), draw.OneIn(2) ? 17 : draw.Between(1, 16), separator, draw.OneIn(2));
    }
}

// Key sequences, each key's state and outcome given by the calculator's rules over the
// reference's numbers.
void WriteKeys(const std::string& folder)
{
    std::ofstream out = Create(folder, "keys.tsv");
    TGoldenDraw draw(0x601DE7E3);
    for (int i = 0; i < SequenceCount; ++i) {
        const char separator = draw.Below(5) == 0 ? ',' : '.';
        out << "S\t" << separator << '\n';
        SetDecimalSeparator(separator);
        TStringDisplay display;
        TEngine engine(display);
        State state;
        for (int step = 0, length = draw.Between(1, 16); step < length; ++step) {
            // Mostly a text and a key; now and then a key reads what the last one left.
            if (!draw.OneIn(5)) {
                state.Display = display.Value = OperandText(draw, separator);
                out << "T\t" << golden::Escape(state.Display) << '\n';
            }
            const auto key = static_cast<Key>(draw.Below(6));
            const std::string outcome = golden::Name(ModelPress(state, key, TReferenceNumbers{separator}));
            const std::string actual = golden::Name(Press(engine, key));
            const State calculator = StateOf(engine, display.Value);
            if (actual != outcome || calculator != state)
                Disagree("sequence " + std::to_string(i) + " step " + std::to_string(step) + ": " +
                         golden::Record(state) + " " + outcome + ", calculator " + golden::Record(calculator) + " " +
                         actual);
            out << "K\t" << golden::KeyLetter(key) << '\t' << golden::Record(state) << '\t' << outcome << '\n';
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    ResetFloatingPoint();
    WriteTexts(argv[1]);
    WriteDoubles(argv[1]);
    WriteKeys(argv[1]);
    SetDecimalSeparator('.');
    std::printf("wrote %d texts, %d doubles and %d key sequences; the calculator disagreed %d times\n", TextCount,
                DoubleCount, SequenceCount, Disagreements);
    return Disagreements == 0 ? 0 : 1;
}
