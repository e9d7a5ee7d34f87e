#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The program's own code page, Windows-1251, against Unicode. Every byte 1-255 has a code point
// here: the one byte that Windows-1251 leaves unassigned, 0x98, stands for U+0098, so that any byte
// string survives a trip through Unicode and back.
namespace cp1251 {

// A code page's table of code points: ASCII below 0x80, `upper_half` above.
constexpr std::array<char16_t, 256> WithAsciiBelow(const std::array<char16_t, 128>& upper_half) {
    std::array<char16_t, 256> table{};
    for (int i = 0; i < 128; ++i) {
        table[i] = static_cast<char16_t>(i);
        table[i + 128] = upper_half[i];
    }
    return table;
}

// Code point of each byte.
const std::array<char16_t, 256>& ToUnicodeTable();

inline char16_t ToUnicode(unsigned char byte) {
    return ToUnicodeTable()[byte];
}

// Byte for a code point; 0 for a code point without a Windows-1251 form (see Representable).
unsigned char FromUnicode(char16_t code_point);

// The byte of every code point, "?" for one without a Windows-1251 form: a whole text converts
// with one lookup a character.
const std::array<unsigned char, 0x10000>& FromUnicodeOrQuestionTable();

// True when the code point has a Windows-1251 form.
bool Representable(char16_t code_point);

}  // namespace cp1251
