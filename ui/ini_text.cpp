/*
 * Edits INI text held in memory; nothing here opens a file. Find and Set both cut the text into
 * lines and let Locate walk them, so a key that Find reads is the one Set replaces. Find then
 * parses the located line again for its value, while Set builds a new text from the untouched
 * parts around one changed or added line. The lines, names and values passed between the helpers
 * are views into the caller's text, which must outlive them; the results are copies. ParseInteger
 * stands apart and turns a value into a number.
 */
#include "ui/ini_text.h"

#include <cstdint>
#include <vector>

namespace ini {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view s) {
    const size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

// Folds only the ASCII letters A to Z; any other byte must match exactly, so names in other
// alphabets are told apart by case.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// One line of the file: where it starts, its content without the line break, and where the next
// line starts.
struct Line {
    size_t begin;
    std::string_view content;
    size_t next;
};

// Takes CR LF, a lone CR or a lone LF as a line break: "a\r\nb" gives "a" with begin 0 and next 3,
// then "b" with begin 3 and next 4. A break at the very end adds no empty line after it, and an
// empty text has no lines.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        // A plain loop: find_first_of looks each byte up in the set with a call of its own.
        size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') {
            ++end;
        }
        if (end == text.size()) {
            lines.push_back({pos, text.substr(pos), text.size()});
            break;
        }
        size_t next = end + 1;
        // CR LF must count as one break, or a blank line would appear after each line.
        if (text[end] == '\r' && next < text.size() && text[next] == '\n') {
            ++next;
        }
        lines.push_back({pos, text.substr(pos, end - pos), next});
        pos = next;
    }
    return lines;
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionName(std::string_view line) {
    const std::string_view t = Trim(line);
    if (t.size() < 2 || t.front() != '[') {
        return std::nullopt;
    }
    // What follows the bracket is ignored: "[Main] ; note" names "Main".
    const size_t close = t.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(t.substr(1, close - 1));
}

struct KeyValue {
    std::string_view key;
    std::string_view value;
};

// The first "=" divides the line, so "a=b=c" has the key "a" and the value "b=c". A line starting
// with ";" or having no "=" holds no key.
std::optional<KeyValue> ParseKeyValue(std::string_view line) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';') {
        return std::nullopt;
    }
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view value = Trim(t.substr(eq + 1));
    // One matching pair of quotes is dropped after the trimming, so blanks inside the quotes
    // survive. The size check keeps a lone quote from counting as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return KeyValue{Trim(t.substr(0, eq)), value};
}

// Where the key's line is, or where a new line for it goes.
struct Place {
    bool section_found = false;
    std::optional<size_t> key_line;
    size_t insert_at = 0;  // byte offset after the section's last non-blank line
};

// The first section of that name and the first matching key in it win. In "[A]\r\nx=1\r\n\r\n[B]"
// a new key for A gets insert_at 10: after "x=1" and before the blank line that sets the sections
// apart.
Place Locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Place place;
    bool inside = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (const auto name = SectionName(line.content)) {
            // Any further header ends the search, even one that repeats the name.
            if (inside) {
                break;
            }
            inside = EqualNoCase(*name, section);
            if (inside) {
                place.section_found = true;
                // A section with no lines of its own takes a new key right below its header.
                place.insert_at = line.next;
            }
            continue;
        }
        if (!inside) {
            continue;
        }
        if (!Trim(line.content).empty()) {
            place.insert_at = line.next;
        }
        if (const auto kv = ParseKeyValue(line.content); kv && EqualNoCase(kv->key, key)) {
            place.key_line = i;
            return place;
        }
    }
    return place;
}

}  // namespace

std::optional<std::string> Find(std::string_view text, std::string_view section,
                                std::string_view key) {
    const std::vector<Line> lines = SplitLines(text);
    const Place place = Locate(lines, section, key);
    if (!place.key_line) {
        return std::nullopt;
    }
    // The second parse cannot come back empty: Locate sets key_line only for a line that has
    // parsed.
    return std::string(ParseKeyValue(lines[*place.key_line].content)->value);
}

std::string Set(std::string_view text, std::string_view section, std::string_view key,
                std::string_view value) {
    const std::vector<Line> lines = SplitLines(text);
    const Place place = Locate(lines, section, key);
    std::string entry = std::string(key) + "=" + std::string(value);
    std::string out;
    if (place.key_line) {
        const Line& line = lines[*place.key_line];
        out.append(text.substr(0, line.begin));
        out.append(entry);
        // Resuming at the end of the old content keeps the line's own break, whichever kind it is.
        out.append(text.substr(line.begin + line.content.size()));
        return out;
    }
    if (place.section_found) {
        out.append(text.substr(0, place.insert_at));
        // A last line may lack its break: for "[A]\r\nx=1" insert_at is 8, the text's end, and the
        // new entry would otherwise run on from "x=1".
        if (place.insert_at > 0 && text[place.insert_at - 1] != '\n' &&
            text[place.insert_at - 1] != '\r') {
            out.append("\r\n");
        }
        out.append(entry).append("\r\n");
        out.append(text.substr(place.insert_at));
        return out;
    }
    out.append(text);
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') {
        out.append("\r\n");
    }
    out.append("[").append(section).append("]\r\n").append(entry).append("\r\n");
    return out;
}

std::optional<int> ParseInteger(std::string_view value) {
    std::string_view t = Trim(value);
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    // A bare "0x" or "$" stays decimal here and then fails at its "x" or "$", which is no digit.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    } else if (t.size() > 1 && t[0] == '$') {
        base = 16;
        t.remove_prefix(1);
    }
    if (t.empty()) {
        return std::nullopt;
    }
    uint64_t magnitude = 0;
    for (char c : t) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Checked after each digit, so that the 64-bit product cannot overflow however long the
        // input is.
        if (magnitude > 0xFFFFFFFFull) {
            return std::nullopt;
        }
    }
    if (base == 16) {
        // Hexadecimal spells the 32 bits themselves: 0xFFFFFFFF is -1.
        const auto bits = static_cast<uint32_t>(magnitude);
        // The minus sign negates modulo 2^32: "-0x10" gives -16, and "-0xFFFFFFFF" gives 1.
        return static_cast<int32_t>(negative ? 0u - bits : bits);
    }
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not. That
    // magnitude is negated in 64 bits because an int cannot hold it.
    if (magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull)) {
        return std::nullopt;
    }
    const auto signed_value = static_cast<int64_t>(magnitude);
    return static_cast<int>(negative ? -signed_value : signed_value);
}

}  // namespace ini
