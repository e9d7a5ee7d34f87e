#include "platform/memory_limit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace platform {
namespace {

constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

std::uint64_t SystemAvailable() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    while (meminfo >> key >> kib >> unit) {
        if (key == "MemAvailable:") {
            return kib * 1024;
        }
    }
    return kUnlimited;
}

std::uint64_t ReadNumber(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    if (!(in >> text) || text == "max") {
        return kUnlimited;
    }
    try {
        return std::stoull(text);
    } catch (...) {
        return kUnlimited;
    }
}

// What is left under the limits of a control group and its parents: `root` is where the
// hierarchy is mounted, `group` the process's group in it.
std::uint64_t LeftInGroups(const std::string& root, std::string group, const char* limit_file,
                           const char* usage_file) {
    std::uint64_t available = kUnlimited;
    for (;;) {
        const std::string dir = root + (group == "/" ? std::string() : group);
        const std::uint64_t limit = ReadNumber(dir + "/" + limit_file);
        if (limit != kUnlimited) {
            const std::uint64_t used = ReadNumber(dir + "/" + usage_file);
            available = std::min(available, used < limit ? limit - used : 0);
        }
        if (group == "/" || group.empty()) {
            return available;
        }
        const std::size_t slash = group.rfind('/');
        group = slash == 0 || slash == std::string::npos ? "/" : group.substr(0, slash);
    }
}

// The process's control groups: the unified hierarchy, and the older memory controller.
std::uint64_t GroupAvailable() {
    std::ifstream cgroup("/proc/self/cgroup");
    std::string line;
    std::uint64_t available = kUnlimited;
    while (std::getline(cgroup, line)) {
        if (line.starts_with("0::")) {
            available = std::min(available, LeftInGroups("/sys/fs/cgroup", line.substr(3),
                                                         "memory.max", "memory.current"));
        }
        const std::size_t memory = line.find(":memory:");
        if (memory != std::string::npos) {
            available =
                std::min(available, LeftInGroups("/sys/fs/cgroup/memory", line.substr(memory + 8),
                                                 "memory.limit_in_bytes", "memory.usage_in_bytes"));
        }
    }
    return available;
}

std::uint64_t AddressSpaceAvailable() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return kUnlimited;
    }
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    const std::uint64_t used = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return used < limit.rlim_cur ? limit.rlim_cur - used : 0;
}

}  // namespace

std::uint64_t AvailableMemory() {
    return std::min({SystemAvailable(), GroupAvailable(), AddressSpaceAvailable()});
}

}  // namespace platform
