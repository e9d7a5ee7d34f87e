/*
 * Finds the words of a Windows-1251 text that can go to a spelling check. One table built at
 * compile time gives the kind of each byte, and the scans read only that table. CheckableWords
 * cuts the text at blanks, drops the stretches that look like addresses and hands each other
 * stretch to WordsOfStretch, which adds the spans it keeps to a shared vector. CheckableWordAt
 * runs the same scan over the whole text and picks one span from it, so both agree on what a word
 * is.
 */
#include "transform/spell_words.h"

#include <array>

namespace transform {
namespace {

enum Kind : unsigned char { kOther, kLatin, kCyrillic, kDigit, kJoiner, kBlank };

// Indexed by the unsigned byte. kOther is zero, so a byte that no line below sets, such as a
// comma, counts as kOther.
constexpr std::array<Kind, 256> kKinds = [] {
    std::array<Kind, 256> kinds{};
    for (int c = 'a'; c <= 'z'; ++c) {
        kinds[c] = kLatin;
        kinds[c - 'a' + 'A'] = kLatin;
    }
    for (int c = '0'; c <= '9'; ++c) {
        kinds[c] = kDigit;
    }
    for (int c = 0xC0; c <= 0xFF; ++c) {
        kinds[c] = kCyrillic;
    }
    // The Cyrillic letters of the upper half below 0xC0: Ё, ё and those of the other Slavic
    // languages the code page serves.
    for (const int c : {0x80, 0x81, 0x83, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x9A,
                        0x9C, 0x9D, 0x9E, 0x9F, 0xA1, 0xA2, 0xA3, 0xA5, 0xA8, 0xAA,
                        0xAF, 0xB2, 0xB3, 0xB4, 0xB8, 0xBA, 0xBC, 0xBD, 0xBE, 0xBF}) {
        kinds[c] = kCyrillic;
    }
    // Hyphen, apostrophe and the typographic apostrophe join letters into one word.
    kinds['-'] = kJoiner;
    kinds['\''] = kJoiner;
    kinds[0x92] = kJoiner;
    for (const int c : {0x20, 0x09, 0x0D, 0x0A, 0x0C, 0x0B, 0xA0}) {
        kinds[c] = kBlank;
    }
    return kinds;
}();

// The cast is needed because char may be signed: 0xE0 would otherwise become a negative index.
Kind KindOf(char c) {
    return kKinds[static_cast<unsigned char>(c)];
}

bool IsAddress(std::string_view stretch) {
    if (stretch.find('@') != std::string_view::npos ||
        stretch.find("://") != std::string_view::npos) {
        return true;
    }
    // Keeps the reads of stretch[0] to stretch[3] in range.
    if (stretch.size() < 4) {
        return false;
    }
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(stretch[0]) == 'w' && lower(stretch[1]) == 'w' && lower(stretch[2]) == 'w' &&
           stretch[3] == '.';
}

// The words of one stretch between blanks, placed from `base`.
void WordsOfStretch(std::string_view stretch, std::size_t base, std::vector<WordSpan>& words) {
    // Spans are relative to the stretch while scanning; `base` turns them into offsets in the
    // whole text.
    std::size_t i = 0;
    const std::size_t n = stretch.size();
    while (i < n) {
        const Kind first = KindOf(stretch[i]);
        if (first != kLatin && first != kCyrillic && first != kDigit) {
            ++i;
            continue;
        }
        // A word: letters and digits, joined by single joiners between them.
        const std::size_t start = i;
        bool latin = false;
        bool cyrillic = false;
        bool digit = false;
        while (i < n) {
            const Kind kind = KindOf(stretch[i]);
            if (kind == kLatin || kind == kCyrillic || kind == kDigit) {
                latin |= kind == kLatin;
                cyrillic |= kind == kCyrillic;
                digit |= kind == kDigit;
                ++i;
            } else if (kind == kJoiner && i + 1 < n &&
                       (KindOf(stretch[i + 1]) == kLatin || KindOf(stretch[i + 1]) == kCyrillic ||
                        KindOf(stretch[i + 1]) == kDigit)) {
                // The joiner is taken only because a letter or digit follows it. In "'don't'" the
                // outer apostrophes stay out and the inner one stays in, and "ab--cd" gives two
                // words.
                ++i;
            } else {
                break;
            }
        }
        // A word with a digit is dropped whole, not cut at the digit: "mp3" gives nothing. Without
        // a digit at least one letter flag is set, so `!=` means exactly one alphabet.
        if (!digit && latin != cyrillic) {
            words.push_back({base + start, i - start});
        }
    }
}

}  // namespace

bool IsWordLetter(unsigned char byte) {
    return kKinds[byte] == kLatin || kKinds[byte] == kCyrillic;
}

std::vector<WordSpan> CheckableWords(std::string_view text) {
    std::vector<WordSpan> words;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        while (i < n && KindOf(text[i]) == kBlank) {
            ++i;
        }
        const std::size_t start = i;
        while (i < n && KindOf(text[i]) != kBlank) {
            ++i;
        }
        // Blanks at the end of the text leave an empty stretch here.
        const std::string_view stretch = text.substr(start, i - start);
        if (!stretch.empty() && !IsAddress(stretch)) {
            WordsOfStretch(stretch, start, words);
        }
    }
    return words;
}

std::optional<WordSpan> CheckableWordAt(std::string_view text, std::size_t offset) {
    for (const WordSpan& word : CheckableWords(text)) {
        // The end counts as inside: for a word at 4 of length 3, offsets 4 to 7 match. Words have
        // at least one byte between them, so two can't match at once.
        if (offset >= word.start && offset <= word.start + word.length) {
            return word;
        }
        // Spans come in rising order, so no later one can hold the offset.
        if (word.start > offset) {
            break;
        }
    }
    return std::nullopt;
}

}  // namespace transform
