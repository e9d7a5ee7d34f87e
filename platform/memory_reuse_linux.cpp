#include "platform/memory_reuse.h"

#include <malloc.h>

namespace platform {

void ReuseFreedMemory() {
    // The largest thresholds glibc sets by itself on a 64-bit system.
    constexpr int kHeapBlockLimit = 32 << 20;
    constexpr int kKeptFreeLimit = 2 * kHeapBlockLimit;
    ::mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
    ::mallopt(M_TRIM_THRESHOLD, kKeptFreeLimit);
}

}  // namespace platform
