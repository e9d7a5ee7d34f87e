// The view over the document: the scroll bars, scrolling, keeping the caret in view, and the
// timers of the background count, the caret's blinking and the auto-scroll.

#include <QScrollBar>
#include <QTimerEvent>
#include <algorithm>
#include <limits>
#include <tuple>

#include "editor/rich_edit.h"
#include "editor/rich_edit_internal.h"

using namespace rich_edit_internal;

namespace {

// The caret stops blinking this long after the last input: an idle editor does not wake.
constexpr qint64 kBlinkForMs = 10000;

}  // namespace

std::uint64_t TRichEdit::TopScreenLine() const {
    return screen_.Before(top_line_) + top_sub_;
}

// Counts whole rows only: a height of 100 with rows of 16 gives 6. The floor of 1 keeps the page
// from being zero in a tiny view.
std::size_t TRichEdit::VisibleScreenLines() const {
    return static_cast<std::size_t>(std::max(1, TextArea().height() / line_height_));
}

// Sets both bars from the view's own position. Meanwhile in_scroll_update_ makes scrollContentsBy
// ignore the moves Qt reports, which would otherwise write a bar's value back into top_line_ and
// top_sub_.
void TRichEdit::UpdateScrollBars() {
    in_scroll_update_ = true;
    const auto page = static_cast<int>(VisibleScreenLines());
    const std::uint64_t total = screen_.Total();
    // The highest value shows the last full page: 100 screen lines with a page of 30 give 70. It
    // is capped because Qt's bars hold an int.
    const int maximum = static_cast<int>(
        std::min<std::uint64_t>(std::numeric_limits<int>::max(),
                                total > static_cast<std::uint64_t>(page) ? total - page : 0));
    verticalScrollBar()->setRange(0, maximum);
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);
    // Set after the range, since Qt clamps a value to the range in force.
    verticalScrollBar()->setValue(static_cast<int>(std::min<std::uint64_t>(
        TopScreenLine(), static_cast<std::uint64_t>(std::numeric_limits<int>::max()))));
    if (wrap_) {
        horizontalScrollBar()->setRange(0, 0);
    } else {
        const auto widest = static_cast<int>(std::min<layout::Fixed>(
            widest_ / layout::kUnit + kCaretWidth, std::numeric_limits<int>::max()));
        const int room = std::max(1, TextArea().width());
        horizontalScrollBar()->setRange(0, std::max(0, widest - room));
        horizontalScrollBar()->setPageStep(room);
        horizontalScrollBar()->setSingleStep(std::max(1, line_height_));
    }
    in_scroll_update_ = false;
}

void TRichEdit::ScrollToScreenLine(std::uint64_t screen_line) {
    auto [line, sub] = screen_.Find(screen_line);
    EnsureCounted(line);
    // Counting the line can replace an estimate, after which the same screen line may fall
    // elsewhere, so it is looked up again.
    std::tie(line, sub) = screen_.Find(screen_line);
    const std::size_t old_line = top_line_;
    const std::uint32_t old_sub = top_sub_;
    top_line_ = line;
    top_sub_ = sub;
    // The top is moved first because the bars take their value from it.
    UpdateScrollBars();
    ShowScrolledFrom(old_line, old_sub);
}

void TRichEdit::scrollContentsBy(int dx, int) {
    if (in_scroll_update_) {
        return;
    }
    const std::size_t old_line = top_line_;
    const std::uint32_t old_sub = top_sub_;
    const auto [line, sub] = screen_.Find(static_cast<std::uint64_t>(verticalScrollBar()->value()));
    top_line_ = line;
    top_sub_ = sub;
    // ShowScrolledFrom moves pixels only up or down, so a sideways move repaints the whole
    // viewport.
    if (dx != 0) {
        viewport()->update();
        return;
    }
    ShowScrolledFrom(old_line, old_sub);
}

std::optional<std::int64_t> TRichEdit::RowsFrom(std::size_t line, std::uint32_t sub,
                                                std::int64_t limit) const {
    // Counted over the screen lines as they are laid out for painting, which an estimate of a
    // line not yet laid out may differ from.
    const bool down = std::tie(top_line_, top_sub_) >= std::tie(line, sub);
    std::size_t from_line = down ? line : top_line_;
    std::int64_t rows = -static_cast<std::int64_t>(down ? sub : top_sub_);
    const std::size_t to_line = down ? top_line_ : line;
    for (; from_line < to_line; ++from_line) {
        rows += static_cast<std::int64_t>(ScreenLinesOf(from_line));
        // What is still to be added is never negative, so the walk can end here and a long jump
        // does not lay out every line between.
        if (rows > limit) {
            return std::nullopt;
        }
    }
    rows += static_cast<std::int64_t>(down ? top_sub_ : sub);
    if (rows > limit) {
        return std::nullopt;
    }
    return down ? rows : -rows;
}

void TRichEdit::ShowScrolledFrom(std::size_t line, std::uint32_t sub) {
    const QRect area = TextArea().intersected(viewport()->rect());
    const auto full_rows = static_cast<std::int64_t>(area.height() / line_height_);
    // The limit keeps at least one full row on screen; after a longer move there is nothing to
    // shift and everything is repainted.
    const std::optional<std::int64_t> rows = RowsFrom(line, sub, full_rows - 1);
    if (!rows || *rows <= -full_rows || area.isEmpty()) {
        viewport()->update();
        return;
    }
    if (*rows == 0) {
        return;
    }
    // The pixels on screen move; only the rows that come into view are painted. A row the
    // bottom edge cut off moves up with the part of it that was painted, and the rest of it
    // comes into view.
    viewport()->scroll(0, static_cast<int>(-*rows) * line_height_, area);
}

void TRichEdit::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // With wrapping, the width decides where lines break, so they are laid out again.
    if (wrap_) {
        Relayout();
    } else {
        UpdateScrollBars();
    }
}

void TRichEdit::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // A new widget font reaches the text only while there is neither a colourer nor any colours.
    if (event->type() == QEvent::FontChange && colorer_ == nullptr && colors_.empty()) {
        display_font_ = font();
        UpdateMetrics();
    }
}

void TRichEdit::timerEvent(QTimerEvent* event) {
    if (event->timerId() == background_timer_.timerId()) {
        BackgroundStep();
    } else if (event->timerId() == blink_timer_.timerId()) {
        if (since_input_.elapsed() > kBlinkForMs) {
            blink_timer_.stop();
            caret_shown_ = true;
        } else {
            caret_shown_ = !caret_shown_;
        }
        viewport()->update(CaretRect(static_cast<int>(caret_)).adjusted(-1, 0, 1, 0));
    } else if (event->timerId() == auto_scroll_timer_.timerId()) {
        const QRect area = TextArea();
        if (auto_scroll_point_.y() < area.top()) {
            LineScroll(-1);
        } else if (auto_scroll_point_.y() > area.bottom()) {
            LineScroll(1);
        }
        if (!wrap_) {
            QScrollBar* bar = horizontalScrollBar();
            if (auto_scroll_point_.x() < area.left()) {
                bar->setValue(bar->value() - line_height_);
            } else if (auto_scroll_point_.x() > area.right()) {
                bar->setValue(bar->value() + line_height_);
            }
        }
        // Comes after the scrolling, so that the selection extends to the text now under the
        // point, even while the mouse rests.
        DragSelectionTo(OffsetAt(auto_scroll_point_));
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void TRichEdit::EnsureCaretVisible() {
    const auto [line, sub] = ScreenPosition(caret_);
    EnsureCounted(line);
    const std::uint64_t row = screen_.Before(line) + sub;
    const std::uint64_t top = TopScreenLine();
    const std::size_t page = VisibleScreenLines();
    if (row < top) {
        ScrollToScreenLine(row);
    } else if (row >= top + page) {
        // Makes the caret's row the last whole one: row 17 with a page of 5 puts row 13 on top.
        ScrollToScreenLine(row - page + 1);
    } else {
        UpdateScrollBars();
    }
    if (!wrap_) {
        const layout::Fixed x = XOf(line, caret_);
        // Widened before the bars are updated, or setValue below could be clamped short of a caret
        // beyond the widest line known so far.
        widest_ = std::max(widest_, x);
        UpdateScrollBars();
        const int caret_x = static_cast<int>(x / layout::kUnit);
        QScrollBar* bar = horizontalScrollBar();
        const int width = std::max(1, TextArea().width());
        if (caret_x < bar->value()) {
            bar->setValue(std::max(0, caret_x - width / 4));
        } else if (caret_x >= bar->value() + width - kCaretWidth) {
            // Leaves a quarter of the width beyond the caret, so that typing on does not scroll at
            // each character: a caret at 1000 in a width of 400 asks for 700.
            bar->setValue(caret_x - width + width / 4);
        }
    }
}
