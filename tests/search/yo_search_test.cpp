/*
 * Tests the option that makes е and ё one letter, first in the rewriting of a pattern, then in the
 * finder with plain and regular-expression queries, case matched or folded. Literals are converted
 * to Windows-1251, so starts count letters. A last test switches the option off.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/finder.h"
#include "search/yo_pattern.h"
#include "transform/utf8.h"

namespace {

using namespace search;

std::string Win(std::string_view utf8) {
    return transform::Utf8ToWin(utf8).text;
}

std::string Utf8(std::string_view win) {
    return transform::WinToUtf8(win);
}

transform::ChunkedText Pieces(const std::string& text, std::size_t piece) {
    return {[&text, piece](std::size_t offset) {
                const std::size_t end = std::min(text.size(), (offset / piece + 1) * piece);
                return std::string_view(text).substr(offset, end - offset);
            },
            text.size()};
}

TEST(YoPattern, EachLetterOfAPairStandsForBoth) {
    struct Case {
        const char* pattern;
        const char* rewritten;
    };
    // Outside a class a letter becomes a class with itself first; inside one its partner of the
    // same case is added unless present. The range а-я needs this too, since ё lies outside it in
    // Windows-1251. Quoting is closed around the new class, or its brackets would be literal.
    const Case cases[] = {
        {"ещё", "[её]щ[ёе]"},
        {"Ёлка|ЕЛЬ", "[ЁЕ]лка|[ЕЁ]ЛЬ"},
        {"е+", "[её]+"},
        {"\\е", "[её]"},
        {"[ае]", "[аеё]"},
        {"[^е]", "[^её]"},
        {"[её]", "[её]"},
        {"[а-я]", "[а-яё]"},
        {"[А-Я]", "[А-ЯЁ]"},
        {"[е-]", "[её-]"},
        {"[]е]", "[]её]"},
        {"[[:alpha:]е]", "[[:alpha:]её]"},
        {"\\Qе.\\E", "\\Q\\E[её]\\Q.\\E"},
        {"\\xE5", "\\xE5"},
        {"(?#е)е", "(?#е)[её]"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(YoEqualsYePattern(Win(c.pattern)).pattern), c.rewritten) << c.pattern;
    }
}

// Each row: a find text, plain or a regular expression, with match case on or off, and the
// starts of what it finds in the text, walking from the start.
TEST(YoEqualsYe, PlainAndRegexWithCaseOnAndOff) {
    // The words start at 0, 4, 8, 12, 16, 21 and 26.
    const std::string text = Win("ещё еще ЕЩЁ Еще елка ёлка Ёлка");
    struct Case {
        const char* find;
        bool regex;
        bool match_case;
        std::vector<std::size_t> starts;
    };
    // "[^е]лка" finds nothing because the negated class shuts out both letters.
    const Case cases[] = {
        {"еще", false, false, {0, 4, 8, 12}}, {"ещё", false, false, {0, 4, 8, 12}},
        {"ещё", false, true, {0, 4}},         {"ЕЩЕ", false, true, {8}},
        {"ёлка", false, false, {16, 21, 26}}, {"Ёлка", false, true, {26}},
        {"еще", true, false, {0, 4, 8, 12}},  {"ещ[её]", true, true, {0, 4}},
        {"[ЁЕ]лка", true, true, {26}},        {"\\bЕ\\w+", true, true, {8, 12, 26}},
        {"[а-я]лка", true, true, {16, 21}},   {"[^е]лка", true, false, {}},
    };
    for (const Case& c : cases) {
        const Finder finder(Query{Win(c.find), c.regex, c.match_case, false, true});
        std::vector<std::size_t> starts;
        // Pieces of 5 split words: the one at 8 to 11 crosses the boundary at 10.
        const transform::ChunkedText chunks = Pieces(text, 5);
        // No row can match empty text, so `from` grows until nothing is found.
        for (std::size_t from = 0;;) {
            const auto match = finder.Forward(chunks, from);
            if (!match) {
                break;
            }
            starts.push_back(match->Start());
            from = match->End();
        }
        EXPECT_EQ(starts, c.starts)
            << c.find << (c.regex ? " (regex)" : "") << (c.match_case ? " (case)" : "");
    }
}

TEST(YoEqualsYe, OffLeavesTheLettersApart) {
    const std::string text = Win("еще ещё");
    for (const bool regex : {false, true}) {
        const Finder finder(Query{Win("ещё"), regex, false, false, false});
        const auto match = finder.Forward(Pieces(text, 64), 0);
        ASSERT_TRUE(match);
        // With the option on, the word at 0 would be found first.
        EXPECT_EQ(match->Start(), 4u);
    }
}

}  // namespace
