/*
 * Cuts text into one view per line and joins entries back into CR LF lines. SplitEntries copies
 * nothing, so its result can be used only while the text it was given lives unchanged.
 */
#include "app/recent_lines.h"

namespace recent {

std::vector<std::string_view> SplitEntries(std::string_view text) {
    std::vector<std::string_view> entries;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A plain loop: find_first_of looks each byte up in the set with a call of its own.
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') {
            ++end;
        }
        entries.push_back(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == '\r') {
            ++pos;
        }
        // Taken after an optional CR, so CR LF is one break: "a\r\nb" gives two entries, while
        // "a\n\nb" gives three, the middle one empty.
        if (pos < text.size() && text[pos] == '\n') {
            ++pos;
        }
    }
    return entries;
}

bool CanBeEntry(std::string_view entry) {
    return entry.find_first_of("\r\n") == std::string_view::npos;
}

std::string JoinEntries(const std::vector<std::string>& entries) {
    std::size_t size = 0;
    for (const std::string& entry : entries) {
        size += entry.size() + 2;
    }
    std::string text;
    text.reserve(size);
    for (const std::string& entry : entries) {
        if (CanBeEntry(entry)) {
            text.append(entry).append("\r\n");
        }
    }
    return text;
}

}  // namespace recent
