/*
 * Advises huge pages only for the whole 2 MiB blocks inside the buffer.
 */
#include "platform/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

void PreferLargePages(void* data, std::size_t size) {
    constexpr std::uintptr_t kLargePage = 2u << 20;
    // Start rounds up, end down: 5 MiB at address 1 MiB gives 2 to 6 MiB.
    const auto begin =
        (reinterpret_cast<std::uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kLargePage - 1);
    if (end > begin) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

}  // namespace platform
