#pragma once

#include <cstddef>

// The shape of one UTF-8 sequence, shared by the UTF-8 decoders: what a lead byte starts and
// what a whole sequence stands for.
namespace transform::utf8 {

// The length of the sequence a lead byte starts; 0 for a byte that cannot start one.
inline std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// The code point of a whole sequence, or -1 when it is not valid (continuation bytes, overlong
// forms, surrogates, past U+10FFFF).
inline long CodePoint(const unsigned char* s, std::size_t length) {
    for (std::size_t i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80) {
            return -1;
        }
    }
    switch (length) {
        case 1:
            return s[0];
        case 2:
            return ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
        case 3: {
            const long c = ((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
            return c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) ? -1 : c;
        }
        case 4: {
            const long c = ((s[0] & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) |
                           (s[3] & 0x3F);
            return c < 0x10000 || c > 0x10FFFF ? -1 : c;
        }
        default:
            return -1;
    }
}

}  // namespace transform::utf8
