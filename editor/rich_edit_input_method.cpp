// Input methods: composed text committed into the document, and what they ask about the caret.

#include <QInputMethodEvent>
#include <algorithm>

#include "editor/rich_edit.h"
#include "editor/rich_edit_internal.h"

using namespace rich_edit_internal;

// Puts an input method's committed text into the document and answers its questions about the
// caret. A commit replaces the span of caret_ and anchor_, so a range to be replaced is first made
// the selection. Text still being composed stays in preedit_ and does not enter buffer_ until it
// is committed. The answers on position and surrounding text concern the caret's logical line
// only.
void TRichEdit::inputMethodEvent(QInputMethodEvent* event) {
    RestartBlink();
    const QString commit = event->commitString();
    if (event->replacementLength() > 0 && caret_ == anchor_) {
        // The input method replaces characters around the caret, counted from it.
        const std::int64_t from = static_cast<std::int64_t>(caret_) + event->replacementStart();
        // With the caret at 20, a start of -3 and a length of 3 select 17 to 20. A start before
        // the document is held at 0.
        anchor_ = Snap(static_cast<std::size_t>(std::max<std::int64_t>(0, from)));
        caret_ = Snap(anchor_ + static_cast<std::size_t>(event->replacementLength()));
    }
    if (!commit.isEmpty() || caret_ != anchor_) {
        // An empty commit with a replacement length is a deletion. Without either, composing
        // leaves the selection alone.
        if (!commit.isEmpty() || event->replacementLength() > 0) {
            ReplaceSelection(BytesOf(commit), EditKind::Typing);
            RaiseChange();
        }
    }
    preedit_ = event->preeditString();
    event->accept();
    viewport()->update();
    ReportSelection();
}

QVariant TRichEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            return true;
        case Qt::ImCursorRectangle:
            return QRect(CaretRect(static_cast<int>(caret_)).translated(viewport()->pos()));
        case Qt::ImFont:
            return display_font_;
        case Qt::ImCursorPosition: {
            const std::size_t line = buffer_.LineOfOffset(caret_);
            // Counted from the start of the surrounding text given below, which begins at most
            // 1024 bytes before the caret: 3000 bytes into a line the answer is 1024.
            return static_cast<int>(std::min<std::size_t>(caret_ - buffer_.LineStart(line), 1024));
        }
        case Qt::ImAnchorPosition: {
            const std::size_t line = buffer_.LineOfOffset(caret_);
            const std::size_t begin = buffer_.LineStart(line);
            // An anchor on another line is held at the near edge of this one: for a line from 100
            // to 150, an anchor at 40 gives 0 and one at 170 gives 50.
            return static_cast<int>(std::clamp(anchor_, begin, buffer_.LineEnd(line)) - begin);
        }
        case Qt::ImSurroundingText: {
            // The caret's line around the caret: an input method needs no more.
            const std::size_t line = buffer_.LineOfOffset(caret_);
            const std::size_t begin = buffer_.LineStart(line);
            const std::size_t from = caret_ - std::min<std::size_t>(caret_ - begin, 1024);
            const std::size_t to = std::min(buffer_.LineEnd(line), caret_ + 1024);
            return ToWidgetText(buffer_.Substr(from, to - from));
        }
        case Qt::ImCurrentSelection:
            return SelectionEnd() - SelectionBegin() <= 4096 ? ToWidgetText(SelText()) : QString();
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}
