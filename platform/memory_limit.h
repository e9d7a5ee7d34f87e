#pragma once

#include <cstdint>

// How much more memory the program may take before the system refuses it or ends the program:
// the least of what the system has free (MemAvailable), what the control group still allows and
// what is left of the address-space limit.
namespace platform {

std::uint64_t AvailableMemory();

}  // namespace platform
