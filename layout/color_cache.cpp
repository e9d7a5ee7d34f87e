/*
 * Keeps one record of colour runs per line of the text buffer and brings it up to date in two
 * steps. An edit only rearranges the records and moves the place where colouring resumes; the
 * colourer itself runs later, when lines are asked for. Each coloured line hands its end state to
 * the next, and colouring passes over records that are still valid. Lines above the piece size are
 * coloured in pieces, so that a distant part of one need not be coloured before it is wanted. An
 * empty table means that no colours are shown.
 */
#include "layout/color_cache.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace layout {

namespace {

// A line longer than this is coloured in pieces of about this size, as far as it is in view.
constexpr std::size_t kColorPiece = 8192;

}  // namespace

void ColorCache::Clear() {
    colorer_ = nullptr;
    colors_.clear();
    first_uncolored_ = 0;
}

void ColorCache::Start(TLineColorer* colorer) {
    Clear();
    colorer_ = colorer;
    colors_.assign(text_.LineCount(), LineColors{});
    colors_[0].start = colorer_->Initial();
    colors_[0].start_known = true;
}

void ColorCache::ShowGiven() {
    colorer_ = nullptr;
    // Records already present stay as they are, so a further call does not drop runs given
    // earlier.
    if (colors_.empty()) {
        LineColors plain;
        plain.colored = true;
        colors_.assign(text_.LineCount(), plain);
    }
}

void ColorCache::Show(std::size_t line, std::vector<Run> runs) {
    colors_[line].runs = std::move(runs);
    colors_[line].colored = true;
}

void ColorCache::Apply(const buffer::Change& change) {
    if (colors_.empty()) {
        return;
    }
    const std::size_t first = text_.LineOfOffset(change.offset);
    const std::size_t last = text_.LineOfOffset(change.offset + change.inserted);
    const std::size_t inserted = last - first + 1;
    // Solved from the line counts, as the change is already in the buffer. Breaking one line of a
    // 10-line text gives inserted = 2 and removed = 2 + 10 - 11 = 1. Adding before subtracting
    // keeps the unsigned value from wrapping.
    const std::size_t removed = inserted + colors_.size() - text_.LineCount();
    std::optional<LineColors> kept_line;
    if (removed == 1 && inserted == 1 && first < colors_.size() && !colors_[first].pieces.empty()) {
        // An edit inside a long line keeps its pieces before the edit and moves those after.
        LineColors& record = colors_[first];
        const std::size_t edit = change.offset - text_.LineStart(first);
        const auto delta = static_cast<std::ptrdiff_t>(change.inserted) -
                           static_cast<std::ptrdiff_t>(change.removed);
        std::vector<ColorPiece> kept_pieces;
        std::size_t from_start = 0;
        for (std::size_t k = 0; k < record.pieces.size(); ++k) {
            ColorPiece& piece = record.pieces[k];
            // The colourer was also shown text past the piece, so the edit must lie at least
            // kLookAhead bytes beyond its end. A piece ending at 8192 is kept for an edit at 8256
            // but not for one at 8255.
            if (k < record.pieces_from_start && piece.end + kLookAhead <= edit) {
                kept_pieces.push_back(std::move(piece));
                from_start = kept_pieces.size();
            } else if (piece.begin >= edit + change.removed + kLookAhead) {
                // The shift is signed because an edit can shorten the line: 3 bytes replaced by 1
                // move a piece from 9000 to 8998. Its runs need no change.
                piece.begin =
                    static_cast<std::size_t>(static_cast<std::ptrdiff_t>(piece.begin) + delta);
                piece.end =
                    static_cast<std::size_t>(static_cast<std::ptrdiff_t>(piece.end) + delta);
                kept_pieces.push_back(std::move(piece));
            }
        }
        // The colored mark stays false even if pieces survive, so EnsureColored visits the line
        // again and checks them.
        kept_line.emplace();
        kept_line->start = record.start;
        kept_line->start_known = record.start_known;
        kept_line->pieces = std::move(kept_pieces);
        kept_line->pieces_from_start = from_start;
    }
    LineColors kept;
    if (first < colors_.size()) {
        kept.start = colors_[first].start;
        kept.start_known = colors_[first].start_known;
    }
    const auto at = colors_.begin() + static_cast<std::ptrdiff_t>(first);
    colors_.erase(at, at + static_cast<std::ptrdiff_t>(std::min(removed, colors_.size() - first)));
    colors_.insert(colors_.begin() + static_cast<std::ptrdiff_t>(first), inserted, LineColors{});
    colors_[first].start = kept.start;
    colors_[first].start_known = kept.start_known;
    if (kept_line) {
        colors_[first] = std::move(*kept_line);
    }
    first_uncolored_ = std::min(first_uncolored_, first);
    if (colorer_ == nullptr) {
        // Runs loaded from RTF do not follow edits: the changed lines show the own colours.
        for (std::size_t line = first; line < first + inserted; ++line) {
            colors_[line].colored = true;
        }
    }
}

bool ColorCache::EnsureColored(std::size_t last, std::size_t within) {
    if (colors_.empty() || colorer_ == nullptr) {
        return false;
    }
    bool restarted = false;
    const std::size_t lines = colors_.size();
    last = std::min(last, lines - 1);
    std::size_t line = first_uncolored_;
    while (line <= last) {
        if (colors_[line].colored) {
            ++line;
            continue;
        }
        LineColors& record = colors_[line];
        const std::size_t begin = text_.LineStart(line);
        const std::size_t end = line + 1 < lines ? text_.LineStart(line + 1) : text_.Length();
        if (!record.start_known) {
            record.start = colorer_->Initial();
            record.start_known = true;
        }
        State next{};
        if (end - begin > kColorPiece) {
            record.runs.clear();
            // A line before the last must be coloured whole, since the next one needs its end
            // state; only the last may stop at `within`. Stopping early leaves the line unmarked,
            // and the next call goes on from its finished pieces.
            if (!ColorPieces(line, line < last ? end - begin : within)) {
                break;
            }
            next = record.pieces.back().after;
        } else {
            // The line may have been long before an edit. Leftover pieces would hide the new runs,
            // because RunsOver prefers pieces.
            record.pieces.clear();
            record.runs.clear();
            const std::string bytes = text_.Substr(begin, end - begin);
            std::size_t stop = 0;
            next = colorer_->Color(bytes, true, bytes.size(), record.start, record.runs, stop);
            record.runs.shrink_to_fit();
        }
        record.colored = true;
        if (line + 1 < lines) {
            LineColors& after = colors_[line + 1];
            if (!after.start_known || after.start != next) {
                // Only a line that had colours counts as restarted; one coloured for the first
                // time has nothing stale on show.
                restarted = restarted || after.colored;
                after.start = next;
                after.start_known = true;
                after.colored = false;
            }
        }
        ++line;
    }
    first_uncolored_ = std::max(first_uncolored_, line);
    return restarted;
}

// Extends the pieces that reach unbroken from the line's start, one per round, until they pass
// `within` or the line's end. Pieces behind them from before an edit serve as places to meet
// again.
bool ColorCache::ColorPieces(std::size_t line, std::size_t within) {
    const std::size_t lines = colors_.size();
    LineColors& record = colors_[line];
    const std::size_t line_start = text_.LineStart(line);
    const std::size_t length =
        (line + 1 < lines ? text_.LineStart(line + 1) : text_.Length()) - line_start;
    std::vector<ColorPiece>& pieces = record.pieces;
    record.pieces_from_start = std::min(record.pieces_from_start, pieces.size());
    for (;;) {
        const std::size_t at =
            record.pieces_from_start > 0 ? pieces[record.pieces_from_start - 1].end : 0;
        if (at >= length) {
            pieces.resize(record.pieces_from_start);
            return true;
        }
        if (at >= within) {
            return false;
        }
        const State state = record.pieces_from_start > 0
                                ? pieces[record.pieces_from_start - 1].after
                                : record.start;
        // A piece coloured before an edit holds from where the new colouring meets its start
        // in the same state: the colouring aims at its start.
        std::size_t stale = record.pieces_from_start;
        // New colouring has run past the start of these older pieces, so they can no longer be met
        // at their beginning.
        while (stale < pieces.size() && pieces[stale].begin < at) {
            ++stale;
        }
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(record.pieces_from_start),
                     pieces.begin() + static_cast<std::ptrdiff_t>(stale));
        std::size_t limit = at + kColorPiece;
        // An older piece up to two piece sizes ahead becomes the target, to give the two a chance
        // to meet. From 8192, one beginning at 20000 sets the limit there instead of at 16384.
        if (record.pieces_from_start < pieces.size() &&
            pieces[record.pieces_from_start].begin <= at + 2 * kColorPiece) {
            limit = pieces[record.pieces_from_start].begin;
        }
        ColorPiece piece;
        piece.begin = at;
        piece.start = state;
        // The first try from 0 shows 8256 bytes for a limit of 8192. If no token ends there, the
        // next shows 16512 for a limit of 16384, and so on up to the line's end.
        for (std::size_t reach = limit - at + kLookAhead;; reach *= 2) {
            const bool to_line_end = at + reach >= length;
            const std::string bytes = text_.Substr(line_start + at, std::min(reach, length - at));
            std::size_t stop = 0;
            piece.runs.clear();
            piece.after =
                colorer_->Color(bytes, to_line_end, to_line_end ? bytes.size() : limit - at, state,
                                piece.runs, stop);
            // A token longer than the text shown is coloured with more of the line.
            if (stop > 0 || to_line_end) {
                piece.end = at + stop;
                break;
            }
            limit = at + 2 * (limit - at);
        }
        // With the line's end in view and nothing consumed, the piece takes the rest of the line;
        // otherwise the loop would stay at the same offset forever.
        if (piece.end == at) {
            piece.end = length;
        }
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(record.pieces_from_start),
                      std::move(piece));
        ++record.pieces_from_start;
        const ColorPiece& made = pieces[record.pieces_from_start - 1];
        // Position and state must both agree. The same offset reached in another state would give
        // other colours, so colouring then goes on through the older pieces.
        if (record.pieces_from_start < pieces.size() &&
            pieces[record.pieces_from_start].begin == made.end &&
            pieces[record.pieces_from_start].start == made.after) {
            record.pieces_from_start = pieces.size();
            if (pieces.back().end < length) {
                continue;
            }
        }
    }
}

// Runs that touch the stretch are returned whole, not cut to it: for 15 to 30, a run covering 10
// to 20 comes back as 10 to 20.
std::vector<ColorCache::Run> ColorCache::RunsOver(std::size_t line, std::size_t from,
                                                  std::size_t to) const {
    std::vector<Run> over;
    if (colors_.empty()) {
        return over;
    }
    const LineColors& record = colors_[line];
    const auto take = [&](const std::vector<Run>& runs, std::size_t base) {
        for (const Run& run : runs) {
            const std::size_t run_from = base + run.Start;
            // Stopping here relies on the runs being in order of their start.
            if (run_from >= to) {
                break;
            }
            if (run_from + run.Length > from) {
                over.push_back({static_cast<std::uint32_t>(run_from), run.Length, run.Format});
            }
        }
    };
    if (record.pieces.empty()) {
        take(record.runs, 0);
        return over;
    }
    // Pieces not yet reached from the line's start are left out, as their start state is still
    // unconfirmed.
    for (std::size_t k = 0; k < record.pieces_from_start && k < record.pieces.size(); ++k) {
        const ColorPiece& piece = record.pieces[k];
        if (piece.end > from && piece.begin < to) {
            take(piece.runs, piece.begin);
        }
    }
    return over;
}

}  // namespace layout
