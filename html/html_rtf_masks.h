#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The classes of a byte that the colouring scanner goes by, and the same classes as bit masks over
// blocks of 64 bytes. With the masks the streaming scanner finds where a token ends by counting the
// zero bits before the first stop, instead of testing byte after byte and mispredicting the test
// that ends every token.
namespace rtf_masks {

constexpr bool IsLineEnd(unsigned char c) {
    return c == 0 || c == '\n' || c == '\r';
}

// The bytes a blank token goes on over: every control byte and the space, but not NUL, TAB, LF
// or CR, so that a TAB only ever starts a blank token.
constexpr bool ContinuesBlank(unsigned char c) {
    return (c >= 1 && c <= 8) || c == 11 || c == 12 || (c >= 14 && c <= 32);
}

constexpr bool IsRtfSpecial(unsigned char c) {
    return c == '\\' || c == '{' || c == '}';
}

// Which loops a byte stops, and the marks a token takes from its bytes, which tell the writer
// whether the token needs escaping. Bit k of a byte's class is bit i of mask k of its block
// (the blank class inverted: the masks hold what stops a loop).
enum ByteClass : std::uint8_t {
    kEndsText = 1,      // a byte below 32, "<" or "&": text stops to look
    kEndsString = 2,    // NUL, LF, CR or a double quote
    kEndsValue = 4,     // a byte up to 32, or ">"
    kEndsName = 8,      // a byte up to 32, a double quote, "=" or ">"
    kEndsBlock = 16,    // NUL, LF, CR or ">": a script or comment stops to look
    kGoesOnBlank = 32,  // every control byte and the space but NUL, TAB, LF and CR
    kRtfSign = 64,      // "\", "{" or "}": escaped
    kHighByte = 128,    // above 127: escaped in the portable form
};

constexpr std::array<std::uint8_t, 256> kByteClass = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int byte = 0; byte < 256; ++byte) {
        const auto c = static_cast<unsigned char>(byte);
        std::uint8_t k = 0;
        k |= c < ' ' || c == '<' || c == '&' ? kEndsText : 0;
        k |= IsLineEnd(c) || c == '"' ? kEndsString : 0;
        k |= c <= ' ' || c == '>' ? kEndsValue : 0;
        k |= c <= ' ' || c == '"' || c == '=' || c == '>' ? kEndsName : 0;
        k |= IsLineEnd(c) || c == '>' ? kEndsBlock : 0;
        k |= ContinuesBlank(c) ? kGoesOnBlank : 0;
        k |= IsRtfSpecial(c) ? kRtfSign : 0;
        k |= c >= 0x80 ? kHighByte : 0;
        classes[static_cast<std::size_t>(byte)] = k;
    }
    return classes;
}();

constexpr std::size_t kBlockSize = 64;
constexpr std::size_t kClassCount = 8;
// The mask of the bytes that end a blank token.
constexpr std::size_t kBlankStops = 5;

// Bit i of Bits[k]: byte i of the block has class bit k (for kBlankStops: has not).
struct BlockMasks {
    std::array<std::uint64_t, kClassCount> Bits;
};

// The mask index of a class bit.
constexpr std::size_t MaskOf(std::uint8_t class_bit) {
    std::size_t k = 0;
    while ((class_bit >> k) != 1) {
        ++k;
    }
    return k;
}

// Fills the masks of `blocks` blocks of 64 bytes each from `bytes`, all of which must be readable.
void FillBlockMasks(const unsigned char* bytes, std::size_t blocks, BlockMasks* masks);
// The same without vector instructions, which processors without AVX-512 run; the tests hold it
// against the dispatching function.
void FillBlockMasksPlain(const unsigned char* bytes, std::size_t blocks, BlockMasks* masks);

}  // namespace rtf_masks
