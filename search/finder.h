#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "search/regex_search.h"
#include "transform/text_search.h"

namespace search {

// What the find and replace dialogs look for, in the document's code page.
struct Query {
    std::string text;
    bool regex = false;
    bool match_case = false;
    bool whole_word = false;
    bool yo_equals_ye = false;
};

// The searches of the find and replace dialogs, for plain text and for regular expressions
// alike. An empty find text is never found.
class Finder {
public:
    // Throws PatternError for a regular expression the library refuses.
    explicit Finder(Query query);

    // The first occurrence that starts at or after `from`, never an empty one at `from`.
    std::optional<RegexMatch> Forward(const transform::ChunkedText& text, std::size_t from) const;
    // The last occurrence that ends at or before `before`, never an empty one at `before`.
    std::optional<RegexMatch> Backward(const transform::ChunkedText& text,
                                       std::size_t before) const;
    // The occurrence that covers exactly `start` to `end`, if that is one.
    std::optional<RegexMatch> Exactly(const transform::ChunkedText& text, std::size_t start,
                                      std::size_t end) const;
    // What an occurrence is replaced with: the text as it is, or with a regular expression's
    // groups put in.
    std::string ReplacementFor(const transform::ChunkedText& text, const RegexMatch& match,
                               std::string_view replacement) const;
    transform::Replaced ReplaceAll(const transform::ChunkedText& text,
                                   std::string_view replacement) const;

private:
    transform::SearchOptions PlainOptions() const;
    RegexMatch PlainMatch(std::size_t start) const;

    Query query_;
    std::unique_ptr<RegexPattern> pattern_;
};

}  // namespace search
