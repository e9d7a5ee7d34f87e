/*
 * Checks which words of a text are picked for spell checking, and which word belongs to a given
 * offset. Texts are written in UTF-8, converted to the one-byte code page for the search, and the
 * spans found are cut out and converted back for comparison. Starts, lengths and offsets therefore
 * count code page bytes, not UTF-8 bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transform/spell_words.h"
#include "transform/utf8.h"

namespace {

std::string Win(const std::string& utf8) {
    return transform::Utf8ToWin(utf8).text;
}

// The words picked out of a text, back in UTF-8.
std::vector<std::string> Picked(const std::string& utf8) {
    const std::string text = Win(utf8);
    std::vector<std::string> words;
    for (const transform::WordSpan& word : transform::CheckableWords(text)) {
        words.push_back(transform::WinToUtf8(text.substr(word.start, word.length)));
    }
    return words;
}

struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> words;
};

// A word that breaks a rule is dropped whole, not trimmed: "Windows95" does not leave "Windows".
// Hyphens at the edges are trimmed instead, so "-да-" gives "да".
const Case kCases[] = {
    {"Russian words and signs", "Привет, мир! Всё хорошо.", {"Привет", "мир", "Всё", "хорошо"}},
    {"Capitals", "ОЧЕНЬ ВАЖНО", {"ОЧЕНЬ", "ВАЖНО"}},
    {"Hyphenated words stay whole", "кое-как из-за -да- по-", {"кое-как", "из-за", "да", "по"}},
    {"English with an apostrophe", "don't stop", {"don't", "stop"}},
    {"Words with digits are left out", "7дней в2 Windows95 x86 года 2024", {"года"}},
    {"Latin and Cyrillic mixed are left out", "Mосква Москва Hello", {"Москва", "Hello"}},
    {"E-mail addresses are left out",
     "пишите ivan.petrov@mail.ru или нам",
     {"пишите", "или", "нам"}},
    {"Web addresses are left out",
     "см. https://пример.рф/путь и www.example.com тоже",
     {"см", "и", "тоже"}},
    {"Dash and quotes are not part of a word", "«слово» — «другое»", {"слово", "другое"}},
    {"Line breaks and tabs separate words", "раз\r\nдва\tтри", {"раз", "два", "три"}},
    {"Nothing to check", "  123 -- @ ", {}},
};

TEST(SpellWords, PicksTheWordsWorthChecking) {
    for (const Case& c : kCases) {
        EXPECT_EQ(Picked(c.text), c.words) << c.name;
    }
}

TEST(SpellWords, FindsTheWordAtAnOffset) {
    // In the code page "один" takes offsets 0 to 3, "кое-как" 5 to 11 and "три" 13 to 15, so the
    // size, 16, is the offset right after the last word.
    const std::string text = Win("один кое-как три");
    const auto at = [&](std::size_t offset) {
        const auto word = transform::CheckableWordAt(text, offset);
        // The dash stands for no word, so a missing one fails the comparison and the empty
        // optional is not dereferenced.
        return word ? transform::WinToUtf8(text.substr(word->start, word->length)) : "-";
    };
    EXPECT_EQ(at(0), "один");
    EXPECT_EQ(at(4), "один");  // right after its end
    EXPECT_EQ(at(7), "кое-как");
    EXPECT_EQ(at(text.size()), "три");
    EXPECT_EQ(transform::CheckableWordAt(Win("  "), 1), std::nullopt);
}

}  // namespace
