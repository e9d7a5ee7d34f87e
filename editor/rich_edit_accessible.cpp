// Accessibility: the text is handed out in the stretches asked for; its value is what is on
// screen, so a screen reader never makes the editor convert a whole large document.

#include <QAccessibleWidget>
#include <algorithm>

#include "editor/rich_edit.h"

// Answers a screen reader's questions straight from the editor's buffer, caret and layout, and
// keeps no copy of the text or the selection. Positions are the document's byte offsets, so a line
// break takes two. The queries for the text before and after a position find a neighbouring offset
// and hand it to textAtOffset, which picks the range and fetches it through text(start, end).
// Selection changes go through SetSelStart and then SetSelLength, and points pass through the
// viewport's mapping to or from the screen.
class TRichEdit::Accessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit Accessible(TRichEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The text interface is not the first base class, so its address differs from the
        // object's; the caller gets a bare void pointer, and without the cast would read the wrong
        // base.
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State result = QAccessibleWidget::state();
        result.editable = true;
        result.multiLine = true;
        result.selectableText = true;
        return result;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Value) {
            return QAccessibleWidget::text(kind);
        }
        const TRichEdit* edit = Edit();
        const QRect area = edit->TextArea();
        const QPoint bottom_right(area.right(), area.bottom());
        const std::size_t from = edit->OffsetAt(area.topLeft());
        const std::size_t to = edit->OffsetAt(bottom_right);
        // The range runs on to the end of the line under the bottom right corner, so a wrapped
        // last line is given whole even where it continues below the view.
        const std::size_t end = edit->buffer_.LineEnd(edit->buffer_.LineOfOffset(to));
        return ToWidgetText(edit->buffer_.Substr(from, end - from));
    }

    void selection(int index, int* start, int* end) const override {
        const TRichEdit* edit = Edit();
        *start = *end = 0;
        // There is one selection at most, index 0; another index, or a caret standing on its
        // anchor, gives the range 0 to 0.
        if (index == 0 && edit->caret_ != edit->anchor_) {
            *start = static_cast<int>(edit->SelectionBegin());
            *end = static_cast<int>(edit->SelectionEnd());
        }
    }
    int selectionCount() const override { return Edit()->caret_ != Edit()->anchor_ ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { Edit()->SetSelLength(0); }
    void setSelection(int, int start, int end) override {
        Edit()->SetSelStart(start);
        Edit()->SetSelLength(end - start);
    }
    int cursorPosition() const override { return static_cast<int>(Edit()->caret_); }
    void setCursorPosition(int position) override { Edit()->SetSelStart(position); }
    QString text(int start, int end) const override {
        const TRichEdit* edit = Edit();
        // Negative numbers are raised to 0 before the cast, which would turn them into huge
        // offsets. With 10 bytes, (-3, 4) gives 0 to 4, (8, 50) gives 8 to 10, and (6, 2) gives
        // nothing, as the end is raised to the start.
        const auto from = static_cast<std::size_t>(std::max(0, start));
        const auto to =
            std::min(static_cast<std::size_t>(std::max(start, end)), edit->buffer_.Length());
        return from < to ? ToWidgetText(edit->buffer_.Substr(from, to - from)) : QString();
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override {
        const TRichEdit* edit = Edit();
        const std::size_t at =
            std::min(static_cast<std::size_t>(std::max(0, offset)), edit->buffer_.Length());
        std::size_t from = at;
        // At the end of the document both ends meet: with 10 bytes, offset 10 or 99 gives 10 to 10
        // and an empty string.
        std::size_t to = std::min(at + 1, edit->buffer_.Length());
        if (type == QAccessible::WordBoundary) {
            from = edit->WordStart(at);
            to = edit->WordEnd(at);
        } else if (type != QAccessible::CharBoundary) {
            // Lines, sentences and paragraphs: the line, which is what a reader reads out.
            const std::size_t line = edit->buffer_.LineOfOffset(at);
            from = edit->buffer_.LineStart(line);
            to = edit->buffer_.LineEnd(line);
        }
        *start = static_cast<int>(from);
        *end = static_cast<int>(to);
        return text(*start, *end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override {
        const std::size_t line_start = Edit()->buffer_.LineStart(
            Edit()->buffer_.LineOfOffset(static_cast<std::size_t>(std::max(0, offset))));
        // For lines, the offset just before the line's start is the LF that ends the line above,
        // and still belongs to that line: from a line starting at 12, offset 11 picks the one
        // before. The first line gives -1, and so no text.
        const int before = type == QAccessible::CharBoundary || type == QAccessible::WordBoundary
                               ? offset - 1
                               : static_cast<int>(line_start) - 1;
        if (before < 0) {
            *start = *end = 0;
            return QString();
        }
        return textAtOffset(before, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override {
        int from = 0;
        int to = 0;
        textAtOffset(offset, type, &from, &to);
        if (to >= characterCount()) {
            *start = *end = characterCount();
            return QString();
        }
        // A line's end stands before its CR LF, so two more reach the next line: after a line from
        // 0 to 5 the next starts at 7. A word's end is itself the offset to ask about.
        return textAtOffset(type == QAccessible::CharBoundary
                                ? offset + 1
                                : to + (type == QAccessible::WordBoundary ? 0 : 2),
                            type, start, end);
    }
    int characterCount() const override { return Edit()->TextLength(); }
    QRect characterRect(int offset) const override {
        const TRichEdit* edit = Edit();
        const QRect caret = edit->CaretRect(offset);
        return QRect(edit->viewport()->mapToGlobal(caret.topLeft()), caret.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const TRichEdit* edit = Edit();
        return static_cast<int>(edit->OffsetAt(edit->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int start, int) override {
        // EnsureCaretVisible scrolls to the caret, so the caret has to be moved first; the end of
        // the substring is ignored.
        Edit()->SetSelStart(start);
        Edit()->EnsureCaretVisible();
    }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return QString();
    }

private:
    TRichEdit* Edit() const { return static_cast<TRichEdit*>(widget()); }
};

QAccessibleInterface* TRichEdit::MakeAccessible(QObject* object) {
    auto* edit = qobject_cast<TRichEdit*>(object);
    // Null for another kind of object lets Qt go on to its other accessibility factories.
    return edit != nullptr ? new Accessible(edit) : nullptr;
}
