// The two text conversions beside the C library's, on one corpus of typical display texts.
#include "calculator/FloatEnv.h"
#include "calculator/NumberToText.h"
#include "calculator/TextToNumber.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Texts of 1 to 17 significant digits, with and without fraction and exponent, and the texts
// the calculator itself writes.
const std::vector<std::string>& Corpus()
{
    static const std::vector<std::string> corpus = [] {
        std::vector<std::string> texts = {"0", "7", "12", "-5", "100", "3.14", "0.5", "-2.5", "1e3", "2.5e-3",
                                          "123.456", "1000000", "0.001", "42", "99.99", "1E100", "-1E-10"};
        std::mt19937_64 random(0x5EED0100);
        for (int i = 0; i < 200; ++i) {
            const int digits = 1 + static_cast<int>(random() % 17);
            std::string text;
            for (int d = 0; d < digits; ++d)
                text += static_cast<char>('0' + (d == 0 ? 1 + random() % 9 : random() % 10));
            if (random() % 2 != 0 && digits > 1) {
                const auto point = static_cast<std::ptrdiff_t>(1 + random() % static_cast<unsigned>(digits - 1));
                text = text.substr(0, static_cast<std::size_t>(point)) + '.' + text.substr(static_cast<std::size_t>(point));
            }
            if (random() % 4 == 0)
                text.append("e").append(std::to_string(static_cast<int>(random() % 40) - 20));
            texts.push_back(text);
        }
        for (int i = 0; i < 200; ++i) {
            const double value = static_cast<double>(random() % 1000000) / static_cast<double>(1 + random() % 1000);
            texts.push_back(NumberToDisplayText(value));
        }
        return texts;
    }();
    return corpus;
}

const std::vector<double>& Values()
{
    static const std::vector<double> values = [] {
        std::vector<double> numbers;
        for (const std::string& text : Corpus())
            numbers.push_back(std::strtod(text.c_str(), nullptr));
        return numbers;
    }();
    return values;
}

void DisplayTextToNumberBenchmark(benchmark::State& state)
{
    ResetFloatingPoint();
    const auto& corpus = Corpus();
    for (auto _ : state)
        for (const std::string& text : corpus)
            benchmark::DoNotOptimize(DisplayTextToNumber(text));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(corpus.size()));
}

void StrtodBenchmark(benchmark::State& state)
{
    const auto& corpus = Corpus();
    for (auto _ : state)
        for (const std::string& text : corpus)
            benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(corpus.size()));
}

void NumberToDisplayTextBenchmark(benchmark::State& state)
{
    ResetFloatingPoint();
    const auto& values = Values();
    for (auto _ : state)
        for (const double value : values)
            benchmark::DoNotOptimize(NumberToDisplayText(value));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

void SnprintfBenchmark(benchmark::State& state)
{
    const auto& values = Values();
    char buffer[64];
    for (auto _ : state)
        for (const double value : values) {
            std::snprintf(buffer, sizeof buffer, "%.15G", value);
            benchmark::DoNotOptimize(std::string(buffer));
        }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

}  // namespace

BENCHMARK(DisplayTextToNumberBenchmark);
BENCHMARK(StrtodBenchmark);
BENCHMARK(NumberToDisplayTextBenchmark);
BENCHMARK(SnprintfBenchmark);

BENCHMARK_MAIN();
