/*
 * Checks the INI helpers on strings held in memory, with no file involved: looking a key up,
 * setting one key, and turning a value into an integer. The last two run tables of cases in a
 * loop, and a failure prints the case's name or its input.
 */
#include "ui/ini_text.h"

#include <gtest/gtest.h>

namespace {

TEST(IniText, FindsKeysWithoutRegardToCaseAndTrims) {
    // The key also stands in another section and in a comment line, so "right" comes back only if
    // the lookup honours both.
    const std::string text =
        "[Other]\r\nKey=wrong\r\n[EDITOR]\r\n; Key=comment\r\n  key =  right  \r\nq=\"quoted\"\n";
    EXPECT_EQ(ini::Find(text, "Editor", "KEY"), "right");
    EXPECT_EQ(ini::Find(text, "editor", "q"), "quoted");
    EXPECT_EQ(ini::Find(text, "Editor", "missing"), std::nullopt);
    EXPECT_EQ(ini::Find(text, "Missing", "Key"), std::nullopt);
}

TEST(IniText, SetChangesOneLineOrAddsOne) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    // A replaced line takes the caller's spelling, k=old becoming K=v, and an added line ends in
    // CR LF even among LF lines.
    const Case cases[] = {
        {"empty file", "", "[Editor]\r\nK=v\r\n"},
        {"replaces in place", "[Editor]\r\na=1\r\nk=old\r\nb=2\r\n",
         "[Editor]\r\na=1\r\nK=v\r\nb=2\r\n"},
        {"adds after the section's last line, before blanks",
         "[Editor]\r\na=1\r\n\r\n[Next]\r\nk=x\r\n",
         "[Editor]\r\na=1\r\nK=v\r\n\r\n[Next]\r\nk=x\r\n"},
        {"appends a missing section", "[Other]\r\nk=x", "[Other]\r\nk=x\r\n[Editor]\r\nK=v\r\n"},
        {"last line without a break", "[Editor]\r\na=1", "[Editor]\r\na=1\r\nK=v\r\n"},
        {"keeps LF files' own lines", "[Editor]\na=1\n", "[Editor]\na=1\nK=v\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini::Set(c.before, "Editor", "K", "v"), c.after) << c.name;
    }
}

TEST(IniText, ParsesIntegersAsAProfileFileHoldsThem) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // Hexadecimal may fill all 32 bits, so 0xFFFFFFFF gives -1, while decimal 2147483648 is one
    // past the largest int and gives nothing.
    const Case cases[] = {
        {"12", 12},
        {"-1", -1},
        {" 7 ", 7},
        {"0x1F", 31},
        {"0XFFFFFF", 0xFFFFFF},
        {"$10", 16},
        {"0xFFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"yes", std::nullopt},
        {"12abc", std::nullopt},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini::ParseInteger(c.text), c.value) << c.text;
    }
}

}  // namespace
