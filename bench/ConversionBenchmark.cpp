// The two text conversions beside the C++ library's (std::from_chars, std::to_chars) and the C
// library's (strtod, snprintf), in one process, on two corpora: typical display texts, and
// longer texts. Ends with each pair's ratio of median times: below 1 means ours is faster.
// WriteDisplayText, the formatter without the string it returns, shows what that string costs.
#include "calculator/FloatEnv.h"
#include "calculator/NumberToText.h"
#include "calculator/TextToNumber.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Texts to read, and doubles to write.
struct Corpus {
    std::vector<std::string> Texts;
    std::vector<double> Values;
};

// The first digit is drawn from 1 to 9 and the others from 0 to 9, so the text has no leading zero
// and all its digits are significant.
std::string RandomDigits(std::mt19937_64& random, int count)
{
    std::string text;
    for (int d = 0; d < count; ++d)
        text += static_cast<char>('0' + (d == 0 ? 1 + random() % 9 : random() % 10));
    return text;
}

// Texts of 1 to 17 significant digits, with and without fraction and exponent, and the texts
// the calculator itself writes for quotients of small integers; the doubles they denote.
Corpus MakeTypicalCorpus()
{
    Corpus corpus;
    corpus.Texts = {"0",      "7",       "12",      "-5",    "100", "3.14",  "0.5",   "-2.5",  "1e3",
                    "2.5e-3", "123.456", "1000000", "0.001", "42",  "99.99", "1E100", "-1E-10"};
    std::mt19937_64 random(0x5EED0100);
    for (int i = 0; i < 200; ++i) {
        const int digits = 1 + static_cast<int>(random() % 17);
        std::string text = RandomDigits(random, digits);
        // The position runs from 1 to digits - 1, so the point has a digit on both sides: "12345"
        // becomes anything from "1.2345" to "1234.5". A single digit takes no point, and the test
        // for it also keeps the modulus from being zero.
        if (random() % 2 != 0 && digits > 1)
            text.insert(1 + random() % static_cast<unsigned>(digits - 1), 1, '.');
        if (random() % 4 == 0)
            text.append("e").append(std::to_string(static_cast<int>(random() % 40) - 20));
        corpus.Texts.push_back(text);
    }
    for (int i = 0; i < 200; ++i) {
        const double value = static_cast<double>(random() % 1000000) / static_cast<double>(1 + random() % 1000);
        corpus.Texts.push_back(NumberToDisplayText(value));
    }
    // Each text yields one double at the same index. For the quotients this is the number the
    // display text denotes, not the unrounded value computed above.
    for (const std::string& text : corpus.Texts)
        corpus.Values.push_back(std::strtod(text.c_str(), nullptr));
    return corpus;
}

// Results of divisions, products and sums of typed numbers, as doubles and as the calculator
// shows them (fifteen digits, often in scientific notation), and typed numbers of 6 to 15
// digits with an exponent.
Corpus MakeLongCorpus()
{
    Corpus corpus;
    std::mt19937_64 random(0x5EED0200);
    // Each call draws from the shared generator: a whole number of 1 to 8 digits divided by 1 to
    // 100. As the first digit is not 0, the result is never zero and can serve as the divisor b
    // below.
    const auto typed = [&] {
        const std::string digits = RandomDigits(random, 1 + static_cast<int>(random() % 8));
        return std::strtod(digits.c_str(), nullptr) / static_cast<double>(1 + random() % 100);
    };
    for (int i = 0; i < 300; ++i) {
        const double a = typed();
        const double b = typed();
        const double results[] = {a / b, a * b * 1e-3, a + b / 7};
        const double value = results[i % 3];
        // Kept as computed, not read back from its text, so the formatters get doubles that may
        // need more digits than the text shows.
        corpus.Values.push_back(value);
        corpus.Texts.push_back(NumberToDisplayText(value));
    }
    for (int i = 0; i < 100; ++i) {
        const int digits = 6 + static_cast<int>(random() % 10);
        std::string text = RandomDigits(random, digits);
        // The point goes after the first digit, and the exponent lies between -30 and 30: "123456"
        // may become "1.23456E-7".
        text.insert(1, 1, '.');
        text.append(random() % 2 != 0 ? "E" : "e").append(std::to_string(static_cast<int>(random() % 61) - 30));
        corpus.Texts.push_back(text);
        corpus.Values.push_back(std::strtod(text.c_str(), nullptr));
    }
    return corpus;
}

// The benchmarks receive this function rather than the corpus, so the corpus is built by the first
// call, ahead of that benchmark's timing loop, and then shared by the later ones.
const Corpus& Typical()
{
    static const Corpus corpus = MakeTypicalCorpus();
    return corpus;
}

const Corpus& Long()
{
    static const Corpus corpus = MakeLongCorpus();
    return corpus;
}

// One iteration converts the whole corpus, so the count is multiplied by its size and the report
// gives conversions per second. Call it after the timing loop, when iterations() has its final
// value.
void ItemsPerIteration(benchmark::State& state, std::size_t items)
{
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(items));
}

void DisplayTextToNumberBenchmark(benchmark::State& state, const Corpus& (*corpus)())
{
    ResetFloatingPoint();
    const auto& texts = corpus().Texts;
    for (auto _ : state)
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(DisplayTextToNumber(text));
    ItemsPerIteration(state, texts.size());
}

void FromCharsBenchmark(benchmark::State& state, const Corpus& (*corpus)())
{
    const auto& texts = corpus().Texts;
    // An untimed pass first checks that from_chars consumes each text to its end. If it stopped
    // early it would do less work than the other readers and the ratio would mislead;
    // SkipWithError then keeps the timing loop from running.
    for (const std::string& text : texts) {
        double value = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), value).ptr != text.data() + text.size())
            state.SkipWithError(("std::from_chars does not read all of " + text).c_str());
    }
    for (auto _ : state)
        for (const std::string& text : texts) {
            double value = 0;
            std::from_chars(text.data(), text.data() + text.size(), value);
            benchmark::DoNotOptimize(value);
        }
    ItemsPerIteration(state, texts.size());
}

void StrtodBenchmark(benchmark::State& state, const Corpus& (*corpus)())
{
    const auto& texts = corpus().Texts;
    for (auto _ : state)
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
    ItemsPerIteration(state, texts.size());
}

void NumberToDisplayTextBenchmark(benchmark::State& state, const Corpus& (*corpus)())
{
    ResetFloatingPoint();
    const auto& values = corpus().Values;
    for (auto _ : state)
        for (const double value : values)
            benchmark::DoNotOptimize(NumberToDisplayText(value));
    ItemsPerIteration(state, values.size());
}

// NumberToDisplayText's steps without the returned string: where its time goes.
void WriteDisplayTextBenchmark(benchmark::State& state, const Corpus& (*corpus)())
{
    ResetFloatingPoint();
    const auto& values = corpus().Values;
    char buffer[DisplayTextBufferSize];
    for (auto _ : state)
        for (const double value : values) {
            benchmark::DoNotOptimize(WriteDisplayText(value, buffer));
            benchmark::ClobberMemory();
        }
    ItemsPerIteration(state, values.size());
}

void ToCharsBenchmark(benchmark::State& state, const Corpus& (*corpus)())
{
    const auto& values = corpus().Values;
    char buffer[64];
    for (auto _ : state)
        for (const double value : values) {
            // General format with precision 15 asks for the same significant digits as snprintf's
            // %.15G. The longest such text, as in -1.23456789012345e-308, has 22 characters, well
            // inside the buffer.
            benchmark::DoNotOptimize(
                std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr);
            benchmark::ClobberMemory();
        }
    ItemsPerIteration(state, values.size());
}

void SnprintfBenchmark(benchmark::State& state, const Corpus& (*corpus)())
{
    const auto& values = corpus().Values;
    char buffer[64];
    for (auto _ : state)
        for (const double value : values) {
            std::snprintf(buffer, sizeof buffer, "%.15G", value);
            // The string is built so that snprintf does the same job as NumberToDisplayText, which
            // returns one; ToCharsBenchmark builds none.
            benchmark::DoNotOptimize(std::string(buffer));
        }
    ItemsPerIteration(state, values.size());
}

// The console's report, keeping each benchmark's median (or its one time without repetitions).
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the library reports the single runs and then the aggregates, so the
            // median is written last and replaces the single times under the same key. The other
            // aggregates are passed over; without repetitions the one plain run stays.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            // The key is the registered name without any repetition suffix, such as
            // DisplayTextToNumberBenchmark/typical. The time is for one pass over the corpus, and
            // both sides of a pair convert equally many items, so the two times divide directly.
            Times[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
    }

    void PrintRatios() const
    {
        std::printf("\nratio of median CPU times, ours / library's (below 1: ours is faster)\n");
        for (const char* corpus : {"typical", "long"})
            for (const auto& [ours, theirs] : Pairs) {
                const auto a = Times.find(std::string(ours) + "/" + corpus);
                const auto b = Times.find(std::string(theirs) + "/" + corpus);
                // A pair is left out when either side did not run, for instance under a
                // --benchmark_filter.
                if (a != Times.end() && b != Times.end())
                    std::printf("  %-8s %-29s / %-18s %5.2f\n", corpus, ours, theirs, a->second / b->second);
            }
    }

private:
    // These names must match the functions registered below, since a name that finds no time drops
    // its row without a message.
    static constexpr std::pair<const char*, const char*> Pairs[] = {
        // clang-format off
        {"DisplayTextToNumberBenchmark", "FromCharsBenchmark"},
        {"DisplayTextToNumberBenchmark", "StrtodBenchmark"},
        {"NumberToDisplayTextBenchmark", "ToCharsBenchmark"},
        {"NumberToDisplayTextBenchmark", "SnprintfBenchmark"},
        {"WriteDisplayTextBenchmark", "ToCharsBenchmark"},
        // clang-format on
    };
    std::map<std::string, double> Times;
};

}  // namespace

BENCHMARK_CAPTURE(DisplayTextToNumberBenchmark, typical, Typical);
BENCHMARK_CAPTURE(FromCharsBenchmark, typical, Typical);
BENCHMARK_CAPTURE(StrtodBenchmark, typical, Typical);
BENCHMARK_CAPTURE(NumberToDisplayTextBenchmark, typical, Typical);
BENCHMARK_CAPTURE(ToCharsBenchmark, typical, Typical);
BENCHMARK_CAPTURE(SnprintfBenchmark, typical, Typical);
BENCHMARK_CAPTURE(WriteDisplayTextBenchmark, typical, Typical);
BENCHMARK_CAPTURE(DisplayTextToNumberBenchmark, long, Long);
BENCHMARK_CAPTURE(FromCharsBenchmark, long, Long);
BENCHMARK_CAPTURE(StrtodBenchmark, long, Long);
BENCHMARK_CAPTURE(NumberToDisplayTextBenchmark, long, Long);
BENCHMARK_CAPTURE(ToCharsBenchmark, long, Long);
BENCHMARK_CAPTURE(SnprintfBenchmark, long, Long);
BENCHMARK_CAPTURE(WriteDisplayTextBenchmark, long, Long);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv, so an argument still left after the
    // program's name is refused.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
