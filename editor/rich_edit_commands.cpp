// The commands and properties callers drive the surface with: the clipboard, the line queries
// as the control counts lines, the formatting rectangle, wrap, alignment and colours.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <algorithm>
#include <optional>
#include <tuple>

#include "editor/rich_edit.h"
#include "editor/rich_edit_internal.h"

using namespace rich_edit_internal;

// Carries out what callers ask by changing shared state: caret_ and anchor_, whose span is the
// selection, the margins and wrap flag, or the widget's palette. Delete, cut and paste end in
// ReplaceSelection over that span, followed by RaiseChange, so listeners hear of an edit once it
// is done. The line queries number screen lines, so a wrapped logical line counts more than once;
// they have EnsureCounted settle the logical lines they depend on before they read screen_.
// Changes to the wrap flag, or to the rectangle while wrapping, go through Relayout.
void TRichEdit::Clear() {
    ResetColors();
    ReplaceAll(std::string(), false);
}

void TRichEdit::ClearSelection() {
    if (caret_ == anchor_) {
        return;
    }
    ReplaceSelection({}, EditKind::Command);
    RaiseChange();
}

void TRichEdit::CutToClipboard() {
    if (caret_ == anchor_) {
        return;
    }
    // The copy has to come first, as ClearSelection removes the text that SelText reads.
    CopyToClipboard();
    ClearSelection();
}

void TRichEdit::CopyToClipboard() {
    if (caret_ == anchor_) {
        return;
    }
    QGuiApplication::clipboard()->setText(ToWidgetText(SelText()));
}

void TRichEdit::PasteFromClipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText()) {
        return;
    }
    const std::string bytes = BytesOf(data->text());
    // A paste that yields no bytes still deletes a selection; with none there is nothing to change
    // and no change is raised.
    if (bytes.empty() && caret_ == anchor_) {
        return;
    }
    ReplaceSelection(bytes, EditKind::Command);
    RaiseChange();
}

void TRichEdit::SelectAll() {
    anchor_ = 0;
    caret_ = buffer_.Length();
    UpdatePrimarySelection();
    viewport()->update();
    ReportSelection();
}

void TRichEdit::SetFocus() {
    setFocus(Qt::OtherFocusReason);
}

void TRichEdit::UpdatePrimarySelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // An empty selection leaves the text offered before in place.
    if (clipboard->supportsSelection() && caret_ != anchor_) {
        clipboard->setText(ToWidgetText(SelText()), QClipboard::Selection);
    }
}

// Adds the screen lines before the logical line to the row within it: with 4 before it and row 1,
// the answer is 5. A negative offset counts as 0.
int TRichEdit::LineFromChar(int offset) const {
    const std::size_t at = Snap(static_cast<std::size_t>(std::max(0, offset)));
    const auto [line, sub] = ScreenPosition(at);
    if (line > 0) {
        EnsureCounted(line - 1);
    }
    return static_cast<int>(screen_.Before(line) + sub);
}

int TRichEdit::LineIndex(int line) const {
    if (line < 0) {
        return -1;
    }
    const auto target = static_cast<std::uint64_t>(line);
    auto [logical, sub] = screen_.Find(target);
    EnsureCounted(logical);
    // Counting can change how many screen lines come before the target, so it is looked up again.
    std::tie(logical, sub) = screen_.Find(target);
    if (target >= screen_.Total()) {
        // The total may still grow, so a target past it is refused only after the last line is
        // counted.
        EnsureCounted(line_count_ - 1);
        if (target >= screen_.Total()) {
            return -1;
        }
        std::tie(logical, sub) = screen_.Find(target);
    }
    const std::size_t begin = buffer_.LineStart(logical);
    if (sub == 0) {
        return static_cast<int>(begin);
    }
    // Row 0 has no break of its own; row n starts at break n - 1, counted from the line's start. A
    // line at 100 with breaks 40 and 78 has row 2 at 178.
    return static_cast<int>(begin + LaidOut(logical).breaks[sub - 1]);
}

int TRichEdit::FirstVisibleLine() const {
    if (top_line_ > 0) {
        EnsureCounted(top_line_ - 1);
    }
    return static_cast<int>(TopScreenLine());
}

void TRichEdit::LineScroll(int lines) {
    const std::int64_t target = static_cast<std::int64_t>(FirstVisibleLine()) + lines;
    // The last top line that still fills the view: 100 lines with 30 visible give 70, and a text
    // shorter than the view gives 0.
    const std::int64_t last =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(screen_.Total()) -
                                      static_cast<std::int64_t>(VisibleScreenLines()));
    ScrollToScreenLine(static_cast<std::uint64_t>(std::clamp<std::int64_t>(target, 0, last)));
}

void TRichEdit::UndoLastEdit() {
    const std::optional<buffer::Change> change = buffer_.Undo();
    if (!change) {
        return;
    }
    // The caret lands after the text the undo put back, with nothing selected.
    caret_ = anchor_ = std::min(change->offset + change->inserted, buffer_.Length());
    EnsureCaretVisible();
    ReportSelection();
    RaiseChange();
}

QRect TRichEdit::TextArea() const {
    return viewport()->rect().marginsRemoved(margins_);
}

QRect TRichEdit::FormattingRect() const {
    // In the control's client area, inside its frame.
    return TextArea().translated(viewport()->geometry().topLeft() - contentsRect().topLeft());
}

void TRichEdit::SetFormattingRect(const QRect& rect) {
    // The rectangle is taken as given, also where it reaches past the client area: a negative
    // left edge starts the text to the left of the control's edge.
    const QRect full = FormattingRect().marginsAdded(margins_);
    // Each margin is the distance from the whole viewport's edge to the rectangle's: a left edge
    // at 5 gives 5, one at -3 gives -3.
    margins_ = QMargins(rect.left() - full.left(), rect.top() - full.top(),
                        full.right() - rect.right(), full.bottom() - rect.bottom());
    if (wrap_) {
        Relayout();
    } else {
        UpdateScrollBars();
        viewport()->update();
    }
}

void TRichEdit::SetWordWrap(bool on) {
    if (wrap_ == on) {
        return;
    }
    wrap_ = on;
    horizontalScrollBar()->setValue(0);
    // The logical line at the top is kept over the new layout. Its row is reset, as rows counted
    // under the other wrap mode no longer apply.
    const std::size_t line = top_line_;
    Relayout();
    top_line_ = std::min(line, line_count_ - 1);
    top_sub_ = 0;
    UpdateScrollBars();
}

void TRichEdit::SetScrollBars(TScrollStyle style) {
    scroll_style_ = style;
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With both bars asked for, both are always shown, as the vertical one is.
    setHorizontalScrollBarPolicy(style == TScrollStyle::Both ? Qt::ScrollBarAlwaysOn
                                                             : Qt::ScrollBarAlwaysOff);
}

void TRichEdit::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    viewport()->update();
}

QColor TRichEdit::Color() const {
    return palette().color(QPalette::Base);
}

void TRichEdit::SetColor(const QColor& background) {
    QPalette p = palette();
    p.setColor(QPalette::Base, background);
    setPalette(p);
    viewport()->update();
}

QColor TRichEdit::FontColor() const {
    return palette().color(QPalette::Text);
}

void TRichEdit::SetFontColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
    viewport()->update();
}
