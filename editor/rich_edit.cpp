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

namespace {

// An edit that adds more lines than this leaves their counting to the idle time.
constexpr std::size_t kCountAtOnce = 256;
// A laid-out line with more screen lines than this is laid out again after an edit from where
// the edit is, not from its start.
constexpr std::size_t kRelayFrom = 16;

}  // namespace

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
    if (bytes.size() == buffer_.Length()) {
        bool same = true;
        for (std::size_t at = 0; at < bytes.size() && same;) {
            const std::string_view chunk = buffer_.ChunkAt(at);
            same = std::string_view(bytes).substr(at, chunk.size()) == chunk;
            at += chunk.size();
        }
        if (same) {
            return;
        }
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
    return static_cast<std::int64_t>(screen_.Before(line) + sub) -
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

void TRichEdit::UpdateSelectionChange(std::size_t old_caret, std::size_t old_anchor) {
    // Only the screen lines between the old and the new ends of the selection change.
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
    counted_line_ = std::numeric_limits<std::size_t>::max();
    const std::size_t old_count = line_count_;
    line_count_ = buffer_.LineCount();
    const std::size_t first = buffer_.LineOfOffset(change.offset);
    const std::size_t last = buffer_.LineOfOffset(change.offset + change.inserted);
    const std::size_t inserted = last - first + 1;
    const std::size_t removed = inserted + old_count - line_count_;

    const bool may_narrow = MayNarrow(first, removed, change);
    std::optional<LineLayout> relaid;
    // An edit inside one line that keeps its screen lines repaints that line alone; of a long
    // line laid out again from the edit, only the screen lines whose text moved.
    const bool in_one_line = removed == 1 && inserted == 1;
    const std::uint32_t rows_before = in_one_line ? screen_.At(first) : 0;
    std::pair<std::uint32_t, std::uint32_t> changed_rows{0, rows_before - 1};
    if (removed == 1 && inserted == 1) {
        const auto cached = layouts_.find(first);
        if (cached != layouts_.end() &&
            (cached->second.breaks.size() > kRelayFrom || cached->second.checkpoints.size() > 1)) {
            relaid = LayoutAfterEdit(std::move(cached->second), first, change, changed_rows);
        }
    }
    // A text replaced whole is laid out afresh, and painted afresh: its line's count of screen
    // lines is only an estimate now.
    const bool whole = change.offset == 0 && change.inserted == buffer_.Length() && !relaid;
    if (whole) {
        screen_.Reset(line_count_, 1, wrap_);
        layouts_.clear();
        widest_ = 0;
        rescan_ = false;
        background_line_ = 0;
        scan_line_ = std::numeric_limits<std::size_t>::max();
        ScheduleBackground();
    } else {
        RemeasureAfterEdit(first, may_narrow);
        screen_.Splice(first, removed, inserted, 1);
        std::map<std::size_t, LineLayout> moved;
        for (auto& [line, laid] : layouts_) {
            if (line < first) {
                moved.emplace(line, std::move(laid));
            } else if (line >= first + removed) {
                moved.emplace(line + inserted - removed, std::move(laid));
            }
        }
        layouts_ = std::move(moved);
        if (relaid) {
            layouts_.emplace(first, std::move(*relaid));
        }
        if (inserted <= kCountAtOnce) {
            for (std::size_t line = first; line < first + inserted; ++line) {
                if (wrap_) {
                    screen_.Set(line, CountScreenLines(line));
                } else if (buffer_.LineEnd(line) - buffer_.LineStart(line) <= kLongLine) {
                    LaidOut(line);
                }
            }
        } else {
            // Many new lines are counted, or measured, while the editor is idle.
            background_line_ = std::min(background_line_, first);
            scan_line_ = std::numeric_limits<std::size_t>::max();
            ScheduleBackground();
        }
    }
    if (top_line_ >= line_count_) {
        top_line_ = line_count_ - 1;
        top_sub_ = 0;
    } else if (top_line_ >= first) {
        top_sub_ = std::min(top_sub_, screen_.At(top_line_) - 1);
    }
    std::optional<LineColors> kept_line;
    if (removed == 1 && inserted == 1 && first < colors_.size() && !colors_[first].pieces.empty()) {
        // An edit inside a long line keeps its pieces before the edit and moves those after.
        LineColors& record = colors_[first];
        const std::size_t edit = change.offset - buffer_.LineStart(first);
        const auto delta = static_cast<std::ptrdiff_t>(change.inserted) -
                           static_cast<std::ptrdiff_t>(change.removed);
        std::vector<ColorPiece> kept_pieces;
        std::size_t from_start = 0;
        for (std::size_t k = 0; k < record.pieces.size(); ++k) {
            ColorPiece& piece = record.pieces[k];
            if (k < record.pieces_from_start && piece.end + kLookAhead <= edit) {
                kept_pieces.push_back(std::move(piece));
                from_start = kept_pieces.size();
            } else if (piece.begin >= edit + change.removed + kLookAhead) {
                piece.begin =
                    static_cast<std::size_t>(static_cast<std::ptrdiff_t>(piece.begin) + delta);
                piece.end =
                    static_cast<std::size_t>(static_cast<std::ptrdiff_t>(piece.end) + delta);
                kept_pieces.push_back(std::move(piece));
            }
        }
        kept_line.emplace();
        kept_line->start = record.start;
        kept_line->start_known = record.start_known;
        kept_line->pieces = std::move(kept_pieces);
        kept_line->pieces_from_start = from_start;
    }
    if (!colors_.empty()) {
        LineColors kept;
        if (first < colors_.size()) {
            kept.start = colors_[first].start;
            kept.start_known = colors_[first].start_known;
        }
        const auto at = colors_.begin() + static_cast<std::ptrdiff_t>(first);
        colors_.erase(at,
                      at + static_cast<std::ptrdiff_t>(std::min(removed, colors_.size() - first)));
        colors_.insert(colors_.begin() + static_cast<std::ptrdiff_t>(first), inserted,
                       LineColors{});
        colors_[first].start = kept.start;
        colors_[first].start_known = kept.start_known;
        if (kept_line) {
            colors_[first] = std::move(*kept_line);
        }
        first_uncolored_ = std::min(first_uncolored_, first);
        if (colorer_ == nullptr) {
            // Runs loaded from RTF do not follow edits: the changed lines show the own colours.
            for (std::size_t line = first; line < first + inserted; ++line) {
                colors_[line].colored = true;
            }
        }
    }

    const std::size_t length = buffer_.Length();
    caret_ = std::min(caret_, length);
    anchor_ = std::min(anchor_, length);
    ReportSelection();
    UpdateScrollBars();
    if (in_one_line && !whole && screen_.At(first) == rows_before && first >= top_line_) {
        const std::int64_t row = static_cast<std::int64_t>(screen_.Before(first)) -
                                 static_cast<std::int64_t>(TopScreenLine());
        UpdateRows(row + changed_rows.first, row + changed_rows.second);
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
        UpdateRows(RowInView(std::min(was_caret, was_anchor)),
                   RowInView(std::max(was_caret, was_anchor)));
    } else {
        viewport()->update();
    }
}

bool TRichEdit::MayNarrow(std::size_t first, std::size_t removed,
                          const buffer::Change& change) const {
    if (wrap_ || change.removed == 0) {
        return false;
    }
    // A measured line gets narrower while a scan for the widest is under way.
    if (rescan_ && first <= background_line_) {
        return true;
    }
    for (std::size_t line = first; line < first + removed; ++line) {
        const auto cached = layouts_.find(line);
        if (cached == layouts_.end() || cached->second.width < 0 ||
            cached->second.width >= widest_) {
            return true;
        }
    }
    return false;
}

void TRichEdit::RemeasureAfterEdit(std::size_t first, bool may_narrow) {
    if (wrap_) {
        return;
    }
    if (may_narrow) {
        rescan_ = true;
        rescan_widest_ = 0;
        background_line_ = 0;
        scan_line_ = std::numeric_limits<std::size_t>::max();
        ScheduleBackground();
    } else if (background_timer_.isActive() && first <= background_line_) {
        // The scan's place moved with the edit: it takes up again at the edited line.
        background_line_ = first;
        scan_line_ = std::numeric_limits<std::size_t>::max();
    }
}

void TRichEdit::RaiseChange() {
    changed_ = false;
    if (OnChange) {
        OnChange();
    }
}
