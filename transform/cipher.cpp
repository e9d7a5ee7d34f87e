#include "transform/cipher.h"

namespace transform {
namespace {

// Bytes no command changes and no command makes: a zero would end the text in the editor, and
// line breaks and blanks keep their places.
bool Kept(unsigned value) {
    return value == 0 || value == '\n' || value == '\r' || value == ' ';
}

}  // namespace

ByteMap KeyedCipherMap(std::string_view code, CipherDirection direction) {
    ByteMap map = IdentityMap();
    if (code.empty()) {
        return map;
    }
    // Only the last code byte and the length decide the shift d, as the passes over the code do
    // whenever none of them meets a kept byte; so every text those passes restored encrypts to the
    // bytes it always did.
    const unsigned n = static_cast<unsigned>(code.size());
    const unsigned shift = static_cast<unsigned char>(code.back()) - n + kCipherOffset;
    const unsigned step = (direction == CipherDirection::kEncrypt ? shift : 0u - shift) & 0xFF;
    for (unsigned c = 0; c < 256; ++c) {
        if (Kept(c)) {
            continue;
        }
        // A result that would be a kept byte walks on by d. The walk is a cycle of c + k·d that
        // comes back to c, which is not kept, so it ends; decrypting walks the same cycle back
        // over the same kept bytes, so each direction undoes the other.
        unsigned value = (c + step) & 0xFF;
        while (Kept(value)) {
            value = (value + step) & 0xFF;
        }
        map[c] = static_cast<unsigned char>(value);
    }
    return map;
}

std::string KeyedCipher(std::string_view text, std::string_view code, CipherDirection direction) {
    return MapBytes(text, KeyedCipherMap(code, direction));
}

const ByteMap& XorMap() {
    static const ByteMap map = [] {
        ByteMap xor_map = IdentityMap();
        for (unsigned c = 0; c < 256; ++c) {
            // A byte whose masked value would be kept stays as it is, so the map is its own
            // inverse and never makes a kept byte.
            const unsigned masked = c ^ kXorMask;
            if (!Kept(c) && !Kept(masked)) {
                xor_map[c] = static_cast<unsigned char>(masked);
            }
        }
        return xor_map;
    }();
    return map;
}

std::string XorText(std::string_view text) {
    return MapBytes(text, XorMap());
}

}  // namespace transform
