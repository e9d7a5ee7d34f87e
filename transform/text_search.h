#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace transform {

// A document read where it lies, piece by piece: `chunk_at(offset)` returns the contiguous bytes
// from `offset` to the end of the piece that holds it, and is empty only at `length`. Searching
// this way needs no copy of the text, however it is stored.
struct ChunkedText {
    std::function<std::string_view(std::size_t offset)> chunk_at;
    std::size_t length = 0;
};

struct SearchOptions {
    // Byte for byte; otherwise both sides are compared through the Windows-1251 lower-case map.
    bool match_case = false;
    // The occurrence has neither a letter nor a digit nor "_" on either side.
    bool whole_word = false;
    // "е" and "ё" are one letter, and so are "Е" and "Ё".
    bool yo_equals_ye = false;
};

inline constexpr std::size_t kNotFound = std::string_view::npos;

// The first occurrence of `needle` that starts at or after `from`. An empty needle is never found.
std::size_t FindForward(const ChunkedText& text, std::size_t from, std::string_view needle,
                        SearchOptions options);

// The last occurrence of `needle` that ends at or before `before`.
std::size_t FindBackward(const ChunkedText& text, std::size_t before, std::string_view needle,
                         SearchOptions options);

// Whether an occurrence of `needle` starts at `at`.
bool MatchesAt(const ChunkedText& text, std::size_t at, std::string_view needle,
               SearchOptions options);

struct Replaced {
    std::string text;
    std::size_t count = 0;
};

// The text with every occurrence of `needle` replaced, taken left to right without overlaps, in
// one pass.
Replaced ReplaceAll(const ChunkedText& text, std::string_view needle, std::string_view replacement,
                    SearchOptions options);

}  // namespace transform
