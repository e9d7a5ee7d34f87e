#pragma once

#include <cstddef>

namespace platform {

// Asks the system to back the `size` bytes at `data`, not touched yet, with large pages where
// it can: a buffer of many megabytes then fills with a few page faults instead of thousands.
// Nothing changes where the system declines.
void PreferLargePages(void* data, std::size_t size);

}  // namespace platform
