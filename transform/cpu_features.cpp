#include "transform/cpu_features.h"

#ifdef ORVANEL_X86_SIMD
#include <cpuid.h>
#endif

namespace transform {

#ifdef ORVANEL_X86_SIMD
namespace {

// The extended feature leaf (EBX, ECX) when the system saves the AVX-512 registers, zeros
// otherwise. Asked for directly when first needed: the compiler's own check reads every leaf
// before main, and in a virtual machine each read costs a trip to the host, a noticeable part of
// a short run of the command-line tool.
struct Leaf7 {
    unsigned ebx = 0;
    unsigned ecx = 0;
};

Leaf7 ReadLeaf7() {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_OSXSAVE) == 0) {
        return {};
    }
    unsigned saved_low = 0;
    unsigned saved_high = 0;
    __asm__("xgetbv" : "=a"(saved_low), "=d"(saved_high) : "c"(0));
    // SSE, AVX, the mask registers and both halves of the upper vector registers.
    constexpr unsigned kAvx512State = 0xE6;
    if ((saved_low & kAvx512State) != kAvx512State ||
        __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) {
        return {};
    }
    return {ebx, ecx};
}

const Leaf7& Features() {
    static const Leaf7 leaf = ReadLeaf7();
    return leaf;
}

}  // namespace
#endif

bool HaveAvx512Vbmi() {
#ifdef ORVANEL_X86_SIMD
    static const bool have =
        (Features().ebx & bit_AVX512BW) != 0 && (Features().ecx & bit_AVX512VBMI) != 0;
    return have;
#else
    return false;
#endif
}

bool HaveAvx512Vbmi2() {
#ifdef ORVANEL_X86_SIMD
    static const bool have =
        (Features().ebx & bit_AVX512BW) != 0 && (Features().ecx & bit_AVX512VBMI2) != 0;
    return have;
#else
    return false;
#endif
}

}  // namespace transform
