// Mouse input: clicks, selecting by characters, words and lines, the auto-scroll, and drag and
// drop of text and of files.

#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleHints>
#include <QUrl>
#include <limits>
#include <tuple>

#include "editor/rich_edit.h"
#include "editor/rich_edit_internal.h"

using namespace rich_edit_internal;

namespace {

// A null pointer, data without URLs and data with nothing but web links all give an empty list,
// and the callers read an empty list as "no files here". The drag handlers and dropEvent all ask
// this first, so a drag holding a local file is treated as files even if it carries text as well.
QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (data == nullptr || !data->hasUrls()) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            files.append(url.toLocalFile());
        }
    }
    return files;
}

}  // namespace

void TRichEdit::mousePressEvent(QMouseEvent* event) {
    RestartBlink();
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // Qt sends the second press of a double click to mouseDoubleClickEvent, which sets
        // click_count_ to 2, so the third press arrives here. It counts as repeated if it is quick
        // enough and close enough to the last click; isValid() comes first because the timer has
        // not run before the first click.
        const bool repeated =
            last_click_.isValid() &&
            last_click_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
            (point - last_click_point_).manhattanLength() <
                QGuiApplication::styleHints()->startDragDistance();
        if (repeated && click_count_ == 2) {
            // A third click selects the line.
            std::tie(unit_begin_, unit_end_) = LineAround(OffsetAt(point));
            select_unit_ = TSelectUnit::Line;
            anchor_ = unit_begin_;
            caret_ = unit_end_;
            click_count_ = 3;
            selecting_ = true;
            UpdatePrimarySelection();
            viewport()->update();
        } else {
            click_count_ = 1;
            const std::size_t offset = OffsetAt(point);
            const bool extend = event->modifiers() & Qt::ShiftModifier;
            // Shift+click goes on by words or lines while the selection still holds what the
            // double or triple click selected.
            if (!extend || SelectionBegin() > unit_begin_ || SelectionEnd() < unit_end_ ||
                unit_end_ > buffer_.Length()) {
                // With a word at 4 to 9 double-clicked, a selection of 4 to 12 still holds it and
                // Shift+click goes on by words. A selection of 6 to 12 does not, nor does a text
                // now shorter than 9, so the stale unit is dropped and single characters count
                // again.
                select_unit_ = TSelectUnit::Character;
            }
            if (!extend && caret_ != anchor_ && offset >= SelectionBegin() &&
                offset < SelectionEnd()) {
                // A press inside the selection may be the start of a drag, so the selection has to
                // stay for now. mouseMoveEvent turns it into a drag or mouseReleaseEvent into a
                // plain click. A press exactly at the selection's end is not inside and moves the
                // caret at once.
                maybe_drag_ = true;
            } else {
                if (extend) {
                    DragSelectionTo(offset);
                } else {
                    MoveCaret(offset, false);
                }
                goal_x_ = -1;
                selecting_ = true;
            }
        }
        last_click_.restart();
        last_click_point_ = point;
        press_point_ = point;
    } else if (event->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection()) {
            // The text is fetched before the caret moves, so that losing the current selection
            // cannot affect what is pasted.
            const QString text = clipboard->text(QClipboard::Selection);
            MoveCaret(OffsetAt(point), false);
            if (!text.isEmpty()) {
                InsertTyped(text);
            }
        }
    } else if (event->button() == Qt::RightButton && caret_ == anchor_) {
        // With text selected, a right click leaves both ends of the selection where they are.
        MoveCaret(OffsetAt(point), false);
    }
    ReportSelection();
    if (OnMouseDown) {
        OnMouseDown(event);
    }
}

void TRichEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // The word becomes the unit that DragSelectionTo grows by while the button stays down. Setting
    // the count to 2 and restarting the timer lets the next press be taken as a third click, and
    // clearing maybe_drag_ keeps the release from collapsing the word to a caret.
    std::tie(unit_begin_, unit_end_) = WordAround(OffsetAt(event->position().toPoint()));
    select_unit_ = TSelectUnit::Word;
    anchor_ = unit_begin_;
    caret_ = unit_end_;
    click_count_ = 2;
    selecting_ = true;
    maybe_drag_ = false;
    last_click_.restart();
    last_click_point_ = event->position().toPoint();
    UpdatePrimarySelection();
    viewport()->update();
    ReportSelection();
    if (OnMouseDown) {
        OnMouseDown(event);
    }
}

void TRichEdit::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if ((event->buttons() & Qt::LeftButton) && maybe_drag_ &&
        (point - press_point_).manhattanLength() >=
            QGuiApplication::styleHints()->startDragDistance()) {
        maybe_drag_ = false;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setText(ToWidgetText(SelText()));
        drag->setMimeData(data);
        // exec() runs its own event loop until the drop, and dropEvent may change the text and the
        // selection meanwhile. The range and the length are therefore kept from before it.
        const std::size_t begin = SelectionBegin();
        const std::size_t end = SelectionEnd();
        const std::size_t length = buffer_.Length();
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        // Moved into another program: the text leaves this one. A move within the control has
        // been done by the drop already.
        if (action == Qt::MoveAction && drag->target() != viewport() && drag->target() != this &&
            buffer_.Length() == length) {
            // ReplaceSelection works on the current selection, so the range that was dragged out
            // is put back first. The equal length checked above is the sign that the kept offsets
            // still fit the text.
            anchor_ = begin;
            caret_ = end;
            ReplaceSelection({}, EditKind::Command);
            RaiseChange();
        }
    } else if ((event->buttons() & Qt::LeftButton) && selecting_) {
        // Outside the text area the mouse may rest without sending moves, so a timer takes over
        // there; coming back inside stops it.
        if (TextArea().contains(point)) {
            auto_scroll_timer_.stop();
            DragSelectionTo(OffsetAt(point));
        } else {
            StartAutoScroll(point);
        }
    }
    if (OnMouseMove) {
        OnMouseMove(event);
    }
}

// If both searches end at the same place, the character at the offset is taken alone, so a double
// click there still selects something. At the end of the text or on a line break the pair stays
// empty.
std::pair<std::size_t, std::size_t> TRichEdit::WordAround(std::size_t offset) const {
    const std::size_t begin = WordStart(offset);
    std::size_t end = WordEnd(offset);
    if (begin == end && offset < buffer_.Length() && buffer_.At(offset) != '\r') {
        end = offset + 1;
    }
    return {begin, end};
}

// The two bytes of the line break belong to the line, except for the last line, which has none.
// For "ab\r\ncd" the first line gives 0 to 4 and the second 4 to 6.
std::pair<std::size_t, std::size_t> TRichEdit::LineAround(std::size_t offset) const {
    const std::size_t line = buffer_.LineOfOffset(offset);
    const std::size_t end = buffer_.LineEnd(line);
    return {buffer_.LineStart(line), line + 1 < line_count_ ? end + 2 : end};
}

// With a word at 4 to 9 as the unit, moving over a word at 0 to 3 gives anchor 9 and caret 0, and
// over one at 12 to 15 gives anchor 4 and caret 15. The clicked word stays selected in both
// directions.
void TRichEdit::DragSelectionTo(std::size_t offset) {
    if (select_unit_ == TSelectUnit::Character) {
        MoveCaret(offset, true);
        return;
    }
    const auto [begin, end] =
        select_unit_ == TSelectUnit::Word ? WordAround(offset) : LineAround(offset);
    const std::size_t old_caret = caret_;
    const std::size_t old_anchor = anchor_;
    // The selection runs from the far end of what the click selected to the unit the mouse is
    // over, on whichever side that lies.
    if (begin < unit_begin_) {
        anchor_ = unit_end_;
        caret_ = begin;
    } else {
        anchor_ = unit_begin_;
        caret_ = std::max(end, unit_end_);
    }
    if (caret_ != old_caret) {
        buffer_.BreakGroup();
    }
    UpdateSelectionChange(old_caret, old_anchor);
    ReportSelection();
}

// The newest point is kept on every call, but a running timer is left alone: restarting it with
// each mouse move would keep putting off its next tick.
void TRichEdit::StartAutoScroll(const QPoint& point) {
    auto_scroll_point_ = point;
    if (!auto_scroll_timer_.isActive()) {
        auto_scroll_timer_.start(50, this);
    }
}

void TRichEdit::mouseReleaseEvent(QMouseEvent* event) {
    auto_scroll_timer_.stop();
    if (event->button() == Qt::LeftButton) {
        // The flag is still set, so the mouse never went far enough for a drag: the press inside
        // the selection was a click after all, and the caret move put off then is made now.
        if (maybe_drag_) {
            maybe_drag_ = false;
            select_unit_ = TSelectUnit::Character;
            MoveCaret(OffsetAt(event->position().toPoint()), false);
        }
        if (selecting_) {
            selecting_ = false;
            UpdatePrimarySelection();
        }
    }
    event->accept();
}

void TRichEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (!LocalFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    if (event->mimeData()->hasText()) {
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

void TRichEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (!LocalFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    // paintEvent draws a caret at this offset to show where the text would land. Files return
    // earlier, as they are not dropped at a place in the text.
    drop_caret_ = OffsetAt(point);
    if (!TextArea().adjusted(0, line_height_, 0, -line_height_).contains(point)) {
        LineScroll(point.y() < line_height_ ? -1 : 1);
    }
    viewport()->update();
    event->acceptProposedAction();
}

void TRichEdit::dragLeaveEvent(QDragLeaveEvent* event) {
    // The largest value stands for "no drop place": no screen line holds it, so paintEvent draws
    // no drop caret.
    drop_caret_ = std::numeric_limits<std::size_t>::max();
    viewport()->update();
    QAbstractScrollArea::dragLeaveEvent(event);
}

void TRichEdit::dropEvent(QDropEvent* event) {
    drop_caret_ = std::numeric_limits<std::size_t>::max();
    const QStringList files = LocalFiles(event->mimeData());
    if (!files.isEmpty()) {
        event->acceptProposedAction();
        if (OnFilesDropped) {
            OnFilesDropped(files);
        }
        return;
    }
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    std::size_t offset = OffsetAt(event->position().toPoint());
    const std::string bytes = BytesOf(event->mimeData()->text());
    const bool inside = event->source() == this || event->source() == viewport();
    if (inside && event->dropAction() == Qt::MoveAction) {
        const std::size_t begin = SelectionBegin();
        const std::size_t end = SelectionEnd();
        // Dropping the selection onto itself, or at either of its ends, would leave the text as it
        // was, so nothing is edited.
        if (offset >= begin && offset <= end) {
            event->ignore();
            return;
        }
        // The text moves: both edits are one step to undo.
        buffer_.BeginGroup();
        Edit(begin, end - begin, {}, EditKind::Command);
        if (offset > end) {
            // The removal has shifted everything behind it. Moving "bc" in "abcdef" from 1 to 3 to
            // offset 5 leaves "adef", so the text goes in at 5 - 2 = 3 and gives "adebcf".
            offset -= end - begin;
        }
        Edit(offset, 0, bytes, EditKind::Command);
        buffer_.EndGroup();
    } else {
        Edit(offset, 0, bytes, EditKind::Command);
    }
    // The dropped text ends up selected, with the caret behind it. For a move, offset is already
    // the corrected one.
    anchor_ = offset;
    caret_ = offset + bytes.size();
    EnsureCaretVisible();
    ReportSelection();
    event->acceptProposedAction();
    RaiseChange();
    setFocus(Qt::MouseFocusReason);
}
