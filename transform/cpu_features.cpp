#include "transform/cpu_features.h"

namespace transform {

bool HaveAvx512Vbmi() {
#ifdef ORVANEL_X86_SIMD
    static const bool have =
        __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    return have;
#else
    return false;
#endif
}

bool HaveAvx512Vbmi2() {
#ifdef ORVANEL_X86_SIMD
    static const bool have =
        __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("avx512bw");
    return have;
#else
    return false;
#endif
}

}  // namespace transform
