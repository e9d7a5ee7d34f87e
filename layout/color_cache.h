#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "buffer/text_buffer.h"
#include "layout/line_colorer.h"

namespace layout {

// The colours of the document's lines as runs, kept as the document changes: from a colourer,
// line after line as far as the view asks, each line resumed from the state the line before it
// ended in; a long line in pieces, as far as it is shown. Or runs shown from elsewhere (an RTF
// document), which do not follow edits: an edited line shows no runs.
//
// Invariant. An entry marked colored holds the runs the colorer gives for its line's present
// bytes (with the line break) from the entry's start state; for every line before
// first_uncolored_, that start is the state the line before ended in, or the initial state for
// the first line. Apply keeps that true across an edit: the edited lines get fresh entries (the
// first keeping its start, and a long line the pieces before the edit and those after it, moved,
// which hold while they start in the same state), and first_uncolored_ goes back to them. Colouring
// a line whose end state changed marks the next line uncolored.
class ColorCache {
public:
    using Run = TLineColorer::Run;
    using State = TLineColorer::State;

    // The colourer is shown this much beyond a piece of a long line to look ahead.
    static constexpr std::size_t kLookAhead = 64;

    explicit ColorCache(const buffer::TextBuffer& text) : text_(text) {}

    // Whether colours are shown, from a colourer or from runs given.
    bool Active() const { return !colors_.empty(); }
    TLineColorer* Colorer() const { return colorer_; }
    // Shows no colours.
    void Clear();
    // Colours the document through `colorer` from now on.
    void Start(TLineColorer* colorer);
    // Shows given runs rather than a colourer's: every line without runs until Show gives some.
    void ShowGiven();
    void Show(std::size_t line, std::vector<Run> runs);
    // Follows one change of the bytes, reported after it was made.
    void Apply(const buffer::Change& change);

    // Colours every line before `last` and `last` itself up to `within` (from its start). True
    // when a line that was coloured before now starts in another state: what was shown of it, and
    // maybe of the lines after it, is stale.
    bool EnsureColored(std::size_t last,
                       std::size_t within = std::numeric_limits<std::size_t>::max());
    // The runs over a stretch of a line, from the line's start.
    std::vector<Run> RunsOver(std::size_t line, std::size_t from, std::size_t to) const;

private:
    // A long line is coloured in pieces, as far as it is shown; each piece keeps its runs from
    // its own start, so an edit before it only moves it.
    struct ColorPiece {
        std::size_t begin = 0;
        std::size_t end = 0;
        State start{};
        State after{};
        std::vector<Run> runs;
    };
    struct LineColors {
        State start{};
        bool start_known = false;
        bool colored = false;
        std::vector<Run> runs;
        // Of a long line: its pieces in order, the first `pieces_from_start` of them coloured from
        // the line's start; those after were coloured before an edit and hold while their start
        // state comes out the same.
        std::vector<ColorPiece> pieces;
        std::size_t pieces_from_start = 0;
    };

    // Colours a long line up to `within`; true when the whole line is coloured.
    bool ColorPieces(std::size_t line, std::size_t within);

    const buffer::TextBuffer& text_;
    TLineColorer* colorer_ = nullptr;
    std::vector<LineColors> colors_;
    std::size_t first_uncolored_ = 0;
};

}  // namespace layout
