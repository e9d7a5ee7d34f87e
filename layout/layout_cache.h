#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "buffer/text_buffer.h"
#include "layout/text_layout.h"

namespace layout {

// The screen lines of a document as the editor shows it, kept as the document changes: how many
// screen lines each logical line has, where the lines laid out so far break (or, without wrap,
// how wide they are), and without wrap the widest line, which sets the horizontal range. Lines
// are laid out when asked for; the counts of the others are settled, and the widest line found,
// by BackgroundStep while the editor is idle.
//
// Invariant. A laid-out line's entry holds the breaks (with wrap) or the width and the
// checkpoints (without) of the line's present bytes at the metrics, wrap and width of the last
// Reset; a count in the screen-line table that is not provisional is the exact count of its
// line. Apply keeps that true across an edit: entries of lines before the edit stay, those after
// it move by the lines the edit added or removed, the edited lines' entries go (a long line's is
// laid out again from the edit on, or without wrap measured up to the checkpoint after the edit
// and moved past it), and the edited lines' counts become provisional. Reset drops
// every entry and makes every count provisional. The widest width is never less than the width
// of a laid-out line and, once a scan has ended and no edit has narrowed a line since, never more
// than the widest line's; an edit that may have narrowed it starts a new scan, and the old width
// stands until that scan ends.
class LayoutCache {
public:
    // Where one byte of a long line stands without wrap.
    struct Checkpoint {
        std::uint32_t at = 0;     // from the line's start
        bool tab_before = false;  // a tab lies between the checkpoint before and this one
        Fixed x = 0;
    };
    // The screen lines of one logical line, laid out for painting and hit tests.
    struct LineLayout {
        std::vector<std::uint32_t> breaks;  // starts of the screen lines after the first
        Fixed width = -1;                   // without wrap: the line's width, when known
        // Without wrap, for a long line: where some of its bytes stand, at most kCheckpointStride
        // apart, the first at the line's start, so a place along the line is found from the
        // nearest of them.
        std::vector<Checkpoint> checkpoints;
    };
    // One screen line: the bytes it shows, from its logical line.
    struct Slice {
        std::size_t line = 0;
        std::size_t begin = 0;  // offsets in the document
        std::size_t end = 0;    // before the line break
        Fixed x = 0;            // where `begin` stands, from the line's left edge, without wrap
    };
    // What an edit changed: `removed` logical lines from `first` became `inserted` lines.
    struct Edited {
        std::size_t first = 0;
        std::size_t removed = 0;
        std::size_t inserted = 0;
        // The whole text was replaced and is laid out afresh: its counts are estimates now.
        bool whole = false;
        // An edit inside one line: its screen lines before the edit, and the first and the last
        // of them that may show something else now.
        bool in_one_line = false;
        std::uint32_t rows_before = 0;
        std::pair<std::uint32_t, std::uint32_t> changed_rows{0, 0};
        // The first of them held the edit before it as well: up to the edit it shows what it
        // showed.
        bool from_edit = false;
    };

    // Without wrap, a line longer than this is laid out only around the part in view.
    static constexpr std::size_t kLongLine = 4096;
    // Of such a line, checkpoints at most this many bytes apart are kept, so that a place along
    // it is measured from the nearest of them, not from the line's start. A keystroke measures a
    // few places, each from its checkpoint: a short stride keeps that to a few hundred bytes, for
    // 16 bytes of memory per stride.
    static constexpr std::size_t kCheckpointStride = 256;

    explicit LayoutCache(const buffer::TextBuffer& text) : text_(text) {}

    // Lays the document out afresh in `metrics`, wrapped at `wrap_width` when `wrap`.
    void Reset(const Metrics& metrics, bool wrap, Fixed wrap_width);
    // Follows one change of the bytes, reported after it was made.
    Edited Apply(const buffer::Change& change);

    const ScreenLines& Screen() const { return screen_; }
    Fixed Widest() const { return widest_; }
    // A place along a line that is known to be reached (the caret's) widens the range at once.
    void Widen(Fixed x) { widest_ = std::max(widest_, x); }
    // Whether lines are left to count (wrap) or to measure (without wrap) in idle time.
    bool Settling() const { return settling_; }
    // Counts or measures on from where the last step stopped, asking out_of_time() now and then;
    // returns true when that ended a scan that changed the widest width. Does nothing unless
    // Settling().
    template <typename OutOfTime>
    bool BackgroundStep(OutOfTime&& out_of_time);

    const LineLayout& LaidOut(std::size_t line);
    std::size_t ScreenLinesOf(std::size_t line);
    // Makes the screen-line counts of every line up to `line` exact.
    void EnsureCounted(std::size_t line);
    // The screen line that holds `offset`: its logical line and index within it.
    std::pair<std::size_t, std::uint32_t> ScreenPosition(std::size_t offset);
    // Screen line `sub` of `line`; of a long line without wrap, the part from about `view_from`
    // to `view_to` along it.
    Slice SliceOf(std::size_t line, std::uint32_t sub, Fixed view_from, Fixed view_to);
    // Where `offset` stands along its line, without wrap.
    Fixed XOf(std::size_t line, std::size_t offset);
    // Forgets the laid-out lines when more than `most` are kept.
    void Trim(std::size_t most);

private:
    // Where `bytes` end when they start at `x`. A function of its own, so that the sum runs in
    // registers rather than through a variable the chunk walk's visit refers to.
    Fixed Advanced(Fixed x, std::string_view bytes) const;
    // Drops every entry and starts the background count or scan from the first line.
    void Restart();
    std::uint32_t CountScreenLines(std::size_t line);
    // Counts line after line, reading on from where the last line counted ended.
    std::uint32_t CountNextScreenLines(std::size_t line);
    // Measures the line that starts at `begin` from `from` (standing at `x`) to `to`, adding a
    // checkpoint every kCheckpointStride bytes before `to`; returns where `to` stands and sets
    // `tab` to whether a tab lies between the last checkpoint added (or `from`) and `to`.
    Fixed Measure(std::vector<Checkpoint>& checkpoints, std::size_t begin, std::size_t from,
                  Fixed x, std::size_t to, bool& tab) const;
    void FillCheckpoints(LineLayout& laid, std::size_t begin, std::size_t end);
    // Without wrap: the checkpoints of a long line after an edit inside it, measured from the
    // edit to the first checkpoint after it, and moved on from there.
    void CheckpointsAfterEdit(LineLayout& laid, std::size_t begin, std::size_t end,
                              const buffer::Change& change);
    // The layout of a long line after an edit inside it, from its layout before: the screen
    // lines before the edit stay, and after it the old ones are taken again from the first
    // break that falls where an old one fell. `rows` is set to the first and the last of its
    // screen lines that may show something else now, and `from_edit` to whether the first of
    // them held the edit before it too.
    LineLayout LayoutAfterEdit(LineLayout old, std::size_t line, const buffer::Change& change,
                               std::pair<std::uint32_t, std::uint32_t>& rows, bool& from_edit);
    // Without wrap: whether an edit that replaces `removed` lines from `first` with `inserted`
    // lines may leave the widest line narrower, and the measuring of widths that follows the edit.
    bool MayNarrow(std::size_t first, std::size_t removed, std::size_t inserted,
                   const buffer::Change& change) const;
    void RemeasureAfterEdit(std::size_t first, bool may_narrow);
    // Without wrap: measures lines from the scan's place on; true when the text's end was reached.
    template <typename OutOfTime>
    bool Scan(OutOfTime& out_of_time);

    const buffer::TextBuffer& text_;
    Metrics metrics_;
    bool wrap_ = true;
    Fixed wrap_width_ = kUnit;
    std::size_t lines_ = 1;
    ScreenLines screen_;
    std::map<std::size_t, LineLayout> laid_out_;
    Fixed widest_ = 0;
    bool settling_ = false;
    // The background count or scan goes on from this line.
    std::size_t background_line_ = 0;
    // Without wrap, where the scan for the widest line goes on: in line scan_line_ at scan_at_,
    // which stands scan_x_ along it.
    std::size_t scan_line_ = std::numeric_limits<std::size_t>::max();
    std::size_t scan_at_ = 0;
    Fixed scan_x_ = 0;
    // After an edit that may have narrowed the widest line, every line is measured again into
    // rescan_widest_; the range keeps its size until that scan ends.
    bool rescan_ = false;
    Fixed rescan_widest_ = 0;
    // Where the line after the one counted last starts; any change makes it unknown.
    static constexpr std::size_t kNoneCounted = std::numeric_limits<std::size_t>::max();
    std::size_t counted_line_ = kNoneCounted;
    std::size_t counted_next_ = 0;
};

template <typename OutOfTime>
bool LayoutCache::BackgroundStep(OutOfTime&& out_of_time) {
    // The scan's place is kept only while settling: an edit after the scan ended may have moved
    // the text under it.
    if (!settling_) {
        return false;
    }
    bool done = false;
    bool widened = false;
    if (wrap_) {
        int since_check = 0;
        const std::size_t line = screen_.Settle(
            background_line_, lines_, [&](std::size_t at) { return CountNextScreenLines(at); },
            [&] {
                if (++since_check < 64) {
                    return false;
                }
                since_check = 0;
                return out_of_time();
            });
        background_line_ = line;
        done = line >= lines_;
    } else {
        done = Scan(out_of_time);
        if (done && rescan_) {
            // Every line is measured anew: the range follows the widest there is now.
            rescan_ = false;
            widest_ = rescan_widest_;
            widened = true;
        }
    }
    if (done) {
        settling_ = false;
    }
    return widened;
}

template <typename OutOfTime>
bool LayoutCache::Scan(OutOfTime& out_of_time) {
    // Without wrap the widest line sets the horizontal scroll range. The scan goes on from where
    // the last slice stopped, inside a line if need be.
    std::size_t line = background_line_;
    const std::size_t length = text_.Length();
    if (scan_line_ != line) {
        scan_line_ = line;
        scan_at_ = line < lines_ ? text_.LineStart(line) : length;
        scan_x_ = 0;
    }
    std::size_t at = scan_at_;
    Fixed x = scan_x_;
    Fixed& widest = rescan_ ? rescan_widest_ : widest_;
    const Metrics& metrics = metrics_;
    text_.ForEachChunk(at, length, [&](std::size_t, std::string_view chunk) {
        if (out_of_time()) {
            return false;
        }
        // The running values in locals of their own, which nothing else can reach, so that the
        // loop keeps them in registers.
        Fixed chunk_x = x;
        Fixed chunk_widest = widest;
        std::size_t chunk_line = line;
        for (const char c : chunk) {
            if (c == '\r') {
                chunk_widest = std::max(chunk_widest, chunk_x);
                chunk_x = 0;
                ++chunk_line;
            } else if (c != '\n') {
                chunk_x = metrics.Advance(chunk_x, c);
            }
        }
        x = chunk_x;
        widest = chunk_widest;
        line = chunk_line;
        at += chunk.size();
        return true;
    });
    widest = std::max(widest, x);
    background_line_ = std::min(line, lines_);
    scan_line_ = background_line_;
    scan_at_ = at;
    scan_x_ = x;
    return at >= length;
}

}  // namespace layout
