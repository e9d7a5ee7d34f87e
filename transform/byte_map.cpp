#include "transform/byte_map.h"

#include <cstdint>
#include <cstring>

namespace transform {

ByteMap IdentityMap() {
    ByteMap map;
    for (int b = 0; b < 256; ++b) {
        map[b] = static_cast<unsigned char>(b);
    }
    return map;
}

void ApplyByteMap(const ByteMap& map, const char* in, std::size_t size, char* out) {
    const auto* src = reinterpret_cast<const unsigned char*>(in);
    auto* dst = reinterpret_cast<unsigned char*>(out);
    std::size_t i = 0;
    // Eight independent lookups per round keep the load ports busy; the words are assembled in
    // registers so that each round is one store.
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, src + i, 8);
        std::uint64_t mapped = 0;
        for (int k = 0; k < 8; ++k) {
            mapped |= std::uint64_t{map[(word >> (8 * k)) & 0xFF]} << (8 * k);
        }
        std::memcpy(dst + i, &mapped, 8);
    }
    for (; i < size; ++i) {
        dst[i] = map[src[i]];
    }
}

std::string MapBytes(std::string_view text, const ByteMap& map) {
    std::string result(text.size(), '\0');
    ApplyByteMap(map, text.data(), text.size(), result.data());
    return result;
}

void ByteMapTransform::Feed(std::string_view input, std::string& output) {
    char* out = Extend(output, input.size());
    ApplyByteMap(map_, input.data(), input.size(), out);
}

}  // namespace transform
