#include "transform/hex_dump.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "transform/cpu_features.h"
#include "transform/plain_loops.h"

#ifdef ORVANEL_X86_SIMD
#include <immintrin.h>
#endif

namespace transform {
namespace {

// The two digits of each byte as they lie in memory, so that each byte costs one load and one
// two-byte store.
std::array<std::uint16_t, 256> MakeDigitPairs() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<std::uint16_t, 256> pairs{};
    for (int b = 0; b < 256; ++b) {
        const char pair[2] = {kDigits[b >> 4], kDigits[b & 15]};
        std::memcpy(&pairs[b], pair, 2);
    }
    return pairs;
}

const std::array<std::uint16_t, 256>& DigitPairs() {
    static const std::array<std::uint16_t, 256> pairs = MakeDigitPairs();
    return pairs;
}

}  // namespace

void HexDumpPlain(const unsigned char* in, std::size_t size, char* out) {
    const auto& pairs = DigitPairs();
    for (std::size_t i = 0; i < size; ++i) {
        std::memcpy(out + 2 * i, &pairs[in[i]], 2);
    }
}

#ifdef ORVANEL_X86_SIMD
namespace {

// 32 bytes at a time: each byte widened to 16 bits with its high half in the first byte and its low
// half in the second, then both halves looked up in the digits at once.
ORVANEL_TARGET_VBMI std::size_t DumpVbmi(const unsigned char* in, std::size_t size, char* out) {
    static constexpr char kDigitLanes[65] =
        "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
    const __m512i digits = _mm512_loadu_si512(kDigitLanes);
    const __m512i low_half = _mm512_set1_epi16(0x0F);
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        const __m512i wide =
            _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)));
        const __m512i halves = _mm512_or_si512(
            _mm512_srli_epi16(wide, 4), _mm512_slli_epi16(_mm512_and_si512(wide, low_half), 8));
        _mm512_storeu_si512(out + 2 * i, _mm512_shuffle_epi8(digits, halves));
    }
    return i;
}

}  // namespace
#endif

void HexDumper::Feed(std::string_view input, std::string& output) {
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    char* out = Extend(output, input.size() * 2);
    std::size_t done = 0;
#ifdef ORVANEL_X86_SIMD
    if (HaveAvx512Vbmi()) {
        done = DumpVbmi(in, input.size(), out);
    }
#endif
    HexDumpPlain(in + done, input.size() - done, out + 2 * done);
}

std::string HexDump(std::string_view bytes) {
    HexDumper dumper;
    return RunWhole(dumper, bytes);
}

}  // namespace transform
