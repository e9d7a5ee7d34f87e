#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace transform {

// A word of a Windows-1251 text that a spelling dictionary can judge.
struct WordSpan {
    std::size_t start = 0;
    std::size_t length = 0;
    bool operator==(const WordSpan&) const = default;
};

// The words of `text` worth checking, in order. A word is a run of letters, with hyphens and
// apostrophes inside it ("кое-как", "don't"). Left out: words holding a digit, words that mix
// Latin and Cyrillic letters, and every word of an e-mail or web address (a stretch between
// blanks that holds "@", "://" or starts with "www.").
std::vector<WordSpan> CheckableWords(std::string_view text);

// The checkable word that holds `offset` (or ends right at it), if there is one.
std::optional<WordSpan> CheckableWordAt(std::string_view text, std::size_t offset);

// Whether a byte is a letter of Windows-1251 (Latin or Cyrillic).
bool IsWordLetter(unsigned char byte);

}  // namespace transform
