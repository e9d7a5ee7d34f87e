/*
 * Translates bytes through a 256-entry table, for whole strings and for streams. Both go through
 * ApplyByteMap, which takes the vector loop where the processor has it and the plain loop
 * otherwise, with the same result. Each output byte depends on one input byte alone, so nothing is
 * carried between Feed calls.
 */
#include "transform/byte_map.h"

#include "transform/cpu_features.h"
#include "transform/plain_loops.h"

#ifdef ORVANEL_X86_SIMD
#include <immintrin.h>
#endif

namespace transform {

ByteMap IdentityMap() {
    ByteMap map;
    for (int b = 0; b < 256; ++b) {
        map[b] = static_cast<unsigned char>(b);
    }
    return map;
}

void ApplyByteMapPlain(const ByteMap& map, const unsigned char* src, std::size_t size,
                       unsigned char* dst) {
    // Each byte is read before its place is written, so src and dst may be the same buffer.
    for (std::size_t i = 0; i < size; ++i) {
        dst[i] = map[src[i]];
    }
}

namespace {

#ifdef ORVANEL_X86_SIMD
// With AVX-512 VBMI one instruction looks up 64 bytes in half of the table, so the whole map is
// two lookups and a blend per 64 bytes: the translation runs as fast as memory delivers.
ORVANEL_TARGET_VBMI void ApplyVbmi(const ByteMap& map, const unsigned char* src, std::size_t size,
                                   unsigned char* dst) {
    const __m512i t0 = _mm512_loadu_si512(map.data());
    const __m512i t1 = _mm512_loadu_si512(map.data() + 64);
    const __m512i t2 = _mm512_loadu_si512(map.data() + 128);
    const __m512i t3 = _mm512_loadu_si512(map.data() + 192);
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        const __m512i index = _mm512_loadu_si512(src + i);
        // The lookup uses the low seven bits of each index byte, and the top bit then chooses
        // between the halves. Byte 0xC5 looks up place 69 of both; its top bit picks the high
        // half, which is entry 128 + 69 = 197.
        const __m512i low = _mm512_permutex2var_epi8(t0, index, t1);
        const __m512i high = _mm512_permutex2var_epi8(t2, index, t3);
        _mm512_storeu_si512(dst + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high));
    }
    // The last 0 to 63 bytes go through the plain loop, so nothing is read or written past the
    // end.
    ApplyByteMapPlain(map, src + i, size - i, dst + i);
}

#endif

}  // namespace

void ApplyByteMap(const ByteMap& map, const char* in, std::size_t size, char* out) {
    const auto* src = reinterpret_cast<const unsigned char*>(in);
    auto* dst = reinterpret_cast<unsigned char*>(out);
#ifdef ORVANEL_X86_SIMD
    if (HaveAvx512Vbmi()) {
        ApplyVbmi(map, src, size, dst);
        return;
    }
#endif
    ApplyByteMapPlain(map, src, size, dst);
}

std::string MapBytes(std::string_view text, const ByteMap& map) {
    std::string result(text.size(), '\0');
    ApplyByteMap(map, text.data(), text.size(), result.data());
    return result;
}

void ByteMapTransform::Feed(std::string_view input, std::string& output) {
    // One byte comes out for each that goes in, so the room is filled exactly and needs no
    // trimming.
    char* out = Extend(output, input.size());
    ApplyByteMap(map_, input.data(), input.size(), out);
}

}  // namespace transform
