/*
 * Counts the processors in the calling thread's affinity mask; if that cannot be read, those
 * online, and failing that, 1.
 */
#include <sched.h>
#include <unistd.h>

#include "platform/processor_count.h"

namespace platform {

std::size_t UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<std::size_t>(CPU_COUNT(&set));
    }
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<std::size_t>(online) : 1;
}

}  // namespace platform
