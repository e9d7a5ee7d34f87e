#include "html/html_rtf_masks.h"

#include "transform/cpu_features.h"

#ifdef ORVANEL_X86_SIMD
#include <immintrin.h>
#endif

namespace rtf_masks {

void FillBlockMasksPlain(const unsigned char* bytes, std::size_t blocks, BlockMasks* masks) {
    constexpr std::uint64_t kLowBits = 0x0101010101010101;
    // Gathers the low bit of each of eight bytes into one byte, the first byte's the lowest.
    constexpr std::uint64_t kGather = 0x0102040810204080;
    for (std::size_t b = 0; b < blocks; ++b) {
        BlockMasks& out = masks[b];
        out.Bits.fill(0);
        for (std::size_t group = 0; group < kBlockSize / 8; ++group) {
            std::uint64_t classes = 0;
            for (std::size_t i = 0; i < 8; ++i) {
                classes |= std::uint64_t{kByteClass[bytes[b * kBlockSize + group * 8 + i]]}
                           << (8 * i);
            }
            classes ^= kLowBits << kBlankStops;
            for (std::size_t k = 0; k < kClassCount; ++k) {
                out.Bits[k] |= (((classes >> k) & kLowBits) * kGather >> 56) << (group * 8);
            }
        }
    }
}

namespace {

#ifdef ORVANEL_X86_SIMD
// The classes of 64 bytes at once: the two 64-byte halves of the class table looked up by the
// low seven bits, and every byte above 127 has the high-byte class alone.
ORVANEL_TARGET_VBMI void FillVbmi(const unsigned char* bytes, std::size_t blocks,
                                  BlockMasks* masks) {
    const __m512i low_half = _mm512_loadu_si512(kByteClass.data());
    const __m512i high_half = _mm512_loadu_si512(kByteClass.data() + 64);
    const __m512i high_class = _mm512_set1_epi8(static_cast<char>(kHighByte));
    for (std::size_t b = 0; b < blocks; ++b) {
        const __m512i block = _mm512_loadu_si512(bytes + b * kBlockSize);
        const __m512i classes =
            _mm512_mask_mov_epi8(_mm512_permutex2var_epi8(low_half, block, high_half),
                                 _mm512_movepi8_mask(block), high_class);
        BlockMasks& out = masks[b];
        for (std::size_t k = 0; k < kClassCount; ++k) {
            const __m512i bit = _mm512_set1_epi8(static_cast<char>(1u << k));
            out.Bits[k] = k == kBlankStops ? _mm512_testn_epi8_mask(classes, bit)
                                           : _mm512_test_epi8_mask(classes, bit);
        }
    }
}
#endif

}  // namespace

void FillBlockMasks(const unsigned char* bytes, std::size_t blocks, BlockMasks* masks) {
#ifdef ORVANEL_X86_SIMD
    if (transform::HaveAvx512Vbmi()) {
        FillVbmi(bytes, blocks, masks);
        return;
    }
#endif
    FillBlockMasksPlain(bytes, blocks, masks);
}

}  // namespace rtf_masks
