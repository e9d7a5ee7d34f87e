#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// What colours the lines of the document as they come into view. The editor keeps the runs it
// is given as display state, apart from the text and its undo history, and asks again only for
// lines whose text changed or whose starting state is no longer what it was.
class TLineColorer {
public:
    // What the colourer carries from the end of one line to the start of the next; equal states
    // colour the same text the same.
    using State = std::array<std::int32_t, 3>;
    struct Run {
        std::uint32_t Start;  // from the line's first character
        std::uint32_t Length;
        std::uint16_t Format;  // index into the formats given with the colourer
    };

    virtual ~TLineColorer() = default;
    // The state at the start of the document.
    virtual State Initial() const = 0;
    // Colours the tokens that start before `limit` in `text`, a line or the part of one from a
    // token's start, starting in `state`: appends their runs (from the start of `text`), sets
    // `end` to where the last of them ends and returns the state there. `text` reaches the
    // line's end, with its line break, when `to_line_end`; otherwise it goes on past `limit`
    // for the colourer to look ahead, and a token that reaches its end is left out.
    virtual State Color(std::string_view text, bool to_line_end, std::size_t limit,
                        const State& state, std::vector<Run>& runs, std::size_t& end) = 0;
    // Whether text shown in `format` is written language rather than markup, so that its words
    // are worth marking.
    virtual bool IsProse(std::uint16_t /*format*/) const { return true; }
};
