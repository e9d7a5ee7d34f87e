#include "commands/print_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every character one unit wide, the tab stops four units apart.
std::vector<std::string> Lay(std::string_view text, double width) {
    PrintLines::Advances advances{};
    advances.fill(1.0);
    PrintLines lines(text, advances, 4.0, width);
    std::vector<std::string> out;
    std::string_view line;
    while (lines.Next(line)) {
        out.emplace_back(line);
    }
    EXPECT_EQ(lines.Position(), text.size());
    return out;
}

using Lines = std::vector<std::string>;

TEST(PrintLines, BreakAtLineBreaksAndWhereThePageEnds) {
    struct Case {
        const char* name;
        std::string text;
        double width;
        Lines lines;
    };
    const Case cases[] = {
        {"empty text prints no line", "", 5, {}},
        {"lines that fit", "ab\r\ncd", 5, {"ab", "cd"}},
        {"an empty line in between", "a\r\n\r\nb", 5, {"a", "", "b"}},
        {"no empty line after the last break", "a\r\n", 5, {"a"}},
        {"lone CR and LF break too", "a\rb\nc", 5, {"a", "b", "c"}},
        {"wraps after the last blank that fits", "abc def gh", 5, {"abc", "def", "gh"}},
        {"a line exactly as wide as the page", "abcde", 5, {"abcde"}},
        {"a blank that does not fit is dropped", "abcde fg", 5, {"abcde", "fg"}},
        {"a word wider than the page is cut", "abcdefgh", 5, {"abcde", "fgh"}},
        {"a page narrower than a character still prints", "ab", 0.5, {"a", "b"}},
        {"a tab moves to the next stop", "a\tbcd", 5, {"a\tb", "cd"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lay(c.text, c.width), c.lines) << c.name;
    }
}

TEST(PrintLines, UsesEachCharactersOwnWidth) {
    PrintLines::Advances advances{};
    advances.fill(1.0);
    advances[static_cast<unsigned char>('W')] = 3.0;
    PrintLines lines("WWiii", advances, 4.0, 6.0);
    std::string_view line;
    ASSERT_TRUE(lines.Next(line));
    EXPECT_EQ(line, "WW");
    ASSERT_TRUE(lines.Next(line));
    EXPECT_EQ(line, "iii");
    EXPECT_FALSE(lines.Next(line));
}

TEST(PrintJobTitle, IsTheTextsBeginningOnOneLine) {
    struct Case {
        const char* name;
        std::string text;
        std::string title;
    };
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
