#pragma once

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "transform/text_search.h"

namespace search {

struct RegexOptions {
    bool match_case = false;
    bool whole_word = false;
    // "е" and "ё" written in the pattern each stand for both (and "Е", "Ё" likewise).
    bool yo_equals_ye = false;
};

// A pattern the library refused: its own message, and the offset in the pattern (0-based, in
// bytes, which are the pattern's characters) where it stopped.
class PatternError : public std::runtime_error {
public:
    PatternError(const std::string& message, std::size_t offset)
        : std::runtime_error(message), offset_(offset) {}

    std::size_t Offset() const { return offset_; }

private:
    std::size_t offset_;
};

inline constexpr std::size_t kUnset = std::string_view::npos;

struct Span {
    std::size_t start = kUnset;
    std::size_t end = kUnset;
};

// A match and its groups 1-9, as offsets in the document; an unset group has kUnset.
struct RegexMatch {
    std::array<Span, 10> groups;

    std::size_t Start() const { return groups[0].start; }
    std::size_t End() const { return groups[0].end; }
    bool Empty() const { return Start() == End(); }
};

// Where a search may stop.
struct MatchFrom {
    // Only a match that starts where the search starts.
    bool anchored = false;
    // Not an empty match where the search starts, so that going on from an empty match moves on.
    bool not_empty_at_start = false;
};

// A regular expression over Windows-1251 bytes, compiled once (with the JIT where the machine has
// one). Lines end at CR LF: "^" and "$" match at every line, and "." does not match a line break.
class RegexPattern {
public:
    // How many bytes a search copies at first into a window where a piece of the document ends
    // (it copies more as it goes on); tests make it small, so that window ends fall inside
    // matches.
    static constexpr std::size_t kDefaultWindow = 256;

    // Throws PatternError for a pattern the library refuses.
    RegexPattern(std::string_view pattern, RegexOptions options,
                 std::size_t window = kDefaultWindow);
    ~RegexPattern();
    RegexPattern(const RegexPattern&) = delete;
    RegexPattern& operator=(const RegexPattern&) = delete;

    const pcre2_code* Code() const { return code_; }
    std::size_t Window() const { return window_; }
    // How many bytes before a start a match may look at (lookbehind, \b, "^").
    std::size_t Context() const { return context_; }
    pcre2_match_context* MatchContext() const { return match_context_; }

private:
    pcre2_code* code_ = nullptr;
    pcre2_match_context* match_context_ = nullptr;
    pcre2_jit_stack* jit_stack_ = nullptr;
    std::size_t window_;
    std::size_t context_ = 0;
};

// Searches with one pattern over a text that does not change meanwhile. The text is read through
// its pieces: each piece is matched where it lies, and only around the place where one piece
// ends and the next begins is a window copied. A match that runs past a window's end is seen by the
// library as partial, and is matched again over a window that reaches further, so that every search
// finds what a search of the whole text in one piece finds.
class RegexScanner {
public:
    RegexScanner(const RegexPattern& pattern, const transform::ChunkedText& text);
    ~RegexScanner();
    RegexScanner(const RegexScanner&) = delete;
    RegexScanner& operator=(const RegexScanner&) = delete;

    // The leftmost match that starts at or after `from` and at or before `last_start`.
    std::optional<RegexMatch> Find(std::size_t from, MatchFrom how = {},
                                   std::size_t last_start = kUnset);

    // Appends the text from `start` to `end`: from the window at hand when it holds it.
    void AppendText(std::size_t start, std::size_t end, std::string& out) const;

private:
    // Makes the document from `begin` past `need` one subject: the one there is when it covers
    // that, else the piece that holds `begin` (up to `want` unless `whole_piece`) when it reaches
    // `need`, else a copy up to `want`. Returns whether it copied.
    bool Load(std::size_t begin, std::size_t need, std::size_t want, bool whole_piece);

    const RegexPattern& pattern_;
    transform::ChunkedText text_;
    pcre2_match_data* match_data_ = nullptr;
    std::string buffer_;
    std::string_view subject_;
    std::size_t subject_begin_ = 0;
    bool loaded_ = false;
};

// Of the matches a search forward finds one after another, the last that ends at or before
// `before` (searching up finds the same words as searching down, in the other order); an empty
// match at `before` itself does not count, so that searching up again from a match moves on.
std::optional<RegexMatch> FindBackward(const RegexPattern& pattern,
                                       const transform::ChunkedText& text, std::size_t before);

// The replacement for a match: $0-$9 are the match and its groups (nothing for a group that took
// no part), $$ is one "$"; every other character stands for itself.
std::string ExpandReplacement(std::string_view replacement, const transform::ChunkedText& text,
                              const RegexMatch& match);

// Every match replaced, left to right, as a global substitution does: after an empty match, the
// next one is looked for at the same place but must not be empty, else one character on (a CR LF
// counting as one).
transform::Replaced ReplaceAll(const RegexPattern& pattern, const transform::ChunkedText& text,
                               std::string_view replacement);

}  // namespace search
