#pragma once

#include <array>
#include <cstddef>

namespace search {

// The four parts of the tables a regular-expression compiler takes for an 8-bit code page:
// the lower-case map, the case-flipping map, ten class bitmaps and a type byte per character, in
// the order and layout that the library's own table maker writes them.
inline constexpr std::size_t kClassBitmaps = 10;
inline constexpr std::size_t kCharacterTablesSize = 256 + 256 + kClassBitmaps * 32 + 256;

using CharacterTables = std::array<unsigned char, kCharacterTablesSize>;

// Windows-1251 tables made from the program's own case maps: the letters are the bytes whose case
// changes (Latin, Russian with Ё, and the other Cyrillic letters of the code page), so that \w,
// [[:alpha:]], \b and caseless matching know them; digits, spaces and signs follow ASCII and the
// code page's table of code points.
const CharacterTables& Cp1251CharacterTables();

}  // namespace search
