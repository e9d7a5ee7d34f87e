// The surface as its callers see it: the text, the selection and the edits, and what an edit
// changes in the caches of the layout and the colours.

#include "editor/rich_edit.h"

#include <QAccessible>
#include <QScrollBar>
#include <algorithm>
#include <limits>
#include <map>
#include <optional>

#include "editor/rich_edit_internal.h"
#include "editor/scroll_bar.h"

using namespace rich_edit_internal;

TRichEdit::TRichEdit(QWidget* parent) : QAbstractScrollArea(parent), lines_(*this) {
    static const bool accessible_installed = [] {
        QAccessible::installFactory(
            [](const QString&, QObject* object) { return TRichEdit::MakeAccessible(object); });
        return true;
    }();
    Q_UNUSED(accessible_installed);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    buffer_.OnChange = [this](const buffer::Change& change) { BufferChanged(change); };
    setVerticalScrollBar(new TScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new TScrollBar(Qt::Horizontal, this));
    // Each bar's policy is always on or always off, so a new range never shows or hides one;
    // the scroll area's own answer to it would lay its children out again and repaint both bars
    // at every keystroke that widens the widest line.
    disconnect(verticalScrollBar(), &QScrollBar::rangeChanged, this, nullptr);
    disconnect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, nullptr);
    display_font_ = font();
    UpdateMetrics();
    SetScrollBars(TScrollStyle::Vertical);
}

TRichEdit::~TRichEdit() {
    buffer_.OnChange = nullptr;
}

std::string TRichEdit::Text() const {
    return buffer_.Text();
}

std::string_view TRichEdit::ChunkAt(int offset) const {
    return buffer_.ChunkAt(static_cast<std::size_t>(std::max(0, offset)));
}

void TRichEdit::SetText(std::string_view text) {
    std::string bytes = NormalizedBytes(text);
    if (buffer_.Equals(bytes)) {
        return;
    }
    ReplaceAll(std::move(bytes), true);
}

std::string TRichEdit::SelText() const {
    return buffer_.Substr(SelectionBegin(), SelectionEnd() - SelectionBegin());
}

void TRichEdit::SetSelText(std::string_view text) {
    const std::string bytes = NormalizedBytes(text);
    if (bytes.empty() && caret_ == anchor_) {
        return;
    }
    ReplaceSelection(bytes, EditKind::Command);
    RaiseChange();
}

int TRichEdit::TextLength() const {
    return static_cast<int>(buffer_.Length());
}

int TRichEdit::SelStart() const {
    return static_cast<int>(SelectionBegin());
}

void TRichEdit::SetSelStart(int offset) {
    MoveCaret(Snap(static_cast<std::size_t>(std::max(0, offset))), false);
    // A selection a command sets is brought into view, as one made with the keys is.
    EnsureCaretVisible();
}

int TRichEdit::SelLength() const {
    return static_cast<int>(SelectionEnd() - SelectionBegin());
}

void TRichEdit::SetSelLength(int length) {
    const std::size_t start = SelectionBegin();
    const std::size_t old_caret = caret_;
    const std::size_t old_anchor = anchor_;
    anchor_ = start;
    caret_ = Snap(start + static_cast<std::size_t>(std::max(0, length)));
    goal_x_ = -1;
    UpdateSelectionChange(old_caret, old_anchor);
    EnsureCaretVisible();
    ReportSelection();
}

void TRichEdit::ReportSelection() {
    if (caret_ == reported_caret_ && anchor_ == reported_anchor_) {
        return;
    }
    reported_caret_ = caret_;
    reported_anchor_ = anchor_;
    emit selectionChanged();
}

std::int64_t TRichEdit::RowInView(std::size_t offset) const {
    const auto [line, sub] = ScreenPosition(offset);
    return static_cast<std::int64_t>(layout_.Screen().Before(line) + sub) -
           static_cast<std::int64_t>(TopScreenLine());
}

void TRichEdit::UpdateRows(std::int64_t first, std::int64_t last) {
    const std::int64_t rows = static_cast<std::int64_t>(VisibleScreenLines()) + 1;
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, rows);
    if (first > last) {
        return;
    }
    viewport()->update(QRect(0, TextArea().top() + static_cast<int>(first) * line_height_,
                             viewport()->width(),
                             static_cast<int>(last - first + 1) * line_height_));
}

void TRichEdit::UpdateRowFrom(std::int64_t row, int x) {
    if (row < 0 || row > static_cast<std::int64_t>(VisibleScreenLines())) {
        return;
    }
    x = std::max(0, x);
    viewport()->update(QRect(x, TextArea().top() + static_cast<int>(row) * line_height_,
                             viewport()->width() - x, line_height_));
}

void TRichEdit::UpdateSelectionChange(std::size_t old_caret, std::size_t old_anchor) {
    // Only the screen lines between the old and the new ends of the selection change; a caret
    // put back where it stands changes nothing.
    if (old_caret == caret_ && old_anchor == anchor_) {
        return;
    }
    const std::size_t low = std::min({old_caret, old_anchor, caret_, anchor_});
    const std::size_t high = std::max({old_caret, old_anchor, caret_, anchor_});
    if (old_caret == old_anchor && caret_ == anchor_) {
        const std::int64_t before = RowInView(old_caret);
        const std::int64_t after = RowInView(caret_);
        UpdateRows(before, before);
        UpdateRows(after, after);
        return;
    }
    UpdateRows(RowInView(low), RowInView(high));
}

std::size_t TRichEdit::Snap(std::size_t offset) const {
    offset = std::min(offset, buffer_.Length());
    // An offset on the LF of a CR LF pair stays at the end of its line.
    if (offset > 0 && offset < buffer_.Length() && buffer_.At(offset) == '\n') {
        --offset;
    }
    return offset;
}

void TRichEdit::MoveCaret(std::size_t offset, bool keep_anchor) {
    if (offset != caret_) {
        buffer_.BreakGroup();
    }
    const std::size_t old_caret = caret_;
    const std::size_t old_anchor = anchor_;
    caret_ = offset;
    if (!keep_anchor) {
        anchor_ = offset;
    }
    UpdateSelectionChange(old_caret, old_anchor);
    ReportSelection();
}

void TRichEdit::Edit(std::size_t offset, std::size_t length, std::string_view bytes,
                     EditKind kind) {
    if (length == 0 && bytes.empty()) {
        return;
    }
    ++own_change_depth_;
    buffer_.Replace(offset, length, bytes, kind);
    --own_change_depth_;
    changed_ = true;
}

void TRichEdit::ReplaceSelection(std::string_view bytes, EditKind kind) {
    const std::size_t begin = SelectionBegin();
    Edit(begin, SelectionEnd() - begin, bytes, kind);
    caret_ = anchor_ = begin + bytes.size();
    goal_x_ = -1;
    EnsureCaretVisible();
    ReportSelection();
}

void TRichEdit::ReplaceAll(std::string bytes, bool undoable) {
    const bool had_text = buffer_.Length() > 0;
    const bool has_text = !bytes.empty();
    if (undoable) {
        ++own_change_depth_;
        buffer_.ReplaceAll(bytes);
        --own_change_depth_;
        changed_ = true;
    } else {
        ++own_change_depth_;
        buffer_.Load(std::move(bytes));
        --own_change_depth_;
    }
    caret_ = anchor_ = 0;
    top_line_ = 0;
    top_sub_ = 0;
    goal_x_ = -1;
    UpdateScrollBars();
    ReportSelection();
    if (had_text || has_text) {
        RaiseChange();
    }
}

void TRichEdit::BufferChanged(const buffer::Change& change) {
    if (OnBytesChanged) {
        OnBytesChanged(change);
    }
    // Each cache follows the one change; the view then keeps its top, the caret and the
    // selection inside the text and repaints what the layout says has changed.
    const layout::LayoutCache::Edited edited = layout_.Apply(change);
    const std::size_t first = edited.first;
    if (edited.whole) {
        past_widest_ = 0;
    }
    // The formats a screen line of the edited line shows from its start up to `to`, a byte
    // each (-1 where no run covers it).
    const auto formats_over = [&](const ScreenSlice& slice, std::size_t to) {
        const std::size_t line_start = buffer_.LineStart(first);
        std::vector<int> shown(to - slice.begin, -1);
        for (const TLineColorer::Run& run :
             colors_.RunsOver(first, slice.begin - line_start, to - line_start)) {
            const std::size_t run_end =
                std::min<std::size_t>(line_start + run.Start + run.Length, to);
            for (std::size_t at = std::max(line_start + run.Start, slice.begin); at < run_end;
                 ++at) {
                shown[at - slice.begin] = run.Format;
            }
        }
        return shown;
    };
    // With colours, what the first changed screen line shows before the edit stays as far as
    // its formats stay: they are taken before the colours follow the edit.
    std::optional<ScreenSlice> coloured_slice;
    std::vector<int> formats_before;
    if (edited.in_one_line && !edited.whole && edited.from_edit && colors_.Active()) {
        coloured_slice = SliceOf(first, edited.changed_rows.first);
        formats_before =
            formats_over(*coloured_slice, std::min(change.offset, coloured_slice->end));
    }
    colors_.Apply(change);
    if (layout_.Settling()) {
        ScheduleBackground();
    }
    if (top_line_ >= buffer_.LineCount()) {
        top_line_ = buffer_.LineCount() - 1;
        top_sub_ = 0;
    } else if (top_line_ >= first) {
        top_sub_ = std::min(top_sub_, layout_.Screen().At(top_line_) - 1);
    }
    const std::size_t length = buffer_.Length();
    caret_ = std::min(caret_, length);
    anchor_ = std::min(anchor_, length);
    ReportSelection();
    UpdateScrollBars();
    if (edited.in_one_line && !edited.whole && layout_.Screen().At(first) == edited.rows_before &&
        first >= top_line_) {
        const std::int64_t row = static_cast<std::int64_t>(layout_.Screen().Before(first)) -
                                 static_cast<std::int64_t>(TopScreenLine());
        // The first screen line that changed starts where it started, so what it shows before
        // the edit stays, as far as its formats stay, unless marks or an alignment other than
        // the left may move or change it: a key typed at the end of a line repaints the end
        // alone.
        const bool before_edit_stays = alignment_ == TAlignment::Left && marker_ == nullptr &&
                                       (!colors_.Active() || coloured_slice);
        std::int64_t whole_from = row + edited.changed_rows.first;
        if (before_edit_stays && edited.from_edit) {
            std::size_t stays_to = change.offset;
            if (coloured_slice) {
                const std::size_t to = std::min(change.offset, coloured_slice->end);
                colors_.EnsureColored(
                    first, to - buffer_.LineStart(first) + layout::ColorCache::kLookAhead);
                const std::vector<int> formats_after = formats_over(*coloured_slice, to);
                stays_to = coloured_slice->begin +
                           static_cast<std::size_t>(std::mismatch(formats_before.begin(),
                                                                  formats_before.end(),
                                                                  formats_after.begin())
                                                        .first -
                                                    formats_before.begin());
                // Formats changed from the screen line's start may have changed before it.
                if (stays_to == coloured_slice->begin) {
                    UpdateRows(whole_from - 1, whole_from - 1);
                }
            }
            // Up to the edit, or to its end if the edit's word left it; a glyph may reach left
            // of where it stands.
            UpdateRowFrom(whole_from, CaretX(SliceOf(first, edited.changed_rows.first), stays_to) -
                                          line_height_);
            ++whole_from;
        }
        UpdateRows(whole_from, row + edited.changed_rows.second);
        // The caret and the selection as they stood, before the caller moves them on.
        const auto moved = [&](std::size_t at) {
            if (at <= change.offset) {
                return at;
            }
            return at < change.offset + change.removed ? change.offset
                                                       : at - change.removed + change.inserted;
        };
        const std::size_t was_caret = std::min(moved(caret_), length);
        const std::size_t was_anchor = std::min(moved(anchor_), length);
        if (before_edit_stays && was_caret == was_anchor) {
            // Before the edit the caret stood where the text still stands, or in what changed.
            viewport()->update(CaretRect(static_cast<int>(was_caret)).adjusted(-1, 0, 1, 0));
        } else {
            UpdateRows(RowInView(std::min(was_caret, was_anchor)),
                       RowInView(std::max(was_caret, was_anchor)));
        }
    } else {
        viewport()->update();
    }
}

void TRichEdit::RaiseChange() {
    changed_ = false;
    if (OnChange) {
        OnChange();
    }
}
