#pragma once

// The 64 MiB document of Russian and English words that the search benchmarks look through, the
// same for every run, with one marker word 1 KiB before its end.

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "transform/cp1251.h"
#include "transform/text_search.h"

inline constexpr std::size_t kDocumentSize = std::size_t{64} << 20;

inline std::string Ansi(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
        out.push_back(static_cast<char>(cp1251::FromUnicode(c)));
    }
    return out;
}

// The word the find benchmarks look for, once, 1 KiB before the end, in capitals.
inline const std::string& Marker() {
    static const std::string marker = Ansi(u"ЗАКЛЮЧЕНИЕ");
    return marker;
}

// Words drawn from `words` with a fixed seed, twelve to a line, to kDocumentSize bytes.
inline std::string SearchDocument(std::initializer_list<std::u16string_view> words) {
    std::vector<std::string> ansi_words;
    std::transform(words.begin(), words.end(), std::back_inserter(ansi_words), Ansi);
    std::mt19937 random(1251);
    std::string out;
    out.reserve(kDocumentSize + 64);
    int on_line = 0;
    while (out.size() < kDocumentSize) {
        out += ansi_words[random() % ansi_words.size()];
        out += ++on_line % 12 == 0 ? "\r\n" : " ";
    }
    out.resize(kDocumentSize);
    out.replace(kDocumentSize - 1024, Marker().size(), Marker());
    return out;
}

// `text` as a buffer holds it in pieces of `piece` bytes.
inline transform::ChunkedText Pieces(const std::string& text, std::size_t piece) {
    return {[&text, piece](std::size_t offset) {
                const std::size_t end = std::min(text.size(), (offset / piece + 1) * piece);
                return std::string_view(text).substr(offset, end - offset);
            },
            text.size()};
}
