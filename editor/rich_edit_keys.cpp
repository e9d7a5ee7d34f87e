// Key input: moving the caret, editing keys, typed text, the shortcuts the surface keeps for
// itself, and focus.

#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyleHints>
#include <algorithm>
#include <optional>

#include "buffer/word_motion.h"
#include "editor/rich_edit.h"
#include "editor/rich_edit_internal.h"
#include "editor/scroll_bar.h"

using namespace rich_edit_internal;

namespace {

using Key = QKeySequence::StandardKey;

// The caret motion a key asks for, and whether it extends the selection.
struct Motion {
    // Holds the Move key even when the selecting variant was pressed, so one switch serves both.
    Key key;
    bool select;
};

// Goes through the pairs in order and stops at the first binding that matches. No match means the
// key is not a motion, and the caller may try it as an editing key.
std::optional<Motion> MotionOf(const QKeyEvent* event) {
    struct Pair {
        Key move;
        Key select;
    };
    static const Pair kPairs[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument},
    };
    for (const Pair& pair : kPairs) {
        if (event->matches(pair.move)) {
            return Motion{pair.move, false};
        }
        if (event->matches(pair.select)) {
            return Motion{pair.move, true};
        }
    }
    return std::nullopt;
}

}  // namespace

// Finds the offset some screen lines below the caret, or above it for negative rows, without
// moving the caret. The row is worked out over the whole document, so a step can cross from one
// logical line into the next.
std::size_t TRichEdit::StepRows(std::int64_t rows) {
    const auto [line, sub] = ScreenPosition(caret_);
    // A negative goal means no vertical move is under way, so the column is taken from the caret.
    // Later steps reuse it: a caret that started at x 240 and passed through a short line returns
    // to 240 on the next long one.
    if (goal_x_ < 0) {
        goal_x_ = CaretX(SliceOf(line, sub), caret_);
    }
    layout_.EnsureCounted(line);
    // A logical line fills at least one screen line, so counting this many logical lines ahead
    // covers the target row. Moving up needs nothing beyond the caret's own line.
    layout_.EnsureCounted(line + static_cast<std::size_t>(std::max<std::int64_t>(0, rows)));
    // Past the first or the last screen line the caret stops on it, in its column.
    const std::int64_t row =
        std::clamp(static_cast<std::int64_t>(layout_.Screen().Before(line) + sub) + rows,
                   std::int64_t{0}, static_cast<std::int64_t>(layout_.Screen().Total()) - 1);
    const auto [to_line, to_sub] = layout_.Screen().Find(static_cast<std::uint64_t>(row));
    return NearestIn(SliceOf(to_line, to_sub), goal_x_);
}

// With wrap, the edges are those of the caret's screen line. Without it they come from the buffer,
// because the slice of a long line covers only the part near the view.
std::size_t TRichEdit::LineEdgeTarget(bool to_end) const {
    const auto [line, sub] = ScreenPosition(caret_);
    const ScreenSlice slice = SliceOf(line, sub);
    if (!to_end) {
        return wrap_ ? slice.begin : buffer_.LineStart(line);
    }
    const std::size_t line_end = buffer_.LineEnd(line);
    std::size_t target = wrap_ ? slice.end : line_end;
    // The end of a wrapped screen line is before the blank it wrapped at.
    if (target != line_end && target > slice.begin) {
        // The offset at the slice's end already belongs to the next screen line. For a slice from
        // 100 to 140 in a line that ends at 180 the target is 139, which keeps the caret on its
        // row.
        --target;
    }
    return target;
}

// Scrolls the view by a page and returns where the caret should go; the caller moves it. Both
// shift by the same number of rows, so away from the document's ends the caret keeps its height in
// the view.
std::size_t TRichEdit::PageTarget(bool down) {
    const auto page = static_cast<std::int64_t>(VisibleScreenLines());
    const std::int64_t rows = down ? page : -page;
    const std::int64_t top = static_cast<std::int64_t>(FirstVisibleLine());
    const std::size_t target = StepRows(rows);
    // Read after StepRows, whose counting can change the total. With 50 screen lines, a page of 30
    // and the top at 10, a page down asks for 40 and is held at 20.
    const std::int64_t last =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(layout_.Screen().Total()) - page);
    ScrollToScreenLine(static_cast<std::uint64_t>(std::clamp<std::int64_t>(top + rows, 0, last)));
    return target;
}

// Each motion only works out a target; the caret is moved in one place at the end. False means the
// key was not a motion, and keyPressEvent then offers it to HandleEditingKey.
bool TRichEdit::HandleNavigation(QKeyEvent* event) {
    if (event == QKeySequence::SelectAll) {
        SelectAll();
        return true;
    }
    const std::optional<Motion> motion = MotionOf(event);
    if (!motion) {
        return false;
    }
    const bool select = motion->select;
    // A plain step with a selection goes to the selection's edge instead of one character from the
    // caret: with 5 to 9 selected, right gives 9 and left gives 5, whichever end the caret is on.
    const bool collapse = !select && caret_ != anchor_;
    std::size_t target = caret_;
    bool vertical = false;
    switch (motion->key) {
        case QKeySequence::MoveToNextChar:
            if (collapse) {
                target = SelectionEnd();
            } else if (target < buffer_.Length()) {
                // A CR LF pair is one step, so the caret does not stop between its two bytes: from
                // 5, in front of a break, it goes to 7.
                target += buffer_.At(target) == '\r' ? 2 : 1;
            }
            break;
        case QKeySequence::MoveToPreviousChar:
            if (collapse) {
                target = SelectionBegin();
            } else if (target > 0) {
                // Looks at the byte before the caret: a line feed there ends a CR LF pair, and
                // both bytes are stepped over.
                target -= buffer_.At(target - 1) == '\n' ? 2 : 1;
            }
            break;
        case QKeySequence::MoveToNextWord:
            target = buffer::NextWord(buffer_, caret_);
            break;
        case QKeySequence::MoveToPreviousWord:
            target = buffer::PreviousWord(buffer_, caret_);
            break;
        case QKeySequence::MoveToNextLine:
        case QKeySequence::MoveToPreviousLine:
            vertical = true;
            target = StepRows(motion->key == QKeySequence::MoveToNextLine ? 1 : -1);
            break;
        case QKeySequence::MoveToNextPage:
        case QKeySequence::MoveToPreviousPage:
            vertical = true;
            target = PageTarget(motion->key == QKeySequence::MoveToNextPage);
            break;
        case QKeySequence::MoveToStartOfLine:
        case QKeySequence::MoveToEndOfLine:
            target = LineEdgeTarget(motion->key == QKeySequence::MoveToEndOfLine);
            break;
        case QKeySequence::MoveToStartOfDocument:
            target = 0;
            break;
        case QKeySequence::MoveToEndOfDocument:
            target = buffer_.Length();
            break;
        default:
            break;
    }
    // Taken before MoveCaret so that a vertical move can put the column back afterwards. Any other
    // motion sets -1, and the next vertical step measures a new column.
    const int goal = goal_x_;
    MoveCaret(Snap(target), select);
    goal_x_ = vertical ? goal : -1;
    if (select) {
        UpdatePrimarySelection();
    }
    EnsureCaretVisible();
    return true;
}

// Returns true for a key it takes, even if there was nothing to do, and false to let keyPressEvent
// go on. Past the clipboard, undo and redo keys, the work is to settle a range from..to and
// replace it.
bool TRichEdit::HandleEditingKey(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        CopyToClipboard();
        return true;
    }
    if (event == QKeySequence::Cut) {
        CutToClipboard();
        return true;
    }
    if (event == QKeySequence::Paste) {
        PasteFromClipboard();
        return true;
    }
    if (event == QKeySequence::Undo) {
        UndoLastEdit();
        return true;
    }
    if (event == QKeySequence::Redo) {
        if (const std::optional<buffer::Change> change = buffer_.Redo()) {
            // The caret goes after the text the redo put in, with nothing selected. With nothing
            // to redo the key is still taken, but no change is raised.
            caret_ = anchor_ = change->offset + change->inserted;
            EnsureCaretVisible();
            ReportSelection();
            RaiseChange();
        }
        return true;
    }
    const std::size_t length = buffer_.Length();
    // A selection is the range as it stands. Only when it is empty do the deleting keys below
    // widen it, on one side, by a character or a word.
    std::size_t from = SelectionBegin();
    std::size_t to = SelectionEnd();
    EditKind kind = EditKind::Deleting;
    if (event == QKeySequence::DeleteStartOfWord) {
        if (from == to) {
            from = buffer::PreviousWord(buffer_, caret_);
        }
    } else if (event == QKeySequence::DeleteEndOfWord) {
        if (from == to) {
            to = buffer::NextWord(buffer_, caret_);
        }
    } else if (event->key() == Qt::Key_Backspace &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (from == to && from > 0) {
            // Takes both bytes of a CR LF pair, so no half of a line break is left behind.
            from -= buffer_.At(from - 1) == '\n' ? 2 : 1;
        }
    } else if (event == QKeySequence::Delete) {
        if (from == to && to < length) {
            to += buffer_.At(to) == '\r' ? 2 : 1;
        }
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            return false;
        }
        // The same span with the caret put at its end, whichever way it was selected, ready for
        // ReplaceSelection.
        caret_ = to;
        anchor_ = from;
        ReplaceSelection("\r\n", EditKind::Typing);
        RaiseChange();
        return true;
    } else if (event->key() == Qt::Key_Tab && !(event->modifiers() & ~Qt::KeypadModifier)) {
        // The keypad flag is let through, but any other modifier, Shift included, means this is
        // not a tab to insert.
        caret_ = to;
        anchor_ = from;
        ReplaceSelection("\t", EditKind::Typing);
        RaiseChange();
        return true;
    } else {
        return false;
    }
    // Backspace at the document's start or Delete at its end: the key is used up, but no edit is
    // made and no change raised.
    if (from == to) {
        return true;
    }
    caret_ = to;
    anchor_ = from;
    // One character or one CR LF pair is at most 2 bytes and stays a Deleting edit. Anything
    // longer, such as a word of 5 bytes or a larger selection, is recorded as a Command.
    ReplaceSelection({}, caret_ - anchor_ > 2 ? EditKind::Command : kind);
    RaiseChange();
    return true;
}

void TRichEdit::InsertTyped(const QString& text) {
    const std::string bytes = BytesOf(text);
    // Text that yields no bytes must not reach ReplaceSelection, which would delete the selection
    // and put nothing in its place.
    if (bytes.empty()) {
        return;
    }
    ReplaceSelection(bytes, EditKind::Typing);
    RaiseChange();
}

// Starts a new blink period with the caret shown, so it does not vanish while the user types or
// moves it.
void TRichEdit::RestartBlink() {
    since_input_.restart();
    caret_shown_ = true;
    if (hasFocus()) {
        // The flash time covers both showing and hiding, so each phase gets half: 1000 ms gives
        // 500. The floor of 100 ms keeps a short setting from waking the timer too often.
        blink_timer_.start(std::max(100, QGuiApplication::styleHints()->cursorFlashTime() / 2),
                           this);
    }
}

bool TRichEdit::event(QEvent* event) {
    // What typing changes in the bars is painted once, as it ends up: at the end of a long line
    // the range widens and the value follows it.
    std::optional<TScrollBar::Hold> hold_vertical;
    std::optional<TScrollBar::Hold> hold_horizontal;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod) {
        // The holds live until this function returns, so they span the whole handling of the key,
        // including the edit and the scrolling after it.
        hold_vertical.emplace(verticalScrollBar());
        hold_horizontal.emplace(horizontalScrollBar());
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        using Key = QKeySequence::StandardKey;
        static const Key kOwn[] = {
            QKeySequence::Copy,
            QKeySequence::Cut,
            QKeySequence::Paste,
            QKeySequence::Undo,
            QKeySequence::Redo,
            QKeySequence::SelectAll,
            QKeySequence::Delete,
            QKeySequence::DeleteStartOfWord,
            QKeySequence::DeleteEndOfWord,
            QKeySequence::MoveToNextWord,
            QKeySequence::MoveToPreviousWord,
            QKeySequence::SelectNextWord,
            QKeySequence::SelectPreviousWord,
            QKeySequence::MoveToStartOfDocument,
            QKeySequence::MoveToEndOfDocument,
            QKeySequence::SelectStartOfDocument,
            QKeySequence::SelectEndOfDocument,
            QKeySequence::MoveToStartOfLine,
            QKeySequence::MoveToEndOfLine,
            QKeySequence::SelectStartOfLine,
            QKeySequence::SelectEndOfLine,
        };
        // A character typed is the editor's, whatever shortcut it might also be: asked first,
        // as it is most keys, it spares the lookup of every standard key's bindings.
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        if (!key->text().isEmpty() && key->text().at(0).isPrint() &&
            !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
            // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press to
            // this widget instead of triggering a shortcut bound to it.
            event->accept();
            return true;
        }
        for (Key own : kOwn) {
            if (key->matches(own)) {
                event->accept();
                return true;
            }
        }
    }
    if (event->type() == QEvent::KeyPress) {
        // Tab goes into the text, not to the next control.
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Called directly because the base class would use the key to move the focus.
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// The order matters: OnKeyDown sees every key, Alt letters then leave for the menus, and
// OnKeyPress hears only of keys that carry text. After that the key is tried as a motion, as an
// editing key and last as text; what nobody takes is ignored, so it passes to the parent.
void TRichEdit::keyPressEvent(QKeyEvent* event) {
    if (OnKeyDown) {
        OnKeyDown(event);
    }
    // A letter typed with Alt held is a menu key, not text: it goes on to the window's menus.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if ((modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) &&
        !event->text().isEmpty()) {
        event->ignore();
        return;
    }
    if (!event->text().isEmpty() && OnKeyPress) {
        OnKeyPress(event);
    }
    RestartBlink();
    // Shift pressed for a Shift+click leaves the mouse's words alone; any other key ends them.
    if (event->key() < Qt::Key_Shift || event->key() > Qt::Key_ScrollLock) {
        select_unit_ = TSelectUnit::Character;
    }
    const QString text = event->text();
    // Ctrl with Alt is how some layouts type their third-level characters.
    const bool command = (modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier);
    // A printable character typed without Ctrl or Alt is no move and no editing key: it goes in
    // without the lookup of every standard key's bindings.
    const bool character = !text.isEmpty() && text.at(0).isPrint() &&
                           !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
    if (!character && (HandleNavigation(event) || HandleEditingKey(event))) {
        event->accept();
        return;
    }
    // Control characters, such as the one Escape carries, stop here. From 0x80 up, characters
    // count as text even if Qt calls them unprintable, as it does the soft hyphen. Ctrl with Alt
    // is not a command and gets through.
    if (!text.isEmpty() && (text.at(0).isPrint() || text.at(0).unicode() >= 0x80) && !command) {
        InsertTyped(text);
        event->accept();
        return;
    }
    event->ignore();
}

void TRichEdit::keyReleaseEvent(QKeyEvent* event) {
    QAbstractScrollArea::keyReleaseEvent(event);
    if (OnKeyUp) {
        OnKeyUp(event);
    }
}

void TRichEdit::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The base class runs first; the widget has the focus by now, so RestartBlink also starts the
    // timer.
    RestartBlink();
    viewport()->update();
}

void TRichEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // RestartBlink only ever starts the timer, so without this it would go on firing in an
    // unfocused editor.
    blink_timer_.stop();
    viewport()->update();
}
