#include "search/character_tables.h"

#include <gtest/gtest.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "transform/cp1251.h"

namespace {

using search::CharacterTables;
using search::Cp1251CharacterTables;
using search::kCharacterTablesSize;

// The library's own tables for the current C locale.
CharacterTables LibraryTables() {
    const uint8_t* made = pcre2_maketables(nullptr);
    CharacterTables tables{};
    std::copy(made, made + kCharacterTablesSize, tables.begin());
    pcre2_maketables_free(nullptr, made);
    return tables;
}

// Entry `b` of every part: the two case maps, the ten class bits, the type byte.
std::string Entries(const CharacterTables& tables, int b) {
    std::string entries = {static_cast<char>(tables[b]), static_cast<char>(tables[256 + b])};
    for (std::size_t bitmap = 0; bitmap < search::kClassBitmaps; ++bitmap) {
        const bool on = (tables[512 + bitmap * 32 + b / 8] >> (b % 8)) & 1;
        entries += on ? '1' : '0';
    }
    entries += static_cast<char>(tables[512 + search::kClassBitmaps * 32 + b]);
    return entries;
}

// Our tables are laid out as the library lays out its own: over ASCII they are the C locale's.
TEST(CharacterTables, AsciiIsWhatTheLibraryMakesForTheCLocale) {
    std::setlocale(LC_CTYPE, "C");
    const CharacterTables library = LibraryTables();
    for (int b = 0; b < 0x80; ++b) {
        EXPECT_EQ(Entries(Cp1251CharacterTables(), b), Entries(library, b)) << "byte " << b;
    }
}

// The system's own Windows-1251 locale, made with localedef, agrees on every letter of the code
// page: case maps, upper, lower, word and letter. The one letter the locale has that ours lacks
// is the micro sign, which has no capital.
TEST(CharacterTables, LettersAreTheSystemsRussianWindowsLocale) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("orvanel-locale-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string command =
        "localedef -i ru_RU -f CP1251 '" + (dir / "ru_RU.CP1251").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "localedef cannot make ru_RU.CP1251 here";
    }
    setenv("LOCPATH", dir.c_str(), 1);
    const bool have = std::setlocale(LC_CTYPE, "ru_RU.CP1251") != nullptr;
    const CharacterTables library = have ? LibraryTables() : CharacterTables{};
    std::setlocale(LC_CTYPE, "C");
    unsetenv("LOCPATH");
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(have);
    const CharacterTables& ours = Cp1251CharacterTables();
    // Case maps, [:upper:], [:lower:], \w, and the letter, small-letter and word types.
    const auto letter_view = [](const CharacterTables& tables, int b) {
        const std::string all = Entries(tables, b);
        const auto type = static_cast<unsigned char>(all.back());
        return all.substr(0, 2) + all.substr(2 + 3, 3) + std::to_string(type & 0x16);
    };
    int letters = 0;
    for (int b = 0x80; b < 0x100; ++b) {
        if (b == 0xB5) {
            continue;
        }
        EXPECT_EQ(letter_view(ours, b), letter_view(library, b)) << "byte " << b;
        letters += ours[b] != b || ours[256 + b] != b;
    }
    EXPECT_EQ(letters, 66 + 28);  // А-я, Ёё, and the letters of the other Cyrillic alphabets
}

}  // namespace
