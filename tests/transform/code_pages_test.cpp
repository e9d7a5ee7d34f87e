#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/transform/tool_run.h"
#include "transform/code_pages.h"
#include "transform/dos866.h"

namespace {

using testing_tools::HaveTool;
using testing_tools::RunTool;
using transform::ByteMap;
using transform::LetterTable;

// What iconv makes of each byte alone: one line per byte, so a single run covers them all; a byte
// without a counterpart leaves its line empty under -c.
std::vector<std::optional<unsigned char>> IconvEach(const std::string& from, const std::string& to,
                                                    const std::vector<unsigned char>& bytes) {
    // Entry i of the result belongs to bytes[i]. For bytes A and B the input is "A\nB\n"; if B has
    // no counterpart, the output "A\n\n" still gives two entries, the second of them nullopt.
    std::string input;
    for (const unsigned char b : bytes) {
        input += static_cast<char>(b);
        input += '\n';
    }
    const auto result = RunTool("iconv -c -f " + from + " -t " + to, input);
    std::vector<std::optional<unsigned char>> converted;
    std::size_t start = 0;
    // Each round takes the text up to the next LF and starts again just behind it. Anything after
    // the last LF is not counted as a line.
    for (std::size_t end; (end = result.out.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string line = result.out.substr(start, end - start);
        // Only the first byte of a line is kept below, so a longer answer has to be reported here
        // or it would be lost.
        EXPECT_LE(line.size(), 1u) << from << " to " << to;
        converted.push_back(line.empty() ? std::nullopt
                                         : std::optional(static_cast<unsigned char>(line[0])));
    }
    EXPECT_EQ(converted.size(), bytes.size()) << from << " to " << to;
    return converted;
}

// Every byte but LF, the line separator of IconvEach.
std::vector<unsigned char> AllBytesButLineFeed() {
    std::vector<unsigned char> bytes;
    for (int b = 0; b < 256; ++b) {
        // An LF in the input would produce two empty lines instead of one and shift every later
        // entry away from its byte.
        if (b != '\n') {
            bytes.push_back(static_cast<unsigned char>(b));
        }
    }
    return bytes;
}

std::vector<unsigned char> Letters(const LetterTable& table) {
    return std::vector<unsigned char>(table.begin(), table.end());
}

// This is a macro because GTEST_SKIP returns from the function it stands in. Inside a helper
// function it would leave only the helper, and the test body would go on without iconv.
#define REQUIRE_ICONV()                                                      \
    if (!HaveTool("iconv")) {                                                \
        GTEST_SKIP() << "iconv is not installed; the comparison is skipped"; \
    }

TEST(DosCodePage, EveryByteWithACounterpartMapsAsIconvMapsIt) {
    REQUIRE_ICONV();
    struct Direction {
        const char* from;
        const char* to;
        const ByteMap& map;
    };
    const Direction directions[] = {{"CP1251", "CP866", transform::WinToDosMap()},
                                    {"CP866", "CP1251", transform::DosToWinMap()}};
    for (const Direction& d : directions) {
        const auto bytes = AllBytesButLineFeed();
        const auto converted = IconvEach(d.from, d.to, bytes);
        // The count guards against an empty comparison: if iconv failed and gave no lines, the
        // loop would check nothing. ASCII without LF is 127 bytes and the letters are 66, and the
        // total must exceed their sum of 193.
        int counterparts = 0;
        for (std::size_t i = 0; i < converted.size() && i < bytes.size(); ++i) {
            if (converted[i]) {
                ++counterparts;
                EXPECT_EQ(d.map[bytes[i]], *converted[i])
                    << d.from << " to " << d.to << ", byte " << int{bytes[i]};
            }
        }
        // ASCII and the Russian letters at least, so that a broken iconv run cannot pass.
        EXPECT_GT(counterparts, 127 + 66);
    }
}

TEST(DosCodePage, CharactersWithoutACounterpartTakeTheirStandIns) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
        bool to_dos;
    };
    const Case cases[] = {
        {"box corners, tees and crossings become plus", "\xDA\xC2\xBF\xC3\xC5\xB4\xC0\xC1\xD9",
         "+++++++++", false},
        {"single and double lines become minus and bar", "\xC4\xCD\xB3\xBA", "--||", false},
        {"shades and blocks become hash", "\xB0\xB1\xB2\xDB", "####", false},
        {"copyright, registered and trade marks", "\xA9\xAE\x99", "cRT", true},
        {"guillemets and curly quotes become straight ones", "\xAB\x93\x94\xBB", "\"\"\"\"", true},
        {"dashes become minus", "\x96\x97", "--", true},
        {"Ukrainian i and Serbian letters", "\xB2\xB3\x80\x8A", "Ii\x84\x8B", true},
        {"the unassigned byte 0x98", "\x98", "?", true},
    };
    // The same byte can appear in both directions with different meanings, so to_dos decides the
    // page: 0xB2 is a shade in DOS text and becomes #, but is a Ukrainian letter in Windows text
    // and becomes I.
    for (const Case& c : cases) {
        const std::string result =
            c.to_dos ? transform::WinToDos(c.text) : transform::DosToWin(c.text);
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

TEST(DosCodePage, RussianTextSurvivesTheRoundTripWithZeroBytesAndLineBreaks) {
    // Built byte by byte because a string literal would end at the zero byte; the loop puts 0x00
    // first, and CR and LF are in the range too.
    std::string text;
    for (int b = 0; b < 0x80; ++b) {
        text += static_cast<char>(b);
    }
    for (int b = 0xC0; b < 0x100; ++b) {
        text += static_cast<char>(b);
    }
    text += "\xA8\xB8\xB9\xA0\xB0\xB7";  // Ё ё № no-break space ° ·
    EXPECT_EQ(transform::DosToWin(transform::WinToDos(text)), text);
    EXPECT_EQ(transform::WinToDos(""), "");
}

TEST(LetterTables, LettersConvertAsIconvConvertsThem) {
    REQUIRE_ICONV();
    struct Pair {
        const char* code_page;
        const LetterTable& table;
    };
    const Pair pairs[] = {{"KOI8-R", transform::KoiTable}, {"ISO-8859-5", transform::IsoTable}};
    for (const Pair& p : pairs) {
        const auto out = IconvEach("CP1251", p.code_page, Letters(transform::WinTable));
        const auto back = IconvEach(p.code_page, "CP1251", Letters(p.table));
        // Both directions are needed: out proves that the letter at index i leads to the other
        // table's byte at i, and back proves the reverse. The size checks keep a short iconv
        // result from being read past its end.
        for (std::size_t i = 0; i < 66 && i < out.size() && i < back.size(); ++i) {
            EXPECT_EQ(out[i], std::optional(p.table[i])) << p.code_page << " entry " << i;
            EXPECT_EQ(back[i], std::optional(transform::WinTable[i]))
                << p.code_page << " entry " << i;
        }
    }
}

TEST(LetterTables, AsciiAgreesWithIconvAndPassesUnchanged) {
    REQUIRE_ICONV();
    std::vector<unsigned char> ascii;
    std::string text;
    for (int b = 0; b < 0x80; ++b) {
        // LF is withheld only from the iconv comparison, where it separates the answers. The table
        // translation below works on the whole string, so text keeps it.
        if (b != '\n') {
            ascii.push_back(static_cast<unsigned char>(b));
        }
        text += static_cast<char>(b);
    }
    for (const char* code_page : {"KOI8-R", "ISO-8859-5"}) {
        const auto converted = IconvEach("CP1251", code_page, ascii);
        for (std::size_t i = 0; i < converted.size(); ++i) {
            EXPECT_EQ(converted[i], std::optional(ascii[i])) << code_page;
        }
    }
    for (const LetterTable* table : {&transform::KoiTable, &transform::IsoTable}) {
        EXPECT_EQ(transform::TranslateByTable(text, transform::WinTable, *table), text);
        EXPECT_EQ(transform::TranslateByTable(text, *table, transform::WinTable), text);
    }
}

TEST(LetterTables, KnownLettersAndRoundTrips) {
    using transform::TranslateByTable;
    using transform::WinTable;
    struct Case {
        const char* name;
        std::string win;
        std::string other;
        const LetterTable& table;
    };
    const Case cases[] = {
        {"а and Ю to KOI8-R", "\xE0\xDE", "\xC1\xE0", transform::KoiTable},
        {"ё and Ё to KOI8-R", "\xB8\xA8", "\xA3\xB3", transform::KoiTable},
        {"ё, Ё, А, я to ISO-8859-5", "\xB8\xA8\xC0\xFF", "\xF1\xA1\xB0\xEF", transform::IsoTable},
        {"Latin text with CR LF and a capital T", "The Text, 42!\r\n", "The Text, 42!\r\n",
         transform::KoiTable},
        {"empty", "", "", transform::IsoTable},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TranslateByTable(c.win, WinTable, c.table), c.other) << c.name;
        EXPECT_EQ(TranslateByTable(c.other, c.table, WinTable), c.win) << c.name;
    }
    // Every byte that stands in neither table comes back too, as does every letter.
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    for (const LetterTable* table : {&transform::KoiTable, &transform::IsoTable}) {
        // A byte that is a letter only in the other table cannot make the round trip and is left
        // out. For KOI8-R, 0xA3 is no letter in WinTable, so it goes out unchanged, but on the way
        // back it is read as ё and becomes 0xB8.
        std::string only_win;
        for (const char c : all) {
            // Where char is signed, a byte such as 0xE0 is negative and would never equal the
            // unsigned table entry 224.
            const auto byte = static_cast<unsigned char>(c);
            const bool in_other = std::find(table->begin(), table->end(), byte) != table->end();
            const bool in_win = std::find(WinTable.begin(), WinTable.end(), byte) != WinTable.end();
            if (in_win || !in_other) {
                only_win += c;
            }
        }
        EXPECT_EQ(TranslateByTable(TranslateByTable(only_win, WinTable, *table), *table, WinTable),
                  only_win);
    }
}

}  // namespace
