/*
 * Answers find and replace requests by sending each one either to the regular-expression engine or
 * to the plain text search. The choice is made once, at construction, and plain hits are wrapped
 * as regex matches so that callers handle one result type. Searches keep no position between
 * calls: the caller passes the text and offsets each time.
 */
#include "search/finder.h"

namespace search {

// The pattern stays null for plain text and for an empty expression, so the searches test for
// empty text before they test the pattern.
Finder::Finder(Query query) : query_(std::move(query)) {
    if (query_.regex && !query_.text.empty()) {
        pattern_ = std::make_unique<RegexPattern>(
            query_.text, RegexOptions{query_.match_case, query_.whole_word, query_.yo_equals_ye});
    }
}

transform::SearchOptions Finder::PlainOptions() const {
    return {query_.match_case, query_.whole_word, query_.yo_equals_ye};
}

RegexMatch Finder::PlainMatch(std::size_t start) const {
    RegexMatch match;
    // A plain hit is as long as the find text: three bytes found at 10 give 10 to 13.
    match.groups[0] = {start, start + query_.text.size()};
    return match;
}

std::optional<RegexMatch> Finder::Forward(const transform::ChunkedText& text,
                                          std::size_t from) const {
    if (query_.text.empty()) {
        return std::nullopt;
    }
    if (pattern_) {
        // Refusing an empty match at the start keeps a repeated search from stopping at the same
        // place.
        return RegexScanner(*pattern_, text).Find(from, {.not_empty_at_start = true});
    }
    const std::size_t found = transform::FindForward(text, from, query_.text, PlainOptions());
    if (found == transform::kNotFound) {
        return std::nullopt;
    }
    return PlainMatch(found);
}

std::optional<RegexMatch> Finder::Backward(const transform::ChunkedText& text,
                                           std::size_t before) const {
    if (query_.text.empty()) {
        return std::nullopt;
    }
    if (pattern_) {
        return FindBackward(*pattern_, text, before);
    }
    const std::size_t found = transform::FindBackward(text, before, query_.text, PlainOptions());
    if (found == transform::kNotFound) {
        return std::nullopt;
    }
    return PlainMatch(found);
}

std::optional<RegexMatch> Finder::Exactly(const transform::ChunkedText& text, std::size_t start,
                                          std::size_t end) const {
    if (query_.text.empty()) {
        return std::nullopt;
    }
    if (pattern_) {
        std::optional<RegexMatch> match =
            RegexScanner(*pattern_, text).Find(start, {.anchored = true});
        // Only the match the pattern prefers at this start is compared: a|ab over "ab" takes "a",
        // so the range 0 to 2 is not an occurrence.
        if (match && match->End() == end) {
            return match;
        }
        return std::nullopt;
    }
    if (end - start == query_.text.size() &&
        transform::MatchesAt(text, start, query_.text, PlainOptions())) {
        return PlainMatch(start);
    }
    return std::nullopt;
}

// The match holds offsets, not text, so the document must be unchanged since it was found. In
// plain mode "$1" is inserted literally.
std::string Finder::ReplacementFor(const transform::ChunkedText& text, const RegexMatch& match,
                                   std::string_view replacement) const {
    if (pattern_) {
        return ExpandReplacement(replacement, text, match);
    }
    return std::string(replacement);
}

transform::Replaced Finder::ReplaceAll(const transform::ChunkedText& text,
                                       std::string_view replacement) const {
    if (query_.text.empty()) {
        // This result holds no copy of the document, whereas a pattern that matches nothing
        // returns the whole text with a count of zero.
        return {};
    }
    if (pattern_) {
        // Qualified because the member of the same name hides the namespace's function.
        return search::ReplaceAll(*pattern_, text, replacement);
    }
    return transform::ReplaceAll(text, query_.text, replacement, PlainOptions());
}

}  // namespace search
