#include "transform/layout_fix.h"

#include "transform/byte_map.h"
#include "transform/cyrillic_repair.h"

namespace transform {
namespace {

// Every key of the two layouts, without and with Shift, pairwise: the US character and the
// Russian one (Windows-1251) of the same key.
constexpr std::string_view kUsKeys =
    "`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./"
    "~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?";
constexpr std::string_view kRussianKeys =
    "\xB8"
    "1234567890-=\xE9\xF6\xF3\xEA\xE5\xED\xE3\xF8\xF9\xE7\xF5\xFA\\\xF4\xFB\xE2\xE0\xEF\xF0\xEE\xEB"
    "\xE4\xE6\xFD\xFF\xF7\xF1\xEC\xE8\xF2\xFC\xE1\xFE."
    "\xA8!\"\xB9;%:?*()_+\xC9\xD6\xD3\xCA\xC5\xCD\xC3\xD8\xD9\xC7\xD5\xDA/\xD4\xDB\xC2\xC0\xCF\xD0"
    "\xCE\xCB\xC4\xC6\xDD\xDF\xD7\xD1\xCC\xC8\xD2\xDC\xC1\xDE,";
static_assert(kUsKeys.size() == kRussianKeys.size());

bool IsLatinLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsCyrillicLetter(unsigned char c) {
    return c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

// Each character becomes the one its key gives in the other layout; one that the layout it was
// typed on has no key for stays as it is.
ByteMap KeyMap(std::string_view from, std::string_view to) {
    ByteMap map = IdentityMap();
    for (std::size_t i = 0; i < from.size(); ++i) {
        map[static_cast<unsigned char>(from[i])] = static_cast<unsigned char>(to[i]);
    }
    return map;
}

const ByteMap& LayoutMap(LayoutDirection direction) {
    static const ByteMap to_russian = KeyMap(kUsKeys, kRussianKeys);
    static const ByteMap to_us = KeyMap(kRussianKeys, kUsKeys);
    static const ByteMap none = IdentityMap();
    switch (direction) {
        case LayoutDirection::kLatinToCyrillic:
            return to_russian;
        case LayoutDirection::kCyrillicToLatin:
            return to_us;
        case LayoutDirection::kNone:
            break;
    }
    return none;
}

}  // namespace

LayoutDirection DetectLayoutDirection(std::string_view text) {
    std::size_t latin = 0;
    std::size_t cyrillic = 0;
    for (const char c : text.substr(0, kDetectionSample)) {
        latin += IsLatinLetter(static_cast<unsigned char>(c));
        cyrillic += IsCyrillicLetter(static_cast<unsigned char>(c));
    }
    if (latin == cyrillic) {
        return LayoutDirection::kNone;
    }
    return latin > cyrillic ? LayoutDirection::kLatinToCyrillic : LayoutDirection::kCyrillicToLatin;
}

std::string FixLayout(std::string_view text, LayoutDirection direction) {
    return MapBytes(text, LayoutMap(direction));
}

std::unique_ptr<ChunkTransform> LayoutFixTransform(LayoutDirection direction) {
    return std::make_unique<ByteMapTransform>(LayoutMap(direction));
}

}  // namespace transform
