#pragma once

// The byte maps, the group encoder and the hexadecimal dump have paths for AVX-512 with the byte
// permutes (VBMI), the blank remover one for the byte compress (VBMI2), chosen at run time; every
// other processor takes the plain loops.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ORVANEL_X86_SIMD 1
#define ORVANEL_TARGET_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#define ORVANEL_TARGET_VBMI2 __attribute__((target("avx512f,avx512bw,avx512vbmi2")))
#endif

namespace transform {

bool HaveAvx512Vbmi();
bool HaveAvx512Vbmi2();

}  // namespace transform
