// Replays the golden corpus, which the x87 reference wrote on x86-64, through the calculator:
// every text's value or error, every double's display text, every key's state and error.

#include "calculator/DecimalSeparator.h"
#include "calculator/Engine.h"
#include "calculator/FloatEnv.h"
#include "calculator/NumberToText.h"
#include "calculator/TextToNumber.h"
#include "calculator/Texts.h"
#include "golden/GoldenFormat.h"
#include "testing/EngineSupport.h"
#include "testing/ExpectedTexts.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Loads a corpus file whole, and each test then sets the separator a record names, runs the
// calculator and compares its outcome with the record as strings. Differ counts the mismatches and
// Report turns a count above zero into a failure. Records of texts and doubles stand alone, but
// those of keys must run in file order, because the engine and its display carry over from line to
// line. A file that cannot be opened yields no records, which the minimum counts in the tests
// catch.
std::vector<std::vector<std::string>> Records(const char* file)
{
    std::ifstream in(std::string(GOLDEN_CORPUS) + "/" + file, std::ios::binary);
    std::vector<std::vector<std::string>> records;
    for (std::string line; std::getline(in, line);)
        records.push_back(golden::Fields(line));
    return records;
}

// Goes by bit pattern, so the two zeros stay apart: 0.0 gives 0000000000000000 and -0.0 gives
// 8000000000000000.
std::string Hex(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return golden::Hex(bits);
}

// GoogleTest builds a new fixture object for each test, so Differences starts from zero in each.
class GoldenCorpusTest : public TStandardEnvironment {
protected:
    // Reports a difference; only the first twenty are shown.
    void Differ(const std::string& what, const std::string& expected, const std::string& actual)
    {
        // The count goes on past the limit: with 25 differences, 20 are shown and Report still
        // prints 25.
        if (++Differences <= 20)
            ADD_FAILURE() << what << "\n  corpus     " << expected << "\n  calculator " << actual;
    }

    void Report(const char* what, std::size_t cases)
    {
        std::printf("replayed %zu %s: %d differences\n", cases, what, Differences);
        EXPECT_EQ(0, Differences);
    }

    int Differences = 0;
};

TEST_F(GoldenCorpusTest, ReadsEveryTextAsRecorded)
{
    const auto records = Records("texts.tsv");
    // An assertion that ends the test here, since an empty file would otherwise replay with no
    // differences and pass.
    ASSERT_GE(records.size(), 100'000u) << "the corpus is missing";
    for (const auto& record : records) {
        const std::string text = golden::Unescape(record.at(1));
        SetDecimalSeparator(record.at(0).at(0));
        const Reading reading = ReadNumber(text);
        std::string outcome = reading.Error == Raised::Nothing ? Hex(reading.Result) : golden::Name(reading.Error);
        // A wrong message is appended to the error's name, so the outcome no longer equals the
        // recorded "convert" or "overflow" and counts as a difference.
        if ((reading.Error == Raised::ConvertError && reading.Message != ExpectedConvertMessage(text)) ||
            (reading.Error == Raised::Overflow && reading.Message != OverflowMessage))
            outcome += ": " + reading.Message;
        // A changed control word counts too, even when the outcome matches; the two texts shown
        // are then equal.
        if (outcome != record.at(2) || ControlWord() != StandardControlWord)
            Differ(record.at(0) + " " + record.at(1), record.at(2), outcome);
    }
    Report("texts", records.size());
}

TEST_F(GoldenCorpusTest, WritesEveryDoubleAsRecorded)
{
    const auto records = Records("doubles.tsv");
    ASSERT_GE(records.size(), 100'000u) << "the corpus is missing";
    for (const auto& record : records) {
        const std::uint64_t bits = golden::FromHex(record.at(1));
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        SetDecimalSeparator(record.at(0).at(0));
        std::string text;
        AnsiString message;
        // The lambda assigns text only if the conversion returns; otherwise the error's name takes
        // its place, followed by the message unless that is InvalidOpMessage.
        if (const Raised raised = Outcome([&] { text = golden::Escape(NumberToDisplayText(value)); }, &message);
            raised != Raised::Nothing)
            text = golden::Name(raised) + (message == InvalidOpMessage ? "" : ": " + message);
        if (text != record.at(2))
            Differ(record.at(0) + " " + record.at(1), record.at(2), text);
    }
    Report("doubles", records.size());
}

TEST_F(GoldenCorpusTest, PressesEveryKeyAsRecorded)
{
    TStringDisplay display;
    const auto records = Records("keys.tsv");
    std::optional<TEngine> engine;
    std::size_t sequences = 0;
    std::size_t keys = 0;
    for (std::size_t line = 0; line < records.size(); ++line) {
        const auto& record = records[line];
        if (record.at(0) == "S") {
            SetDecimalSeparator(record.at(1).at(0));
            // The display outlives the engines, so the last sequence's text must go before a new
            // one starts.
            display.Value.clear();
            engine.emplace(display);
            ++sequences;
        } else if (record.at(0) == "T") {
            display.Value = golden::Unescape(record.at(1));
        } else {
            ++keys;
            // Needs an "S" record earlier in the file, since engine is empty until then.
            const Raised raised = Press(*engine, golden::KeyOf(record.at(1).at(0)));
            const std::string state = golden::Record(StateOf(*engine, display.Value)) + "\t" + golden::Name(raised);
            // Joins the fields after the key with tabs again, giving the layout of golden::Record
            // plus the outcome. A tab within a display is written as \x09, so it cannot split a
            // field.
            std::string expected = record.at(2);
            for (std::size_t field = 3; field < record.size(); ++field)
                expected += "\t" + record[field];
            // The engine keeps its own state after a difference, so one wrong key can make later
            // keys of the sequence differ as well.
            if (state != expected)
                Differ("line " + std::to_string(line + 1) + ", key " + record.at(1), expected, state);
        }
    }
    ASSERT_GE(sequences, 10'000u) << "the corpus is missing";
    std::printf("%zu key sequences, ", sequences);
    Report("keys", keys);
}

}  // namespace
