#pragma once

#include <string>
#include <string_view>

#include "transform/byte_map.h"

namespace transform {

enum class CipherDirection { kEncrypt, kDecrypt };

// M: added to every character when encrypting, taken off when decrypting.
inline constexpr unsigned char kCipherOffset = 0x5A;

// X: the mask of the XOR scrambler. The bytes it turns into LF, CR, blank or zero (Њ, ‹, ¦, †) are
// rare in Russian text, so scrambling twice gives back nearly every text whole.
inline constexpr unsigned char kXorMask = 0x86;

// The keyed cipher as a byte map: each character depends only on itself and the code, so the whole
// text needs the passes over the code once per byte value, not once per character. LF, CR and the
// blank are never changed; a pass that yields one of them keeps it for the remaining passes. An
// empty code changes nothing.
ByteMap KeyedCipherMap(std::string_view code, CipherDirection direction);

std::string KeyedCipher(std::string_view text, std::string_view code, CipherDirection direction);

// Every byte but LF, CR and the blank is XORed with kXorMask. Scrambles; it protects nothing.
const ByteMap& XorMap();

std::string XorText(std::string_view text);

}  // namespace transform
