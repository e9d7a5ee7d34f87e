#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace transform {

// 64 signs, the sign at position v standing for the 6-bit value v.
class Alphabet {
public:
    static constexpr unsigned char kNotASign = 0xFF;

    explicit Alphabet(std::string_view signs);

    char Sign(unsigned value) const { return signs_[value]; }

    // The 64 signs in order.
    const char* Signs() const { return signs_.data(); }

    // The value of a sign, or kNotASign.
    unsigned char Value(unsigned char sign) const { return values_[sign]; }

    // The values of all 256 characters, kNotASign for those outside the alphabet.
    const unsigned char* Values() const { return values_.data(); }

    // The two signs of a 12-bit value, high half first, as they lie in memory: one load per two
    // signs on the encoding path.
    const std::array<std::uint16_t, 4096>& SignPairs() const { return pairs_; }

private:
    std::array<char, 64> signs_{};
    std::array<unsigned char, 256> values_{};
    std::array<std::uint16_t, 4096> pairs_{};
};

const Alphabet& Base64Alphabet();
const Alphabet& UuencodeAlphabet();
const Alphabet& XxencodeAlphabet();

}  // namespace transform
