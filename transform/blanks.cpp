#include "transform/blanks.h"

#include "transform/cpu_features.h"
#include "transform/plain_loops.h"

#ifdef ORVANEL_X86_SIMD
#include <immintrin.h>
#endif

namespace transform {

char* DeleteBlanksPlain(const char* in, std::size_t size, char* out) {
    // Every byte is stored and the write position moves on only past a kept one: no branch to
    // mispredict on text where blanks come every few letters.
    for (std::size_t i = 0; i < size; ++i) {
        *out = in[i];
        out += in[i] != ' ';
    }
    return out;
}

namespace {

#ifdef ORVANEL_X86_SIMD
// 64 bytes at a time: the kept bytes are packed to the front of a register, all 64 stored, and the
// write position moves on by their count. The output never runs ahead of the input, so the full
// store stays within the room made for the input's size.
ORVANEL_TARGET_VBMI2 std::size_t DeleteBlanksVbmi2(const char* in, std::size_t size, char*& out) {
    const __m512i blank = _mm512_set1_epi8(' ');
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        const __m512i bytes = _mm512_loadu_si512(in + i);
        const __mmask64 keep = _mm512_cmpneq_epi8_mask(bytes, blank);
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, bytes));
        out += _mm_popcnt_u64(_cvtmask64_u64(keep));
    }
    return i;
}
#endif

}  // namespace

void BlankRemover::Feed(std::string_view input, std::string& output) {
    char* out = Extend(output, input.size());
    std::size_t done = 0;
#ifdef ORVANEL_X86_SIMD
    if (HaveAvx512Vbmi2()) {
        done = DeleteBlanksVbmi2(input.data(), input.size(), out);
    }
#endif
    out = DeleteBlanksPlain(input.data() + done, input.size() - done, out);
    TrimTo(output, out);
}

std::string DeleteBlanks(std::string_view text) {
    BlankRemover remover;
    return RunWhole(remover, text);
}

}  // namespace transform
