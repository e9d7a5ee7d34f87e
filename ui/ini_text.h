#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text of an INI file, read and changed the way a profile file is: sections and keys are
// found without regard to letter case, values are trimmed, and a change rewrites one line (or
// adds one) while every other section, key, comment and blank line stays as it was.
namespace ini {

// The value of `key` in `section`, or nothing when either is missing.
std::optional<std::string> Find(std::string_view text, std::string_view section,
                                std::string_view key);

// `text` with `key` in `section` set to `value`: the key's line is replaced where it exists, or
// added at the end of its section, or a new section is appended.
std::string Set(std::string_view text, std::string_view section, std::string_view key,
                std::string_view value);

// An integer as a profile file holds it: decimal with an optional sign, or hexadecimal behind
// "0x" or "$"; surrounding blanks are allowed. Anything else, or a value outside 32 bits, is no
// number.
std::optional<int> ParseInteger(std::string_view value);

}  // namespace ini
