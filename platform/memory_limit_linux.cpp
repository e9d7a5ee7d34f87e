#include "platform/memory_limit.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>

namespace platform {
namespace {

constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

// The small files of /proc and the control groups, read without the streams library: it is
// asked at the program's first moment, and the streams' locale set-up alone would bring a few
// hundred kilobytes of the C++ library into memory.
std::string ReadSmallFile(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

std::string_view FirstWord(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t\n");
    if (begin == std::string_view::npos) {
        return {};
    }
    text.remove_prefix(begin);
    return text.substr(0, text.find_first_of(" \t\n"));
}

// The leading decimal number of `text`, or kUnlimited when it has none.
std::uint64_t LeadingNumber(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end != text.data() ? value : kUnlimited;
}

// The line at the start of `rest`, which then begins after it and its line break.
std::string_view TakeLine(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

std::uint64_t SystemAvailable() {
    const std::string meminfo = ReadSmallFile("/proc/meminfo");
    constexpr std::string_view kKey = "MemAvailable:";
    for (std::string_view rest = meminfo; !rest.empty();) {
        const std::string_view line = TakeLine(rest);
        if (line.starts_with(kKey)) {
            const std::uint64_t kib = LeadingNumber(FirstWord(line.substr(kKey.size())));
            return kib == kUnlimited ? kUnlimited : kib * 1024;
        }
    }
    return kUnlimited;
}

std::uint64_t ReadNumber(const std::string& path) {
    const std::string content = ReadSmallFile(path);
    const std::string_view text = FirstWord(content);
    return text == "max" ? kUnlimited : LeadingNumber(text);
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
    const std::string cgroup = ReadSmallFile("/proc/self/cgroup");
    std::uint64_t available = kUnlimited;
    for (std::string_view rest = cgroup; !rest.empty();) {
        const std::string_view line = TakeLine(rest);
        if (line.starts_with("0::")) {
            available =
                std::min(available, LeftInGroups("/sys/fs/cgroup", std::string(line.substr(3)),
                                                 "memory.max", "memory.current"));
        }
        const std::size_t memory = line.find(":memory:");
        if (memory != std::string_view::npos) {
            available =
                std::min(available,
                         LeftInGroups("/sys/fs/cgroup/memory", std::string(line.substr(memory + 8)),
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
    std::uint64_t pages = LeadingNumber(FirstWord(ReadSmallFile("/proc/self/statm")));
    if (pages == kUnlimited) {
        pages = 0;
    }
    const std::uint64_t used = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return used < limit.rlim_cur ? limit.rlim_cur - used : 0;
}

}  // namespace

std::uint64_t AvailableMemory() {
    return std::min({SystemAvailable(), GroupAvailable(), AddressSpaceAvailable()});
}

}  // namespace platform
