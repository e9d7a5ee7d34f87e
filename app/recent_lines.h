#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text of Links.txt: one entry per line, every line (the last included) ended by CR LF;
// on reading, lines end at CR LF, CR or LF, and a last line without a break is an entry too.
namespace recent {

std::vector<std::string_view> SplitEntries(std::string_view text);

// An entry that holds a line break would come back as two: it cannot be an entry.
bool CanBeEntry(std::string_view entry);

// The file for `entries`, leaving out those that cannot be entries.
std::string JoinEntries(const std::vector<std::string>& entries);

}  // namespace recent
