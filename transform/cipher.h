#pragma once

#include <string>
#include <string_view>

#include "transform/byte_map.h"

namespace transform {

enum class CipherDirection { kEncrypt, kDecrypt };

// M: added to every character when encrypting, taken off when decrypting.
inline constexpr unsigned char kCipherOffset = 0x5A;

// X: the mask of the XOR scrambler. The four bytes it would turn into LF, CR, blank or zero
// (Њ, ‹, ¦, †) stay as they are.
inline constexpr unsigned char kXorMask = 0x86;

// The keyed cipher as a byte map: each character depends only on itself and the code. Zero, LF,
// CR and the blank are never changed and never made: every other byte C becomes C + d, where
// d = Kn - n + M from the code's last byte Kn and its length n, and a result that is one of those
// four bytes moves on by d until it is none; decrypting walks back by d. No character is lost,
// and a code whose d is 0 (mod 256) changes nothing. An empty code changes nothing.
ByteMap KeyedCipherMap(std::string_view code, CipherDirection direction);

std::string KeyedCipher(std::string_view text, std::string_view code, CipherDirection direction);

// Every byte is XORed with kXorMask unless it, or its masked value, is zero, LF, CR or the blank;
// the map is its own inverse. Scrambles; it protects nothing.
const ByteMap& XorMap();

std::string XorText(std::string_view text);

}  // namespace transform
