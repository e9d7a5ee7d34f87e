#pragma once

// Word wrap written the slow, plain way, to check the editor's wrap against, and random lines to
// feed both: shared by the layout tests and the editor surface's tests.

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "layout/text_layout.h"
#include "transform/letter_case.h"

namespace reference {

inline layout::Fixed ReferenceWidth(const layout::Metrics& metrics, std::string_view text) {
    layout::Fixed x = 0;
    for (char c : text) {
        x = c == '\t' ? metrics.NextTab(x) : x + metrics.advance[static_cast<unsigned char>(c)];
    }
    return x;
}

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

inline bool IsSign(char c) {
    return c == '-' || c == '/';
}

// A letter of the code page: a byte with an upper and a lower case.
inline bool IsLetter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return transform::LowerCaseMap()[byte] != transform::UpperCaseMap()[byte];
}

// Word wrap as a user states it: a screen line ends after the last blank, or the last hyphen or
// slash that comes before a letter and after another character of its word on the screen line,
// behind which its text, without the blanks at its end, still fits; when not even its first word
// fits, it ends after the most characters of that word that fit, at least one. Slow and plain on
// purpose.
inline std::vector<std::uint32_t> ReferenceBreaks(const layout::Metrics& metrics,
                                                  layout::Fixed width, std::string_view line) {
    std::vector<std::uint32_t> breaks;
    std::size_t start = 0;
    const auto may_break = [&](std::size_t b) {
        if (IsBlank(line[b - 1])) {
            return !IsBlank(line[b]);
        }
        if (!IsSign(line[b - 1]) || !IsLetter(line[b])) {
            return false;
        }
        for (std::size_t k = b - 1; k > start && !IsBlank(line[k - 1]); --k) {
            if (!IsSign(line[k - 1])) {
                return true;
            }
        }
        return false;
    };
    const auto fits = [&](std::size_t end) {
        std::size_t trimmed = end;
        while (trimmed > start && IsBlank(line[trimmed - 1])) {
            --trimmed;
        }
        return ReferenceWidth(metrics, line.substr(start, trimmed - start)) <= width;
    };
    while (!fits(line.size())) {
        std::size_t end = 0;
        for (std::size_t b = start + 1; b < line.size() && fits(b); ++b) {
            if (may_break(b)) {
                end = b;
            }
        }
        if (end == 0) {
            end = start + 1;
            while (end + 1 <= line.size() && !IsBlank(line[end]) &&
                   ReferenceWidth(metrics, line.substr(start, end + 1 - start)) <= width) {
                ++end;
            }
            // Blanks after the characters that fit stay on their line, past its edge.
            while (end < line.size() && IsBlank(line[end])) {
                ++end;
            }
            if (end == line.size()) {
                break;
            }
        }
        breaks.push_back(static_cast<std::uint32_t>(end));
        start = end;
    }
    return breaks;
}

inline std::string RandomLine(std::mt19937& random, std::size_t words) {
    static const char* const kWords[] = {"a",
                                         "wrap",
                                         "\xD1\xEB\xEE\xE2\xEE",
                                         "x",
                                         "longerword",
                                         "\xDF",
                                         "mm",
                                         "iiiii",
                                         "W",
                                         "well-known",
                                         "path/like/this",
                                         "\xEA\xF2\xEE-\xF2\xEE",
                                         "-v",
                                         "/usr",
                                         "10-15",
                                         "a--b",
                                         "x-",
                                         "1/2"};
    std::string line;
    for (std::size_t i = 0; i < words; ++i) {
        line += kWords[random() % std::size(kWords)];
        line += random() % 5 == 0 ? "  " : (random() % 7 == 0 ? "\t" : " ");
    }
    if (random() % 3 == 0) {
        line += std::string(40, 'Q');
    }
    return line;
}

}  // namespace reference
