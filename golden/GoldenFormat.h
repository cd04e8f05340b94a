#pragma once

// The golden corpus's files: one record a line, fields separated by tabs.
//
//   texts.tsv     separator, text, outcome: the double's bits in hex, "convert" or "overflow"
//   doubles.tsv   separator, the double's bits in hex, its display text or "invalid"
//   keys.tsv      "S", separator: a new calculator
//                 "T", text: the user makes the display's text this
//                 "K", key (+ - * / = C), then after the key: display, Accumulator, Operand,
//                 LastResult, PendingOp (bits in hex), outcome: "-", "convert" or "overflow"
//
// Texts are written with printable ASCII as is, other bytes and "\" as \xHH.

#include "testing/EngineSupport.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace golden {

inline std::string Escape(std::string_view bytes)
{
    std::string line;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            line += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            line += escaped;
        }
    }
    return line;
}

inline std::string Unescape(std::string_view line)
{
    std::string bytes;
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at] == '\\' && at + 3 < line.size() && line[at + 1] == 'x') {
            bytes += static_cast<char>(std::stoi(std::string(line.substr(at + 2, 2)), nullptr, 16));
            at += 3;
        } else {
            bytes += line[at];
        }
    }
    return bytes;
}

inline std::string Hex(std::uint64_t bits)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

inline std::uint64_t FromHex(const std::string& text) { return std::stoull(text, nullptr, 16); }

inline std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// The keys' letters in the order of Button1 to Button6.
inline constexpr char KeyLetters[] = "+-*/=C";

inline char KeyLetter(Key key) { return KeyLetters[static_cast<int>(key)]; }

inline Key KeyOf(char letter)
{
    const char* const found = std::strchr(KeyLetters, letter);
    assert(found != nullptr && letter != '\0');
    return static_cast<Key>(found - KeyLetters);
}

// An outcome as the files write it.
inline std::string Name(Raised raised)
{
    switch (raised) {
    case Raised::Nothing:
        return "-";
    case Raised::ConvertError:
        return "convert";
    case Raised::Overflow:
        return "overflow";
    case Raised::InvalidOp:
        return "invalid";
    }
    return "?";
}

// A key record's state fields: display, Accumulator, Operand, LastResult and PendingOp.
inline std::string Record(const State& state)
{
    const auto hex = [](double field) { return Hex(std::bit_cast<std::uint64_t>(field)); };
    return Escape(state.Display) + '\t' + hex(state.Accumulator) + '\t' + hex(state.Operand) + '\t' +
           hex(state.LastResult) + '\t' + hex(state.PendingOp);
}

}  // namespace golden
