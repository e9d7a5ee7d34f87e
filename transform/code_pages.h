#pragma once

#include <array>
#include <string>
#include <string_view>

#include "transform/byte_map.h"

namespace transform {

// The Cyrillic letters of one code page, paired by index with the other tables: entry i of every
// table is the same letter. Entries 0 and 1 are ё and Ё, then the 64 letters in KOI8-R order.
using LetterTable = std::array<unsigned char, 66>;

// Windows-1251.
inline constexpr LetterTable WinTable = {
    0xB8, 0xA8,  // ё Ё
    0xFE, 0xE0, 0xE1, 0xF6, 0xE4, 0xE5, 0xF4, 0xE3, 0xF5, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE,
    0xEF, 0xFF, 0xF0, 0xF1, 0xF2, 0xF3, 0xE6, 0xE2, 0xFC, 0xFB, 0xE7, 0xF8, 0xFD, 0xF9, 0xF7, 0xFA,
    0xDE, 0xC0, 0xC1, 0xD6, 0xC4, 0xC5, 0xD4, 0xC3, 0xD5, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE,
    0xCF, 0xDF, 0xD0, 0xD1, 0xD2, 0xD3, 0xC6, 0xC2, 0xDC, 0xDB, 0xC7, 0xD8, 0xDD, 0xD9, 0xD7, 0xDA,
};

namespace detail {

constexpr LetterTable MakeKoiTable() {
    LetterTable table{0xA3, 0xB3};  // ё Ё
    for (int i = 2; i < 66; ++i) {
        table[i] = static_cast<unsigned char>(0xC0 + i - 2);
    }
    return table;
}

// ISO-8859-5 keeps А-я in alphabetical order 0x10 below Windows-1251.
constexpr LetterTable MakeIsoTable() {
    LetterTable table{0xF1, 0xA1};  // ё Ё
    for (int i = 2; i < 66; ++i) {
        table[i] = static_cast<unsigned char>(WinTable[i] - 0x10);
    }
    return table;
}

}  // namespace detail

// KOI8-R: the letters fill 0xC0-0xFF in the order of WinTable.
inline constexpr LetterTable KoiTable = detail::MakeKoiTable();

// ISO-8859-5.
inline constexpr LetterTable IsoTable = detail::MakeIsoTable();

// Each byte that is an entry of `source` becomes the entry of `target` at the same index; every
// other byte passes unchanged.
std::string TranslateByTable(std::string_view text, const LetterTable& source,
                             const LetterTable& target);

// The same translation as a byte map, for streams.
ByteMap TranslationMap(const LetterTable& source, const LetterTable& target);

}  // namespace transform
