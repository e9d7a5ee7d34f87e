#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace search {

// A regular expression in which "е" and "ё" (and "Е" and "Ё") are one letter: each of them
// written in the pattern, alone or in a character class, stands for both. Letters written as
// escapes by code (\xE5) are taken as the user wrote them.
struct YoPattern {
    std::string pattern;
    // For each byte of `pattern`, the offset in the original pattern it came from, so that an
    // error in the new pattern is reported where the user wrote it.
    std::vector<std::size_t> origin;
};

YoPattern YoEqualsYePattern(std::string_view pattern);

}  // namespace search
