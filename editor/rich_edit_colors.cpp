// The colour cache: runs per line from a colourer, resumed from the state a line starts in, and
// a long line coloured in pieces as far as it is shown.

#include <algorithm>

#include "editor/rich_edit.h"
#include "editor/rich_edit_internal.h"

using namespace rich_edit_internal;

namespace {

// A line longer than this is coloured in pieces of about this size, as far as it is in view.
constexpr std::size_t kColorPiece = 8192;

}  // namespace

// Colours the document line by line, carrying the colourer's state from the end of one line to the
// start of the next. SetColorer clears what was there and sets up one record per line, with the
// starting state known for the first line alone. EnsureColored then works forward from
// first_uncolored_ and leaves long lines to ColorPieces, which may stop partway. RunsOver reads
// the records and colours nothing itself, so EnsureColored has to have reached the wanted stretch
// first.
void TRichEdit::ResetColors() {
    const bool had = !colors_.empty() || colorer_ != nullptr;
    colorer_ = nullptr;
    colors_.clear();
    formats_.clear();
    first_uncolored_ = 0;
    // `had` is taken before the clearing, which would make it false; with no colouring before, the
    // font and its metrics stay as they are.
    if (had) {
        display_font_ = font();
        UpdateMetrics();
    }
}

void TRichEdit::SetColorer(TLineColorer* colorer, std::vector<QTextCharFormat> formats,
                           const QFont& font) {
    ResetColors();
    if (colorer == nullptr) {
        return;
    }
    colorer_ = colorer;
    formats_ = std::move(formats);
    colors_.assign(line_count_, LineColors{});
    colors_[0].start = colorer_->Initial();
    colors_[0].start_known = true;
    first_uncolored_ = 0;
    // Attributes that `font` leaves unset come from the widget's font, so the default argument
    // gives the widget's own.
    display_font_ = font.resolve(this->font());
    UpdateMetrics();
}

// Lines before `last` are coloured to their end, because the line after needs their closing state;
// a long line at `last` is coloured only as far as `within` bytes from its start.
void TRichEdit::EnsureColored(std::size_t last, std::size_t within) const {
    if (colors_.empty() || colorer_ == nullptr) {
        return;
    }
    last = std::min(last, line_count_ - 1);
    std::size_t line = first_uncolored_;
    while (line <= last) {
        if (colors_[line].colored) {
            ++line;
            continue;
        }
        LineColors& record = colors_[line];
        const std::size_t begin = buffer_.LineStart(line);
        const std::size_t end =
            line + 1 < line_count_ ? buffer_.LineStart(line + 1) : buffer_.Length();
        if (!record.start_known) {
            record.start = colorer_->Initial();
            record.start_known = true;
        }
        TLineColorer::State next{};
        if (end - begin > kColorPiece) {
            record.runs.clear();
            // Stopping here leaves the line unmarked and first_uncolored_ on it, so a later call
            // goes on with its next piece.
            if (!ColorPieces(line, line < last ? end - begin : within)) {
                break;
            }
            next = record.pieces.back().after;
        } else {
            record.pieces.clear();
            record.runs.clear();
            const std::string bytes = buffer_.Substr(begin, end - begin);
            std::size_t stop = 0;
            next = colorer_->Color(bytes, true, bytes.size(), record.start, record.runs, stop);
            record.runs.shrink_to_fit();
        }
        record.colored = true;
        if (line + 1 < line_count_) {
            LineColors& after = colors_[line + 1];
            // If the next line already started from this state, its colours still hold and the
            // loop passes over it; otherwise it is marked for colouring anew, even when it lies
            // after `last`.
            if (!after.start_known || after.start != next) {
                after.start = next;
                after.start_known = true;
                after.colored = false;
            }
        }
        ++line;
    }
    first_uncolored_ = std::max(first_uncolored_, line);
}

// Returns true once the whole line is coloured, false when it stops at `within`. The first
// pieces_from_start pieces are valid; those behind them are left from an earlier colouring, to be
// joined on or dropped.
bool TRichEdit::ColorPieces(std::size_t line, std::size_t within) const {
    LineColors& record = colors_[line];
    const std::size_t line_start = buffer_.LineStart(line);
    const std::size_t length =
        (line + 1 < line_count_ ? buffer_.LineStart(line + 1) : buffer_.Length()) - line_start;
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
        const TLineColorer::State state = record.pieces_from_start > 0
                                              ? pieces[record.pieces_from_start - 1].after
                                              : record.start;
        // A piece coloured before an edit holds from where the new colouring meets its start
        // in the same state: the colouring aims at its start.
        std::size_t stale = record.pieces_from_start;
        while (stale < pieces.size() && pieces[stale].begin < at) {
            ++stale;
        }
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(record.pieces_from_start),
                     pieces.begin() + static_cast<std::ptrdiff_t>(stale));
        // With `at` 8192, an old piece beginning at 20000 is within two pieces (24576) and becomes
        // the limit; one beginning at 30000 is too far, and the limit stays 16384.
        std::size_t limit = at + kColorPiece;
        if (record.pieces_from_start < pieces.size() &&
            pieces[record.pieces_from_start].begin <= at + 2 * kColorPiece) {
            limit = pieces[record.pieces_from_start].begin;
        }
        ColorPiece piece;
        piece.begin = at;
        piece.start = state;
        // Text past the limit is read too, so the colourer sees what follows it. Another try
        // starts over from `at` with twice the reach and a limit twice as far away: with `at`
        // 8192, 16384 becomes 24576.
        for (std::size_t reach = limit - at + kLookAhead;; reach *= 2) {
            const bool to_line_end = at + reach >= length;
            const std::string bytes = buffer_.Substr(line_start + at, std::min(reach, length - at));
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
        // If the colourer stops at 0 with the line's end in sight, the rest of the line becomes
        // one piece; otherwise the loop would start again at the same place.
        if (piece.end == at) {
            piece.end = length;
        }
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(record.pieces_from_start),
                      std::move(piece));
        ++record.pieces_from_start;
        const ColorPiece& made = pieces[record.pieces_from_start - 1];
        if (record.pieces_from_start < pieces.size() &&
            pieces[record.pieces_from_start].begin == made.end &&
            pieces[record.pieces_from_start].start == made.after) {
            // The old pieces follow on from one another, so once the first of them begins where
            // this piece ended, and in the same state, the rest are counted as valid without being
            // coloured again.
            record.pieces_from_start = pieces.size();
            if (pieces.back().end < length) {
                continue;
            }
        }
    }
}

// `from`, `to` and the starts returned count from the line's start. A run that overlaps the range
// in part is returned whole, not cut to it.
std::vector<TLineColorer::Run> TRichEdit::RunsOver(std::size_t line, std::size_t from,
                                                   std::size_t to) const {
    std::vector<TLineColorer::Run> over;
    if (colors_.empty()) {
        return over;
    }
    const LineColors& record = colors_[line];
    const auto take = [&](const std::vector<TLineColorer::Run>& runs, std::size_t base) {
        for (const TLineColorer::Run& run : runs) {
            // Runs of a piece count from the piece's beginning: a run at 10 in a piece beginning
            // at 8192 stands at 8202. Leaving the loop at `to` relies on the runs being in
            // ascending order.
            const std::size_t run_from = base + run.Start;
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
    // Pieces past pieces_from_start may describe the text as it was before an edit, so they are
    // left out.
    for (std::size_t k = 0; k < record.pieces_from_start && k < record.pieces.size(); ++k) {
        const ColorPiece& piece = record.pieces[k];
        if (piece.end > from && piece.begin < to) {
            take(piece.runs, piece.begin);
        }
    }
    return over;
}
