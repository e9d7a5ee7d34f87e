// The editor's marks: words a marker picks out on the lines in view, drawn as a wavy line.

#include <QPainter>
#include <QPolygonF>

#include "editor/rich_edit.h"

namespace {

// How far a screen line's stretch reaches into its neighbours for the ends of its first and
// last words.
constexpr std::size_t kWordReach = 64;
// Exactly this colour, drawn without smoothing: nothing else on the screen has it.
const QColor kMarkColor(230, 16, 16);

// Only these four bytes end a word here; punctuation counts as part of it.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// Only the pointer is kept, so the marker has to outlive its use here. Null turns the marks off.
void TRichEdit::SetMarker(TTextMarker* marker) {
    marker_ = marker;
    viewport()->update();
}

// Marks are not stored: each paint asks the marker again through MarksOver, so a repaint is all
// that is needed.
void TRichEdit::MarksChanged() {
    if (marker_ != nullptr) {
        viewport()->update();
    }
}

// Both ends are held inside the document: with 10 bytes, -3 to 4 gives the first four and 7 to 50
// the last three. A reversed range gives an empty string.
std::string TRichEdit::TextRange(int start, int end) const {
    const auto length = buffer_.Length();
    const std::size_t from = std::min<std::size_t>(std::max(0, start), length);
    const std::size_t to = std::min<std::size_t>(std::max(0, end), length);
    return from < to ? LineBytes(from, to) : std::string();
}

// Returns document offsets of the marks that touch the slice. A mark may reach past the slice's
// edges, since words cut by wrapping are looked at whole.
std::vector<std::pair<std::size_t, std::size_t>> TRichEdit::MarksOver(
    const ScreenSlice& slice) const {
    std::vector<std::pair<std::size_t, std::size_t>> result;
    if (marker_ == nullptr) {
        return result;
    }
    const std::size_t line_start = buffer_.LineStart(slice.line);
    const std::size_t line_end = buffer_.LineEnd(slice.line);
    // The inner minimum keeps the unsigned subtraction inside the line: 20 bytes into it, the
    // reach back is 20, not 64.
    const std::size_t from = slice.begin - std::min(slice.begin - line_start, kWordReach);
    const std::size_t to = std::min(line_end, slice.end + kWordReach);
    std::string text = LineBytes(from, to);
    // Widened to the blanks around the screen line, so a word cut by the stretch's end is
    // left whole or left out.
    std::size_t begin = slice.begin - from;
    while (begin > 0 && !IsBlank(text[begin - 1])) {
        --begin;
    }
    // No blank was found back to the stretch's start, and the line goes on before it, so the first
    // word is incomplete. It is skipped rather than judged by its tail.
    if (begin == 0 && from > line_start) {
        while (begin < text.size() && !IsBlank(text[begin])) {
            ++begin;
        }
    }
    std::size_t end = slice.end - from;
    while (end < text.size() && !IsBlank(text[end])) {
        ++end;
    }
    // The same at the other end: a last word that may go on past the stretch is dropped.
    if (end == text.size() && to < line_end) {
        while (end > begin && !IsBlank(text[end - 1])) {
            --end;
        }
    }
    if (begin >= end) {
        return result;
    }
    if (colors_.Colorer() != nullptr && colors_.Active()) {
        for (const TLineColorer::Run& run :
             colors_.RunsOver(slice.line, from + begin - line_start, from + end - line_start)) {
            if (!colors_.Colorer()->IsProse(run.Format)) {
                const std::size_t run_from = std::max<std::size_t>(line_start + run.Start, from);
                const std::size_t run_to =
                    std::min<std::size_t>(line_start + run.Start + run.Length, to);
                for (std::size_t at = run_from; at < run_to; ++at) {
                    // Text the colourer does not call prose is blanked byte for byte instead of
                    // removed, so the marker's positions still fit the line.
                    text[at - from] = ' ';
                }
            }
        }
    }
    std::vector<TTextMarker::Mark> marks;
    marker_->MarkText(std::string_view(text).substr(begin, end - begin), marks);
    for (const TTextMarker::Mark& mark : marks) {
        // The marker counts from the start of the piece it was given: with from 36, begin 10 and a
        // mark at 5, the word starts at 51.
        const std::size_t mark_from = from + begin + mark.Start;
        const std::size_t mark_to = mark_from + mark.Length;
        // The widening can bring in words that lie wholly on a neighbouring screen line; those are
        // left to that line.
        if (mark_to > slice.begin && mark_from < slice.end) {
            result.emplace_back(mark_from, mark_to);
        }
    }
    return result;
}

void TRichEdit::PaintMarks(QPainter& painter, const PlacedSlice& placed, int y) const {
    const ScreenSlice& slice = placed.slice;
    const auto marks = MarksOver(slice);
    if (marks.empty()) {
        return;
    }
    // Two pixels of wave under the baseline, inside the line's own height.
    const qreal top = std::min<qreal>(y + glyphs_.ascent + 1, y + line_height_ - 3);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kMarkColor, 1));
    for (const auto& [mark_from, mark_to] : marks) {
        // Marks are cut to the slice before they index placed.x, which needs one entry more than
        // the slice has bytes, for its right edge.
        const std::size_t a = std::max(mark_from, slice.begin) - slice.begin;
        const std::size_t b = std::min(mark_to, slice.end) - slice.begin;
        const qreal left = placed.x[a];
        const qreal right = placed.x[b];
        QPolygonF wave;
        bool down = false;
        // A point every 2 pixels, alternately high and low, and a last one exactly at the right
        // edge: from 10 to 15 the points are at 10, 12, 14 and 15.
        for (qreal x = left; x < right; x += 2) {
            wave.append(QPointF(x, down ? top + 2 : top));
            down = !down;
        }
        wave.append(QPointF(right, down ? top + 2 : top));
        painter.drawPolyline(wave);
    }
    painter.restore();
}

std::optional<std::pair<int, int>> TRichEdit::MarkAt(const QPoint& point) const {
    if (marker_ == nullptr) {
        return std::nullopt;
    }
    const std::size_t offset = OffsetAt(point);
    const auto [line, sub] = ScreenPosition(offset);
    for (const auto& [from, to] : MarksOver(SliceOf(line, sub))) {
        // Both ends count, so a point that resolves to the offset just after a word's last letter
        // still finds its mark.
        if (offset >= from && offset <= to) {
            return std::make_pair(static_cast<int>(from), static_cast<int>(to));
        }
    }
    return std::nullopt;
}
