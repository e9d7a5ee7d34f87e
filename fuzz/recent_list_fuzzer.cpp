#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/recent_lines.h"

// Reads any text as Links.txt and checks that writing the entries back and reading them again
// gives the same entries; entries cut at zero bytes, line breaks and all, come back as those of
// them that can be entries.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> read = recent::SplitEntries(text);
    const std::vector<std::string> entries(read.begin(), read.end());
    const std::string written = recent::JoinEntries(entries);
    const std::vector<std::string_view> again = recent::SplitEntries(written);
    if (std::vector<std::string>(again.begin(), again.end()) != entries) {
        std::abort();
    }

    std::vector<std::string> any;
    std::vector<std::string> kept;
    std::size_t start = 0;
    for (std::size_t end = 0; end <= text.size(); ++end) {
        if (end == text.size() || text[end] == '\0') {
            any.emplace_back(text.substr(start, end - start));
            if (recent::CanBeEntry(any.back())) {
                kept.push_back(any.back());
            }
            start = end + 1;
        }
    }
    const std::string joined = recent::JoinEntries(any);
    const std::vector<std::string_view> back = recent::SplitEntries(joined);
    if (std::vector<std::string>(back.begin(), back.end()) != kept) {
        std::abort();
    }
    return 0;
}
