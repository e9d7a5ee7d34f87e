#include "transform/cipher.h"

namespace transform {
namespace {

bool Untouched(unsigned value) {
    return value == '\n' || value == '\r' || value == ' ';
}

}  // namespace

ByteMap KeyedCipherMap(std::string_view code, CipherDirection direction) {
    ByteMap map = IdentityMap();
    const unsigned n = static_cast<unsigned>(code.size());
    for (unsigned c = 0; c < 256; ++c) {
        unsigned value = c;
        for (const char k : code) {
            if (Untouched(value)) {
                break;
            }
            // Each pass starts again from the original character; only the check sees the last.
            const unsigned shift = static_cast<unsigned char>(k) - n + kCipherOffset;
            value = (direction == CipherDirection::kEncrypt ? c + shift : c - shift) & 0xFF;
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
            if (!Untouched(c)) {
                xor_map[c] = static_cast<unsigned char>(c ^ kXorMask);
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
