/*
 * Builds the lookup tables that encoders and decoders share: value to sign, sign to value, and
 * 12-bit value to a pair of signs. Each alphabet is built on its first use and then handed out by
 * reference.
 */
#include "transform/alphabet.h"

#include <cstring>
#include <string>

namespace transform {

Alphabet::Alphabet(std::string_view signs) {
    values_.fill(kNotASign);
    for (unsigned v = 0; v < 64; ++v) {
        signs_[v] = signs[v];
        values_[static_cast<unsigned char>(signs[v])] = static_cast<unsigned char>(v);
    }
    // The high six bits pick the first sign: in Base64, 27 gives "Ab". Copying the bytes keeps
    // that order in memory on any byte order.
    for (unsigned v = 0; v < 4096; ++v) {
        const char pair[2] = {signs_[v >> 6], signs_[v & 63]};
        std::memcpy(&pairs_[v], pair, 2);
    }
}

const Alphabet& Base64Alphabet() {
    static const Alphabet alphabet(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    return alphabet;
}

// Value 0 is the backquote, 1-63 are 0x21-0x5F.
const Alphabet& UuencodeAlphabet() {
    static const Alphabet alphabet([] {
        std::string signs = "`";
        for (char c = 0x21; c <= 0x5F; ++c) {
            signs += c;
        }
        return signs;
    }());
    return alphabet;
}

const Alphabet& XxencodeAlphabet() {
    static const Alphabet alphabet(
        "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return alphabet;
}

}  // namespace transform
