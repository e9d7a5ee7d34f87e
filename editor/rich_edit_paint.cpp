// Painting: a screen line placed from the glyph table (or the text engine), drawn in its
// colours with the selection and the caret, and the hit tests that use the same placing.

#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "editor/rich_edit.h"
#include "editor/rich_edit_internal.h"

using namespace rich_edit_internal;

// Works out where every byte of a screen line stands. The result's x holds one entry more than
// there are bytes, in viewport coordinates, so x[n] is the right end and exists even for an empty
// line. PaintSlice, CaretX and NearestIn all go by it, which keeps the drawn text, the caret and
// the mouse hits in step.
TRichEdit::PlacedSlice TRichEdit::Place(const ScreenSlice& slice) const {
    PlacedSlice placed;
    placed.slice = slice;
    placed.bytes = LineBytes(slice.begin, slice.end);
    const std::string& bytes = placed.bytes;
    const std::size_t n = bytes.size();
    // One byte that the table cannot draw sends the whole line to the text engine; an empty line
    // takes the glyph way. The cast matters where char is signed, as a byte above 127 would
    // otherwise be a negative index.
    placed.glyphs = std::all_of(bytes.begin(), bytes.end(), [&](char c) {
        return c == '\t' || glyphs_.drawable[static_cast<unsigned char>(c)];
    });
    // Blanks at the end do not count when a wrapped line is aligned: "ab  " is centred by the
    // width of "ab". Their positions are still worked out, so the caret can stand among them.
    std::size_t trimmed = n;
    while (trimmed > 0 && (bytes[trimmed - 1] == ' ' || bytes[trimmed - 1] == '\t')) {
        --trimmed;
    }
    std::vector<qreal> along(n + 1);
    if (placed.glyphs) {
        // The advance is given the position reached so far, which tabs need, so an unwrapped slice
        // starts from its true place in the line. Taking the origin off again makes the entries
        // start at zero.
        layout::Fixed x = wrap_ ? 0 : slice.x;
        const layout::Fixed origin = x;
        for (std::size_t i = 0; i < n; ++i) {
            along[i] = static_cast<qreal>(x - origin) / layout::kUnit;
            x = metrics_.Advance(x, bytes[i]);
        }
        along[n] = static_cast<qreal>(x - origin) / layout::kUnit;
    } else {
        // The loop below asks for cursor positions by byte index, so the widget text must keep one
        // character for each byte. Putting one mark in place of each zero byte keeps that count.
        placed.text_layout = std::make_unique<QTextLayout>(
            ToWidgetText(bytes).replace(QChar(u'\0'), QChar(kZeroMark)), display_font_);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTabStopDistance(static_cast<qreal>(metrics_.tab) / layout::kUnit);
        placed.text_layout->setTextOption(option);
        placed.text_layout->beginLayout();
        QTextLine line = placed.text_layout->createLine();
        line.setLineWidth(1e9);
        line.setPosition(QPointF(0, 0));
        placed.text_layout->endLayout();
        for (std::size_t i = 0; i <= n; ++i) {
            along[i] = line.cursorToX(static_cast<int>(i));
        }
    }
    // Alignment places a wrapped screen line by its own width, a line without wrap by the
    // whole line's.
    const QRect area = TextArea();
    // The caret's width is held back so that a caret behind the last character of a right-aligned
    // line still fits in the area.
    const int room = area.width() - kCaretWidth;
    qreal width = along[trimmed];
    qreal base = area.left();
    if (!wrap_) {
        // Without wrap the slice may be a piece from the middle of a long line. If it begins 300
        // pixels along and the view is scrolled by 120, it is placed 180 to the right of the
        // area's left edge.
        const layout::LayoutCache::LineLayout& laid = layout_.LaidOut(slice.line);
        width = static_cast<qreal>(laid.width) / layout::kUnit;
        base += static_cast<qreal>(slice.x) / layout::kUnit - horizontalScrollBar()->value();
    }
    switch (alignment_) {
        case TAlignment::Left:
            break;
        case TAlignment::Center:
            // A line wider than the room would give a negative shift; zero keeps its start at the
            // left edge, where scrolling can reach it. Rounding down makes the shift whole pixels:
            // room 101 and width 50 give 25, not 25.5.
            base += std::max<qreal>(0, std::floor((room - width) / 2));
            break;
        case TAlignment::Right:
            base += std::max<qreal>(0, room - width);
            break;
    }
    placed.left = base;
    placed.x = std::move(along);
    for (qreal& x : placed.x) {
        x += base;
    }
    return placed;
}

// Backgrounds are filled before the text is drawn, or they would cover it. Offsets of the
// selection count from the document's start, while the positions and colours below count from the
// slice's start.
void TRichEdit::PaintSlice(QPainter& painter, const PlacedSlice& placed, int y,
                           const QBrush& selected_background, const QColor& selected_text) const {
    const ScreenSlice& slice = placed.slice;
    const std::size_t n = placed.bytes.size();
    const std::size_t sel_begin = SelectionBegin();
    const std::size_t sel_end = SelectionEnd();
    // Both ends at n mean that nothing here is selected, as every index looked up below is smaller
    // than n. For a slice of 10 to 20 and a selection of 5 to 14 they become 0 and 4.
    std::size_t sel_from = n;
    std::size_t sel_to = n;
    if (sel_begin < sel_end && sel_begin <= slice.end && sel_end >= slice.begin) {
        sel_from = std::max(sel_begin, slice.begin) - slice.begin;
        sel_to = std::min(sel_end, slice.end) - slice.begin;
        if (sel_from < sel_to) {
            painter.fillRect(
                QRectF(placed.x[sel_from], y, placed.x[sel_to] - placed.x[sel_from], line_height_),
                selected_background);
        }
        // A selected line break shows as a little selected space at the line's end.
        const std::size_t line_end = buffer_.LineEnd(slice.line);
        // With the line's text ending at 20, a selection up to 20 does not reach the break and
        // gets no extra space, while one up to 22 does. A screen line that ends by wrapping has no
        // break to show.
        if (slice.end == line_end && sel_end > line_end && sel_begin <= line_end) {
            painter.fillRect(QRectF(placed.x[n], y, line_height_ / 3.0, line_height_),
                             selected_background);
        }
    }
    // The colour of every character: the runs of its line, or the editor's own.
    const std::size_t line_start = buffer_.LineStart(slice.line);
    const std::vector<TLineColorer::Run> shown =
        colors_.RunsOver(slice.line, slice.begin - line_start, slice.end - line_start);
    const std::vector<TLineColorer::Run>* runs = shown.empty() ? nullptr : &shown;
    // This index only moves forward, so color_at must be asked for characters in rising order.
    // Both loops below do so; asking for the same one twice is fine.
    std::size_t next_run = 0;
    const auto color_at = [&](std::size_t i) -> QColor {
        if (i >= sel_from && i < sel_to) {
            return selected_text;
        }
        if (runs != nullptr) {
            const std::size_t within = slice.begin - line_start + i;
            while (next_run < runs->size() &&
                   (*runs)[next_run].Start + (*runs)[next_run].Length <= within) {
                ++next_run;
            }
            // Gaps between runs, and runs whose format number lies beyond the table, fall through
            // to the editor's own colour.
            if (next_run < runs->size() && (*runs)[next_run].Start <= within &&
                (*runs)[next_run].Format < formats_.size()) {
                return formats_[(*runs)[next_run].Format].foreground().color();
            }
        }
        return FontColor();
    };
    if (!placed.glyphs) {
        QList<QTextLayout::FormatRange> ranges;
        for (std::size_t i = 0; i < n;) {
            const QColor color = color_at(i);
            std::size_t j = i + 1;
            while (j < n && color_at(j) == color) {
                ++j;
            }
            QTextCharFormat format;
            format.setForeground(color);
            ranges.append({static_cast<int>(i), static_cast<int>(j - i), format});
            i = j;
        }
        placed.text_layout->draw(&painter, QPointF(placed.left, y), ranges);
        return;
    }
    // Runs of glyphs in one colour, straight from the glyph table: no shaping. Only the glyphs
    // near the part repainted are handed on, as a keystroke repaints little of its line; a
    // glyph's ink may reach past its advance.
    QList<quint32> indexes;
    QList<QPointF> positions;
    // A glyph run is placed by its baseline, not its top, so the ascent is added to the row's y.
    const qreal baseline = y + glyphs_.ascent;
    const QRectF clip = painter.clipBoundingRect();
    const qreal from_x = clip.left() - line_height_;
    const qreal to_x = clip.right() + line_height_;
    for (std::size_t i = 0; i < n;) {
        const QColor color = color_at(i);
        indexes.clear();
        positions.clear();
        std::size_t j = i;
        // The first character is taken without comparing, so every pass moves on by at least one
        // and the outer loop must end.
        for (; j < n && (j == i || color_at(j) == color); ++j) {
            const auto c = static_cast<unsigned char>(placed.bytes[j]);
            // Blanks need no ink but stay in the run. Each glyph carries its own x, so leaving
            // some out does not shift the others.
            if (c != ' ' && c != '\t' && placed.x[j] >= from_x && placed.x[j] <= to_x) {
                indexes.append(glyphs_.index[c]);
                positions.append(QPointF(placed.x[j], 0));
            }
        }
        if (!indexes.isEmpty()) {
            QGlyphRun run;
            run.setRawFont(glyphs_.font);
            run.setGlyphIndexes(indexes);
            run.setPositions(positions);
            painter.setPen(color);
            painter.drawGlyphRun(QPointF(0, baseline), run);
        }
        i = j;
    }
}

void TRichEdit::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // The margins around the formatting rectangle are the editor's background too.
    painter.fillRect(event->rect(), Color());
    const QRect area = TextArea();
    // The clip is set after the background fill: the margins get their colour, but text scrolled
    // sideways cannot be drawn into them.
    painter.setClipRect(area.intersected(viewport()->rect()).intersected(event->rect()));
    layout_.Trim(4096);
    const int bottom = area.top() + area.height();
    const bool focused = hasFocus();
    const QPalette& colors = palette();
    const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
    const QBrush selected_background = colors.brush(group, QPalette::Highlight);
    const QColor selected_text = colors.color(group, QPalette::HighlightedText);
    if (colors_.Active()) {
        // The lines in view are coloured together, so one pass of the colourer covers them; of
        // a long line, only as far as it is shown.
        std::size_t line = top_line_;
        std::uint32_t sub = top_sub_;
        std::size_t shown_to = 0;
        // Walks the rows in view to find the last line to colour and how far along it is shown. A
        // step to the next line happens only if there is one, so line stays a valid index, and
        // shown_to starts again from zero there. This has to come before the rows are painted, as
        // PaintSlice reads the colours.
        for (std::size_t row = 0; row < VisibleScreenLines() && line < buffer_.LineCount(); ++row) {
            const ScreenSlice slice = SliceOf(line, sub);
            shown_to = slice.end - buffer_.LineStart(line);
            if (++sub >= layout_.ScreenLinesOf(line) && line + 1 < buffer_.LineCount()) {
                sub = 0;
                ++line;
                shown_to = 0;
            }
        }
        if (colors_.EnsureColored(line, shown_to + layout::ColorCache::kLookAhead)) {
            // An edit changed how the lines after it start: they are painted again too, not only
            // the rows the edit touched.
            viewport()->update();
        }
    }
    std::size_t line = top_line_;
    std::uint32_t sub = top_sub_;
    for (int y = area.top(); y < bottom && line < buffer_.LineCount(); y += line_height_) {
        const ScreenSlice slice = SliceOf(line, sub);
        // Rows outside the repainted part are not placed or drawn, but the line and the screen
        // line below still advance past them.
        if (y + line_height_ > event->rect().top() && y <= event->rect().bottom()) {
            const PlacedSlice placed = Place(slice);
            PaintSlice(painter, placed, y, selected_background, selected_text);
            PaintMarks(painter, placed, y);
            const bool last_screen_line = slice.end == buffer_.LineEnd(line);
            // Where a line wraps, one offset is both the end of a row and the start of the next.
            // With rows 0 to 10 and 10 to 15 of one line, offset 10 belongs to the second row and
            // 15 to it as well, as the line ends there. Without this rule the caret would show
            // twice.
            const auto holds = [&](std::size_t offset) {
                return offset >= slice.begin &&
                       (offset < slice.end || (offset == slice.end && last_screen_line));
            };
            if (focused && caret_shown_ && holds(caret_)) {
                const qreal x = placed.x[caret_ - slice.begin];
                painter.fillRect(QRectF(x, y, kCaretWidth, line_height_), FontColor());
                // Text still being composed by the input method is painted over what follows the
                // caret, on its own background and underlined; the line is not laid out anew for
                // it.
                if (!preedit_.isEmpty()) {
                    QTextLayout pre(preedit_, display_font_);
                    pre.beginLayout();
                    pre.createLine().setLineWidth(1e9);
                    pre.endLayout();
                    const QRectF box(x, y, pre.lineAt(0).naturalTextWidth(), line_height_);
                    painter.fillRect(box, Color());
                    painter.setPen(FontColor());
                    pre.draw(&painter, QPointF(x, y));
                    painter.drawLine(box.bottomLeft(), box.bottomRight());
                }
            }
            if (holds(drop_caret_)) {
                painter.fillRect(
                    QRectF(placed.x[drop_caret_ - slice.begin], y, kCaretWidth, line_height_),
                    FontColor());
            }
        }
        if (++sub >= layout_.ScreenLinesOf(line)) {
            sub = 0;
            ++line;
        }
    }
}

// An offset outside the slice is taken to its nearer end, which keeps the index within the
// positions.
int TRichEdit::CaretX(const ScreenSlice& slice, std::size_t offset) const {
    const PlacedSlice placed = Place(slice);
    return static_cast<int>(
        std::lround(placed.x[std::clamp(offset, slice.begin, slice.end) - slice.begin]));
}

std::size_t TRichEdit::NearestIn(const ScreenSlice& slice, int x) const {
    const PlacedSlice placed = Place(slice);
    const std::vector<qreal>& along = placed.x;
    std::size_t i = 0;
    // The boundary is picked by the middle of each character. With positions 0, 10 and 20, an x of
    // 4 gives the first boundary, 5 to 14 the second and 15 or more the last; an x left of the
    // text gives the first.
    while (i + 1 < along.size() && (along[i] + along[i + 1]) / 2 <= x) {
        ++i;
    }
    std::size_t offset = slice.begin + i;
    // A place past the end of a wrapped screen line stays on it, before the next one's start.
    if (offset == slice.end && slice.end != buffer_.LineEnd(slice.line) && offset > slice.begin) {
        --offset;
    }
    return Snap(offset);
}

QRect TRichEdit::CaretRect(int offset) const {
    const std::size_t at = Snap(static_cast<std::size_t>(std::max(0, offset)));
    const auto [line, sub] = ScreenPosition(at);
    const std::uint64_t top = TopScreenLine();
    const std::uint64_t row = layout_.Screen().Before(line) + sub;
    const ScreenSlice slice = SliceOf(line, sub);
    const int y = TextArea().top() + static_cast<int>(static_cast<std::int64_t>(row) -
                                                      static_cast<std::int64_t>(top)) *
                                         line_height_;
    return QRect(CaretX(slice, at), y, kCaretWidth, line_height_);
}

std::size_t TRichEdit::OffsetAt(const QPoint& point) const {
    const int y = point.y() - TextArea().top();
    const int rows = y < 0 ? (y - line_height_ + 1) / line_height_ : y / line_height_;
    const std::int64_t target = static_cast<std::int64_t>(TopScreenLine()) + rows;
    const auto [line, sub] =
        layout_.Screen().Find(static_cast<std::uint64_t>(std::max<std::int64_t>(0, target)));
    return NearestIn(SliceOf(line, sub), point.x());
}
