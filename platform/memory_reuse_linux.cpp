#include "platform/memory_reuse.h"

#include <malloc.h>

namespace platform {
namespace {

// Blocks below this come from the heap and are kept for reuse when freed (the PDF engine's
// compressor takes two of 16 MiB, of which it touches a few pages); the free top of the heap is
// given back only beyond the second figure. 32 MiB is the most glibc takes.
constexpr int kHeapBlockLimit = 32 << 20;
constexpr int kKeptFreeLimit = 64 << 20;
// glibc's defaults, to which both return.
constexpr int kDefaultThreshold = 128 << 10;

}  // namespace

ReuseFreedMemory::ReuseFreedMemory() {
    ::mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
    ::mallopt(M_TRIM_THRESHOLD, kKeptFreeLimit);
}

ReuseFreedMemory::~ReuseFreedMemory() {
    ::mallopt(M_MMAP_THRESHOLD, kDefaultThreshold);
    ::mallopt(M_TRIM_THRESHOLD, kDefaultThreshold);
    ::malloc_trim(0);
}

}  // namespace platform
