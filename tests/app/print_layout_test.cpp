/*
 * Checks where printed text is broken into lines and how a print job gets its title. Lay feeds a
 * text to PrintLines in small pieces and gathers the lines it yields; the tests compare them with
 * lines written out by hand or derived from layout::Breaks. Widths are passed to Lay as whole
 * units, so with the default metrics a break can be found by counting characters.
 */
#include "commands/print_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Every character one unit wide, the tab stops four units apart; the text handed over in pieces
// of `piece` bytes, as the editor's buffer hands over its pieces.
Lines Lay(const std::string& text, layout::Fixed width, std::size_t piece = 3,
          layout::Metrics metrics = {}) {
    // A blank of zero width is taken to mean that no widths were given, and each character then
    // gets one unit. Metrics passed by a caller must therefore set the blank's width, or they are
    // overwritten here.
    if (metrics.advance[' '] == 0) {
        metrics.advance.fill(layout::kUnit);
    }
    metrics.tab = 4 * layout::kUnit;
    PrintLines lines(
        [&](std::size_t offset) { return std::string_view(text).substr(offset, piece); },
        text.size(), metrics, width * layout::kUnit);
    Lines out;
    std::size_t begin = 0;
    std::size_t end = 0;
    while (lines.Next(begin, end)) {
        out.push_back(text.substr(begin, end - begin));
    }
    // Line breaks are left out of the lines but must still be passed over: "a\r\n" yields only
    // "a", yet the position has to end at 3.
    EXPECT_EQ(lines.Position(), text.size());
    return out;
}

TEST(PrintLines, BreakAtLineBreaksAndWhereThePageEnds) {
    struct Case {
        const char* name;
        std::string text;
        layout::Fixed width;
        Lines lines;
    };
    const Case cases[] = {
        {"empty text prints no line", "", 5, {}},
        {"lines that fit", "ab\r\ncd", 5, {"ab", "cd"}},
        {"an empty line in between", "a\r\n\r\nb", 5, {"a", "", "b"}},
        {"no empty line after the last break", "a\r\n", 5, {"a"}},
        {"lone CR and LF break too", "a\rb\nc", 5, {"a", "b", "c"}},
        {"wraps after the last blank that fits", "abc def gh", 5, {"abc ", "def ", "gh"}},
        {"a line exactly as wide as the page", "abcde", 5, {"abcde"}},
        {"blanks at the break hang past the edge", "abcde   fg", 5, {"abcde   ", "fg"}},
        {"a word wider than the page is cut", "abcdefgh", 5, {"abcde", "fgh"}},
        {"a page narrower than a character still prints", "ab", 0, {"a", "b"}},
        {"a tab moves to the next stop and may break", "a\tbcd", 5, {"a\t", "bcd"}},
        {"a line of many pages",
         std::string(23, 'x'),
         5,
         {"xxxxx", "xxxxx", "xxxxx", "xxxxx", "xxx"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lay(c.text, c.width), c.lines) << c.name;
        // Pieces of 3 bytes can part the CR from the LF, as in "ab\r" and "\ncd"; 1 << 20 bytes
        // hold each of these texts whole. The lines must be the same either way.
        EXPECT_EQ(Lay(c.text, c.width, 1 << 20), c.lines) << c.name << ", in one piece";
    }
}

TEST(PrintLines, UsesEachCharactersOwnWidth) {
    layout::Metrics metrics;
    metrics.advance.fill(layout::kUnit);
    metrics.advance[static_cast<unsigned char>('W')] = 3 * layout::kUnit;
    // Two W fill the 6 units exactly; the first i would make 7, so it starts the next line.
    EXPECT_EQ(Lay("WWiii", 6, 2, metrics), (Lines{"WW", "iii"}));
}

// The printed lines break where the screen's wrapper breaks a line of the same width.
TEST(PrintLines, BreakWhereTheScreensWrapperBreaks) {
    std::string line;
    for (int i = 0; i < 400; ++i) {
        line += i % 7 == 0 ? "\t" : i % 5 == 0 ? " " : "w";
    }
    layout::Metrics metrics;
    metrics.advance.fill(layout::kUnit);
    metrics.tab = 4 * layout::kUnit;
    std::vector<std::uint32_t> starts{0};
    for (const std::uint32_t start : layout::Breaks(metrics, 30 * layout::kUnit, line)) {
        starts.push_back(start);
    }
    // The text's end closes the last line, so each neighbouring pair of starts bounds one line.
    starts.push_back(static_cast<std::uint32_t>(line.size()));
    Lines expected;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        expected.push_back(line.substr(starts[i], starts[i + 1] - starts[i]));
    }
    EXPECT_EQ(Lay(line, 30, 7), expected);
}

TEST(PrintJobTitle, IsTheTextsBeginningOnOneLine) {
    struct Case {
        const char* name;
        std::string text;
        std::string title;
    };
    // The limit applies after breaks have become blanks: 254 characters and a CR LF make 255, so
    // "yz" is dropped.
    const Case cases[] = {
        {"short text", "title", "title"},
        {"each line break one blank", "one\r\ntwo\nthree\rfour", "one two three four"},
        {"a final line break", "one\r\n", "one "},
        {"cut at 255 characters", std::string(300, 'x'), std::string(255, 'x')},
        {"a break counts as one character", std::string(254, 'x') + "\r\nyz",
         std::string(254, 'x') + " "},
        {"code page bytes kept", "\xA9\xE0", "\xA9\xE0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrintJobTitle(c.text), c.title) << c.name;
    }
}

}  // namespace
