#pragma once

#include <cstddef>

// How many processors this process may run on: those of its affinity mask, which a user or a
// container may have narrowed, not all those the machine has.
namespace platform {

std::size_t UsableProcessors();

}  // namespace platform
