#include "editor/rich_edit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "editor/scroll_bar.h"
#include "html/rtf_reader.h"
#include "transform/cp1251.h"
#include "transform/line_breaks.h"
#include "ui/file_io.h"

namespace {

constexpr char16_t kParagraphSeparator = 0x2029;
// A zero byte, which a loaded file may hold, is shown as a mark of its own rather than as nothing.
constexpr char16_t kZeroMark = 0x2400;

std::string_view UpToZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Text that enters the control from the keyboard, the clipboard or an input method: line breaks
// of any kind become the control's own, and every character without a Windows-1251 form
// becomes "?" (a surrogate pair is one character).
QString ToDocumentText(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            out.append(QChar(u'\n'));
        } else if (c == u'\n' || c == kParagraphSeparator || c == 0x2028) {
            out.append(QChar(u'\n'));
        } else if (IsHighSurrogate(c) && i + 1 < text.size() &&
                   IsLowSurrogate(text[i + 1].unicode())) {
            ++i;
            out.append(QChar(u'?'));
        } else if (c == 0 || !cp1251::Representable(c)) {
            out.append(QChar(u'?'));
        } else {
            out.append(QChar(c));
        }
    }
    return out;
}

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

// ---------------------------------------------------------------------------------------------
// TRichEditStrings

TRichEditStrings::LoadResult TRichEditStrings::LoadFromFile(const QString& path) {
    return LoadPlain(ReadWholeFile(path));
}

void TRichEditStrings::SaveToFile(const QString& path) const {
    WriteWholeFile(path, SaveToStream());
}

TRichEditStrings::LoadResult TRichEditStrings::LoadPlain(std::string bytes) {
    LoadResult result;
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string::npos) {
        bytes.resize(zero);
        result.cut_at_zero = true;
    }
    owner_.ResetColors();
    owner_.ReplaceAll(transform::WithCrLfBreaks(std::move(bytes)), false);
    return result;
}

void TRichEditStrings::LoadText(std::string text) {
    owner_.ResetColors();
    owner_.ReplaceAll(std::move(text), false);
}

TRichEditStrings::LoadResult TRichEditStrings::LoadFromStream(std::string_view bytes) {
    if (owner_.PlainText) {
        return LoadPlain(std::string(bytes));
    }
    rtf::Document document = rtf::ReadRtf(bytes);
    const std::string_view text = UpToZero(document.Text);
    LoadResult result;
    result.cut_at_zero = text.size() != document.Text.size();
    // The colouring of a document loads its own characters again: they stay, and with them the
    // undo history; only the display formats change.
    if (owner_.Text() != text) {
        owner_.ReplaceAll(transform::WithCrLfBreaks(std::string(text)), false);
    }
    owner_.ShowRuns(document);
    return result;
}

std::string TRichEditStrings::AsFileText(std::string text) {
    if (!text.empty() && !text.ends_with("\r\n")) {
        text.append("\r\n");
    }
    return text;
}

std::string TRichEditStrings::SaveToStream() const {
    return AsFileText(owner_.Text());
}

void TRichEditStrings::Add(std::string_view line) {
    const buffer::TextBuffer& text = owner_.buffer_;
    std::string bytes = transform::WithCrLfBreaks(std::string(UpToZero(line)));
    const std::size_t last = text.LineCount() - 1;
    if (text.LineEnd(last) > text.LineStart(last)) {
        bytes.insert(0, "\r\n");
    }
    if (bytes.empty()) {
        return;
    }
    owner_.Edit(text.Length(), 0, bytes, buffer::TextBuffer::EditKind::Command);
    owner_.RaiseChange();
}

int TRichEditStrings::Count() const {
    const buffer::TextBuffer& text = owner_.buffer_;
    const std::size_t lines = text.LineCount();
    return static_cast<int>(text.LineStart(lines - 1) == text.Length() ? lines - 1 : lines);
}

std::string TRichEditStrings::Text() const {
    return SaveToStream();
}

void TRichEditStrings::BeginUpdate() {
    if (update_depth_++ == 0) {
        owner_.viewport()->setUpdatesEnabled(false);
    }
}

void TRichEditStrings::EndUpdate() {
    if (update_depth_ > 0 && --update_depth_ == 0) {
        owner_.viewport()->setUpdatesEnabled(true);
        owner_.viewport()->update();
    }
}

// ---------------------------------------------------------------------------------------------
// TRichEdit

namespace {

using EditKind = buffer::TextBuffer::EditKind;

// Time the idle editor gives to counting screen lines in one go, so input is never held up.
constexpr qint64 kBackgroundSliceMs = 8;
// An edit that adds more lines than this leaves their counting to the idle time.
constexpr std::size_t kCountAtOnce = 256;
// The caret stops blinking this long after the last input: an idle editor does not wake.
constexpr qint64 kBlinkForMs = 10000;
// Without wrap, a line longer than this is laid out only around the part in view.
constexpr std::size_t kLongLine = 4096;
// Of such a line, the x of every this many bytes is kept, so that a place along it is measured
// from the nearest of them, not from the line's start.
constexpr std::size_t kCheckpointStride = 4096;
// A line longer than this is coloured in pieces of about this size, as far as it is in view;
// the colourer is shown this much beyond a piece to look ahead.
constexpr std::size_t kColorPiece = 8192;
constexpr std::size_t kLookAhead = 64;
// A laid-out line with more screen lines than this is laid out again after an edit from where
// the edit is, not from its start.
constexpr std::size_t kRelayFrom = 16;
constexpr int kCaretWidth = 1;

// Text with its line breaks of any kind made CR LF, up to its first zero byte.
std::string NormalizedBytes(std::string_view text) {
    return transform::WithCrLfBreaks(std::string(UpToZero(text)));
}

// Characters that enter from the keyboard, an input method or the clipboard, as the document's
// bytes.
std::string BytesOf(const QString& text) {
    return NormalizedBytes(TRichEdit::FromWidgetText(ToDocumentText(text)));
}

const std::array<bool, 256>& WordBytes() {
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> words{};
        for (int b = 1; b < 256; ++b) {
            const QChar c(cp1251::ToUnicode(static_cast<unsigned char>(b)));
            words[static_cast<std::size_t>(b)] = c.isLetterOrNumber() || c == u'_';
        }
        return words;
    }();
    return table;
}

bool IsWordByte(char c) {
    return WordBytes()[static_cast<unsigned char>(c)];
}

bool IsBlankByte(char c) {
    return c == ' ' || c == '\t';
}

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

// ---------------------------------------------------------------------------------------------
// Layout

layout::Metrics TRichEdit::MetricsOf(const QFont& font) {
    layout::Metrics result;
    const QFontMetricsF metrics(font);
    const auto& table = cp1251::ToUnicodeTable();
    for (int b = 0; b < 256; ++b) {
        // A character the font lacks is measured in the fallback font that shows it, once here.
        const QChar c(b == 0 ? kZeroMark : table[static_cast<std::size_t>(b)]);
        result.advance[static_cast<std::size_t>(b)] =
            static_cast<layout::Fixed>(std::lround(metrics.horizontalAdvance(c) * layout::kUnit));
    }
    result.tab = 80 * layout::kUnit;
    return result;
}

void TRichEdit::UpdateMetrics() {
    // Without kerning a line is exactly as wide as the sum of its characters' advances.
    display_font_.setKerning(false);
    const QFontMetricsF metrics(display_font_);
    metrics_ = MetricsOf(display_font_);
    line_height_ = std::max(1, static_cast<int>(std::ceil(metrics.height())));
    glyphs_.font = QRawFont::fromFont(display_font_);
    glyphs_.ascent = metrics.ascent();
    const auto& table = cp1251::ToUnicodeTable();
    for (int b = 0; b < 256; ++b) {
        // A byte whose character the font lacks is drawn by the text engine, with a fallback.
        const QList<quint32> index =
            glyphs_.font.glyphIndexesForString(QString(QChar(table[static_cast<std::size_t>(b)])));
        glyphs_.index[static_cast<std::size_t>(b)] = index.isEmpty() ? 0 : index.front();
        glyphs_.drawable[static_cast<std::size_t>(b)] =
            b >= 32 && b != 127 && glyphs_.font.isValid() && !index.isEmpty() && index.front() != 0;
    }
    Relayout();
}

layout::Fixed TRichEdit::WrapWidth() const {
    return static_cast<layout::Fixed>(std::max(1, TextArea().width() - kCaretWidth)) *
           layout::kUnit;
}

void TRichEdit::Relayout() {
    counted_line_ = std::numeric_limits<std::size_t>::max();
    layouts_.clear();
    widest_ = 0;
    rescan_ = false;
    screen_.Reset(line_count_, 1, wrap_);
    background_line_ = 0;
    scan_line_ = std::numeric_limits<std::size_t>::max();
    ScheduleBackground();
    UpdateScrollBars();
    viewport()->update();
}

std::uint32_t TRichEdit::CountScreenLines(std::size_t line) const {
    if (!wrap_) {
        return 1;
    }
    const auto cached = layouts_.find(line);
    if (cached != layouts_.end()) {
        return static_cast<std::uint32_t>(cached->second.breaks.size() + 1);
    }
    const std::size_t begin = buffer_.LineStart(line);
    const std::size_t end = buffer_.LineEnd(line);
    layout::Wrapper wrapper(metrics_, WrapWidth());
    std::uint32_t count = 1;
    for (std::size_t at = begin; at < end;) {
        std::string_view chunk = buffer_.ChunkAt(at);
        chunk = chunk.substr(0, end - at);
        wrapper.Feed(chunk, at - begin, [&](std::size_t) { ++count; });
        at += chunk.size();
    }
    return count;
}

const TRichEdit::LineLayout& TRichEdit::LaidOut(std::size_t line) const {
    const auto cached = layouts_.find(line);
    if (cached != layouts_.end()) {
        return cached->second;
    }
    LineLayout laid;
    const std::size_t begin = buffer_.LineStart(line);
    const std::size_t end = buffer_.LineEnd(line);
    if (wrap_) {
        layout::Wrapper wrapper(metrics_, WrapWidth());
        for (std::size_t at = begin; at < end;) {
            std::string_view chunk = buffer_.ChunkAt(at).substr(0, end - at);
            wrapper.Feed(chunk, at - begin, [&](std::size_t p) {
                laid.breaks.push_back(static_cast<std::uint32_t>(p));
            });
            at += chunk.size();
        }
        const auto count = static_cast<std::uint32_t>(laid.breaks.size() + 1);
        if (screen_.Provisional(line) || screen_.At(line) != count) {
            screen_.Set(line, count);
        }
    } else if (end - begin > kLongLine) {
        FillCheckpoints(laid, begin, end, 0);
    } else {
        layout::Fixed x = 0;
        for (std::size_t at = begin; at < end;) {
            const std::string_view chunk = buffer_.ChunkAt(at).substr(0, end - at);
            for (char c : chunk) {
                x = c == '\t' ? metrics_.NextTab(x)
                              : x + metrics_.advance[static_cast<unsigned char>(c)];
            }
            at += chunk.size();
        }
        laid.width = x;
        widest_ = std::max(widest_, x);
    }
    return layouts_.emplace(line, std::move(laid)).first->second;
}

void TRichEdit::FillCheckpoints(LineLayout& laid, std::size_t begin, std::size_t end,
                                std::size_t from) const {
    from = laid.checkpoints.empty() ? 0 : std::min(from, laid.checkpoints.size() - 1);
    laid.checkpoints.resize(from + 1);
    layout::Fixed x = from == 0 ? 0 : laid.checkpoints[from];
    laid.checkpoints[from] = x;
    std::size_t at = begin + from * kCheckpointStride;
    std::size_t mark = at + kCheckpointStride;
    while (at < end) {
        const std::string_view chunk = buffer_.ChunkAt(at).substr(0, end - at);
        for (char c : chunk) {
            x = c == '\t' ? metrics_.NextTab(x)
                          : x + metrics_.advance[static_cast<unsigned char>(c)];
            if (++at == mark) {
                laid.checkpoints.push_back(x);
                mark += kCheckpointStride;
            }
        }
    }
    laid.width = x;
    widest_ = std::max(widest_, x);
}

layout::Fixed TRichEdit::XOf(std::size_t line, std::size_t offset) const {
    const LineLayout& laid = LaidOut(line);
    const std::size_t begin = buffer_.LineStart(line);
    std::size_t at = begin;
    layout::Fixed x = 0;
    if (!laid.checkpoints.empty()) {
        const std::size_t k =
            std::min((offset - begin) / kCheckpointStride, laid.checkpoints.size() - 1);
        at = begin + k * kCheckpointStride;
        x = laid.checkpoints[k];
    }
    while (at < offset) {
        const std::string_view chunk = buffer_.ChunkAt(at).substr(0, offset - at);
        for (char c : chunk) {
            x = c == '\t' ? metrics_.NextTab(x)
                          : x + metrics_.advance[static_cast<unsigned char>(c)];
        }
        at += chunk.size();
    }
    return x;
}

TRichEdit::LineLayout TRichEdit::LayoutAfterEdit(
    LineLayout old, std::size_t line, const buffer::Change& change,
    std::pair<std::uint32_t, std::uint32_t>& rows) const {
    const std::size_t begin = buffer_.LineStart(line);
    const std::size_t end = buffer_.LineEnd(line);
    const std::size_t edit = change.offset - begin;
    rows = {0, 0};
    if (!wrap_) {
        FillCheckpoints(old, begin, end, edit / kCheckpointStride);
        return old;
    }
    // A break is decided by the text from the screen line before it up to the character that
    // overflowed, on the line it starts: the breaks up to the one before the edit's screen
    // line stay where they are, and the old ones after the edit are kept aside to be taken
    // again once a new break meets one.
    std::vector<std::uint32_t>& breaks = old.breaks;
    const auto first_after = static_cast<std::size_t>(
        std::upper_bound(breaks.begin(), breaks.end(), edit) - breaks.begin());
    const std::size_t keep = first_after >= 1 ? first_after - 1 : 0;
    const std::size_t restart = keep > 0 ? breaks[keep - 1] : 0;
    const auto after_edit =
        std::max(keep, static_cast<std::size_t>(
                           std::lower_bound(breaks.begin(), breaks.end(), edit + change.removed) -
                           breaks.begin()));
    const std::vector<std::uint32_t> before(
        breaks.begin() + static_cast<std::ptrdiff_t>(after_edit), breaks.end());
    breaks.resize(keep);
    const auto delta =
        static_cast<std::int64_t>(change.inserted) - static_cast<std::int64_t>(change.removed);
    std::size_t old_at = 0;
    bool met = false;
    const auto on_break = [&](std::size_t p) {
        if (p >= edit + change.inserted) {
            while (old_at < before.size() && static_cast<std::int64_t>(before[old_at]) + delta <
                                                 static_cast<std::int64_t>(p)) {
                ++old_at;
            }
            if (old_at < before.size() &&
                static_cast<std::int64_t>(before[old_at]) + delta == static_cast<std::int64_t>(p)) {
                // The screen line that starts here holds the same text as before, but may
                // hold the caret now.
                rows.second = static_cast<std::uint32_t>(breaks.size() + 1);
                met = true;
                for (std::size_t k = old_at; k < before.size(); ++k) {
                    breaks.push_back(static_cast<std::uint32_t>(before[k] + delta));
                }
                return false;
            }
        }
        breaks.push_back(static_cast<std::uint32_t>(p));
        return true;
    };
    layout::Wrapper wrapper(metrics_, WrapWidth(), restart);
    for (std::size_t at = begin + restart; at < end;) {
        const std::string_view chunk = buffer_.ChunkAt(at).substr(0, end - at);
        if (!wrapper.Feed(chunk, at - begin, on_break)) {
            break;
        }
        at += chunk.size();
    }
    rows.first = static_cast<std::uint32_t>(keep);
    if (!met) {
        rows.second = static_cast<std::uint32_t>(breaks.size());
    }
    return old;
}

std::size_t TRichEdit::ScreenLinesOf(std::size_t line) const {
    return wrap_ ? LaidOut(line).breaks.size() + 1 : 1;
}

void TRichEdit::EnsureCounted(std::size_t line) const {
    if (!wrap_) {
        return;
    }
    screen_.Settle(
        0, line + 1, [&](std::size_t at) { return CountNextScreenLines(at); },
        [] { return false; });
}

std::uint32_t TRichEdit::CountNextScreenLines(std::size_t line) const {
    if (layouts_.count(line) != 0) {
        counted_line_ = std::numeric_limits<std::size_t>::max();
        return CountScreenLines(line);
    }
    std::size_t at = line == counted_line_ + 1 ? counted_next_ : buffer_.LineStart(line);
    const std::size_t begin = at;
    const std::size_t length = buffer_.Length();
    layout::Wrapper wrapper(metrics_, WrapWidth());
    std::uint32_t count = 1;
    const auto on_break = [&](std::size_t) { ++count; };
    std::size_t next = length;
    while (at < length) {
        const std::string_view chunk = buffer_.ChunkAt(at);
        const auto* cr = static_cast<const char*>(std::memchr(chunk.data(), '\r', chunk.size()));
        if (cr != nullptr) {
            const auto n = static_cast<std::size_t>(cr - chunk.data());
            wrapper.Feed(chunk.substr(0, n), at - begin, on_break);
            next = at + n + 2;
            break;
        }
        wrapper.Feed(chunk, at - begin, on_break);
        at += chunk.size();
    }
    counted_line_ = line;
    counted_next_ = next;
    return count;
}

void TRichEdit::ScheduleBackground() {
    if (!background_timer_.isActive()) {
        background_timer_.start(0, this);
    }
}

void TRichEdit::BackgroundStep() {
    QElapsedTimer slice;
    slice.start();
    bool done = false;
    if (wrap_) {
        int since_check = 0;
        const std::size_t line = screen_.Settle(
            background_line_, line_count_, [&](std::size_t at) { return CountNextScreenLines(at); },
            [&] {
                if (++since_check < 64) {
                    return false;
                }
                since_check = 0;
                return slice.elapsed() >= kBackgroundSliceMs;
            });
        background_line_ = line;
        done = line >= line_count_;
    } else {
        // Without wrap the widest line sets the horizontal scroll range. The scan goes on from
        // where the last slice stopped, inside a line if need be.
        std::size_t line = background_line_;
        const std::size_t length = buffer_.Length();
        if (scan_line_ != line) {
            scan_line_ = line;
            scan_at_ = line < line_count_ ? buffer_.LineStart(line) : length;
            scan_x_ = 0;
        }
        std::size_t at = scan_at_;
        layout::Fixed x = scan_x_;
        layout::Fixed& widest = rescan_ ? rescan_widest_ : widest_;
        constexpr std::size_t kStep = 1 << 18;
        while (at < length && slice.elapsed() < kBackgroundSliceMs) {
            const std::string_view chunk = buffer_.ChunkAt(at).substr(0, kStep);
            for (const char c : chunk) {
                if (c == '\r') {
                    widest = std::max(widest, x);
                    x = 0;
                    ++line;
                } else if (c != '\n') {
                    x = c == '\t' ? metrics_.NextTab(x)
                                  : x + metrics_.advance[static_cast<unsigned char>(c)];
                }
            }
            at += chunk.size();
        }
        widest = std::max(widest, x);
        background_line_ = std::min(line, line_count_);
        scan_line_ = background_line_;
        scan_at_ = at;
        scan_x_ = x;
        done = at >= length;
        if (done && rescan_) {
            // Every line is measured anew: the range follows the widest there is now.
            rescan_ = false;
            widest_ = rescan_widest_;
            viewport()->update();
        }
    }
    if (done) {
        background_timer_.stop();
    }
    UpdateScrollBars();
}

std::pair<std::size_t, std::uint32_t> TRichEdit::ScreenPosition(std::size_t offset) const {
    const std::size_t line = buffer_.LineOfOffset(offset);
    if (!wrap_) {
        return {line, 0};
    }
    const LineLayout& laid = LaidOut(line);
    const auto within = static_cast<std::uint32_t>(offset - buffer_.LineStart(line));
    const auto sub = static_cast<std::uint32_t>(
        std::upper_bound(laid.breaks.begin(), laid.breaks.end(), within) - laid.breaks.begin());
    return {line, sub};
}

TRichEdit::ScreenSlice TRichEdit::SliceOf(std::size_t line, std::uint32_t sub) const {
    ScreenSlice slice;
    slice.line = line;
    const std::size_t begin = buffer_.LineStart(line);
    const std::size_t end = buffer_.LineEnd(line);
    if (wrap_) {
        const LineLayout& laid = LaidOut(line);
        sub = std::min<std::uint32_t>(sub, static_cast<std::uint32_t>(laid.breaks.size()));
        slice.begin = begin + (sub == 0 ? 0 : laid.breaks[sub - 1]);
        slice.end = sub < laid.breaks.size() ? begin + laid.breaks[sub] : end;
        return slice;
    }
    slice.begin = begin;
    slice.end = end;
    if (end - begin <= kLongLine) {
        return slice;
    }
    // A long line is laid out from a little before the view's left edge to a little past its
    // right edge.
    const layout::Fixed from =
        static_cast<layout::Fixed>(std::max(0, horizontalScrollBar()->value() - 200)) *
        layout::kUnit;
    const layout::Fixed to =
        from + static_cast<layout::Fixed>(std::max(0, TextArea().width()) + 400) * layout::kUnit;
    const LineLayout& laid = LaidOut(line);
    layout::Fixed x = 0;
    std::size_t at = begin;
    if (!laid.checkpoints.empty()) {
        const auto k = static_cast<std::size_t>(std::max<std::ptrdiff_t>(
            0, std::upper_bound(laid.checkpoints.begin(), laid.checkpoints.end(), from) -
                   laid.checkpoints.begin() - 1));
        at = begin + k * kCheckpointStride;
        x = laid.checkpoints[k];
    }
    bool started = false;
    while (at < end) {
        const std::string_view chunk = buffer_.ChunkAt(at).substr(0, end - at);
        std::size_t i = 0;
        for (; i < chunk.size(); ++i) {
            const char c = chunk[i];
            if (!started && x >= from) {
                started = true;
                slice.begin = at + i;
                slice.x = x;
            }
            if (x > to) {
                break;
            }
            x = c == '\t' ? metrics_.NextTab(x)
                          : x + metrics_.advance[static_cast<unsigned char>(c)];
        }
        at += i;
        if (i < chunk.size()) {
            break;
        }
    }
    if (!started) {
        slice.begin = end;
        slice.x = x;
    }
    slice.end = at;
    return slice;
}

std::string TRichEdit::LineBytes(std::size_t begin, std::size_t end) const {
    return buffer_.Substr(begin, end - begin);
}

std::uint64_t TRichEdit::TopScreenLine() const {
    return screen_.Before(top_line_) + top_sub_;
}

std::size_t TRichEdit::VisibleScreenLines() const {
    return static_cast<std::size_t>(std::max(1, TextArea().height() / line_height_));
}

void TRichEdit::UpdateScrollBars() {
    in_scroll_update_ = true;
    const auto page = static_cast<int>(VisibleScreenLines());
    const std::uint64_t total = screen_.Total();
    const int maximum = static_cast<int>(
        std::min<std::uint64_t>(std::numeric_limits<int>::max(),
                                total > static_cast<std::uint64_t>(page) ? total - page : 0));
    verticalScrollBar()->setRange(0, maximum);
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);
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
    std::tie(line, sub) = screen_.Find(screen_line);
    const std::size_t old_line = top_line_;
    const std::uint32_t old_sub = top_sub_;
    top_line_ = line;
    top_sub_ = sub;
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
    if (wrap_) {
        Relayout();
    } else {
        UpdateScrollBars();
    }
}

void TRichEdit::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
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
        DragSelectionTo(OffsetAt(auto_scroll_point_));
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

// ---------------------------------------------------------------------------------------------
// Painting

TRichEdit::PlacedSlice TRichEdit::Place(const ScreenSlice& slice) const {
    PlacedSlice placed;
    placed.slice = slice;
    placed.bytes = LineBytes(slice.begin, slice.end);
    const std::string& bytes = placed.bytes;
    const std::size_t n = bytes.size();
    placed.glyphs = std::all_of(bytes.begin(), bytes.end(), [&](char c) {
        return c == '\t' || glyphs_.drawable[static_cast<unsigned char>(c)];
    });
    std::size_t trimmed = n;
    while (trimmed > 0 && (bytes[trimmed - 1] == ' ' || bytes[trimmed - 1] == '\t')) {
        --trimmed;
    }
    std::vector<qreal> along(n + 1);
    if (placed.glyphs) {
        layout::Fixed x = wrap_ ? 0 : slice.x;
        const layout::Fixed origin = x;
        for (std::size_t i = 0; i < n; ++i) {
            along[i] = static_cast<qreal>(x - origin) / layout::kUnit;
            const char c = bytes[i];
            x = c == '\t' ? metrics_.NextTab(x)
                          : x + metrics_.advance[static_cast<unsigned char>(c)];
        }
        along[n] = static_cast<qreal>(x - origin) / layout::kUnit;
    } else {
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
    const int room = area.width() - kCaretWidth;
    qreal width = along[trimmed];
    qreal base = area.left();
    if (!wrap_) {
        const LineLayout& laid = LaidOut(slice.line);
        width = static_cast<qreal>(laid.width) / layout::kUnit;
        base += static_cast<qreal>(slice.x) / layout::kUnit - horizontalScrollBar()->value();
    }
    switch (alignment_) {
        case TAlignment::Left:
            break;
        case TAlignment::Center:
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

void TRichEdit::PaintSlice(QPainter& painter, const PlacedSlice& placed, int y,
                           const QBrush& selected_background, const QColor& selected_text) const {
    const ScreenSlice& slice = placed.slice;
    const std::size_t n = placed.bytes.size();
    const std::size_t sel_begin = SelectionBegin();
    const std::size_t sel_end = SelectionEnd();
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
        if (slice.end == line_end && sel_end > line_end && sel_begin <= line_end) {
            painter.fillRect(QRectF(placed.x[n], y, line_height_ / 3.0, line_height_),
                             selected_background);
        }
    }
    // The colour of every character: the runs of its line, or the editor's own.
    const std::size_t line_start = buffer_.LineStart(slice.line);
    const std::vector<TLineColorer::Run> shown =
        RunsOver(slice.line, slice.begin - line_start, slice.end - line_start);
    const std::vector<TLineColorer::Run>* runs = shown.empty() ? nullptr : &shown;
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
    // Runs of glyphs in one colour, straight from the glyph table: no shaping.
    QList<quint32> indexes;
    QList<QPointF> positions;
    const qreal baseline = y + glyphs_.ascent;
    for (std::size_t i = 0; i < n;) {
        const QColor color = color_at(i);
        indexes.clear();
        positions.clear();
        std::size_t j = i;
        for (; j < n && (j == i || color_at(j) == color); ++j) {
            const auto c = static_cast<unsigned char>(placed.bytes[j]);
            if (c != ' ' && c != '\t') {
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
    painter.setClipRect(area.intersected(viewport()->rect()));
    if (layouts_.size() > 4096) {
        layouts_.clear();
    }
    const int bottom = area.top() + area.height();
    const bool focused = hasFocus();
    const QPalette& colors = palette();
    const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
    const QBrush selected_background = colors.brush(group, QPalette::Highlight);
    const QColor selected_text = colors.color(group, QPalette::HighlightedText);
    if (!colors_.empty()) {
        // The lines in view are coloured together, so one pass of the colourer covers them; of
        // a long line, only as far as it is shown.
        std::size_t line = top_line_;
        std::uint32_t sub = top_sub_;
        std::size_t shown_to = 0;
        for (std::size_t row = 0; row < VisibleScreenLines() && line < line_count_; ++row) {
            const ScreenSlice slice = SliceOf(line, sub);
            shown_to = slice.end - buffer_.LineStart(line);
            if (++sub >= ScreenLinesOf(line) && line + 1 < line_count_) {
                sub = 0;
                ++line;
                shown_to = 0;
            }
        }
        EnsureColored(line, shown_to + kLookAhead);
    }
    std::size_t line = top_line_;
    std::uint32_t sub = top_sub_;
    for (int y = area.top(); y < bottom && line < line_count_; y += line_height_) {
        const ScreenSlice slice = SliceOf(line, sub);
        if (y + line_height_ > event->rect().top() && y <= event->rect().bottom()) {
            const PlacedSlice placed = Place(slice);
            PaintSlice(painter, placed, y, selected_background, selected_text);
            PaintMarks(painter, placed, y);
            const bool last_screen_line = slice.end == buffer_.LineEnd(line);
            const auto holds = [&](std::size_t offset) {
                return offset >= slice.begin &&
                       (offset < slice.end || (offset == slice.end && last_screen_line));
            };
            if (focused && caret_shown_ && holds(caret_)) {
                const qreal x = placed.x[caret_ - slice.begin];
                painter.fillRect(QRectF(x, y, kCaretWidth, line_height_), FontColor());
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
        if (++sub >= ScreenLinesOf(line)) {
            sub = 0;
            ++line;
        }
    }
}

int TRichEdit::CaretX(const ScreenSlice& slice, std::size_t offset) const {
    const PlacedSlice placed = Place(slice);
    return static_cast<int>(
        std::lround(placed.x[std::clamp(offset, slice.begin, slice.end) - slice.begin]));
}

std::size_t TRichEdit::NearestIn(const ScreenSlice& slice, int x) const {
    const PlacedSlice placed = Place(slice);
    const std::vector<qreal>& along = placed.x;
    std::size_t i = 0;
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
    const std::uint64_t row = screen_.Before(line) + sub;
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
        screen_.Find(static_cast<std::uint64_t>(std::max<std::int64_t>(0, target)));
    return NearestIn(SliceOf(line, sub), point.x());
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
        ScrollToScreenLine(row - page + 1);
    } else {
        UpdateScrollBars();
    }
    if (!wrap_) {
        const layout::Fixed x = XOf(line, caret_);
        widest_ = std::max(widest_, x);
        UpdateScrollBars();
        const int caret_x = static_cast<int>(x / layout::kUnit);
        QScrollBar* bar = horizontalScrollBar();
        const int width = std::max(1, TextArea().width());
        if (caret_x < bar->value()) {
            bar->setValue(std::max(0, caret_x - width / 4));
        } else if (caret_x >= bar->value() + width - kCaretWidth) {
            bar->setValue(caret_x - width + width / 4);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Colouring

void TRichEdit::ResetColors() {
    const bool had = !colors_.empty() || colorer_ != nullptr;
    colorer_ = nullptr;
    colors_.clear();
    formats_.clear();
    first_uncolored_ = 0;
    if (had) {
        display_font_ = font();
        UpdateMetrics();
    }
}

void TRichEdit::SetColorer(TLineColorer* colorer, std::vector<QTextCharFormat> formats,
                           const QFont& font) {
    ResetColors();
    if (colorer == nullptr) {
        return;
    }
    colorer_ = colorer;
    formats_ = std::move(formats);
    colors_.assign(line_count_, LineColors{});
    colors_[0].start = colorer_->Initial();
    colors_[0].start_known = true;
    first_uncolored_ = 0;
    display_font_ = font.resolve(this->font());
    UpdateMetrics();
}

void TRichEdit::EnsureColored(std::size_t last, std::size_t within) const {
    if (colors_.empty() || colorer_ == nullptr) {
        return;
    }
    last = std::min(last, line_count_ - 1);
    std::size_t line = first_uncolored_;
    while (line <= last) {
        if (colors_[line].colored) {
            ++line;
            continue;
        }
        LineColors& record = colors_[line];
        const std::size_t begin = buffer_.LineStart(line);
        const std::size_t end =
            line + 1 < line_count_ ? buffer_.LineStart(line + 1) : buffer_.Length();
        if (!record.start_known) {
            record.start = colorer_->Initial();
            record.start_known = true;
        }
        TLineColorer::State next{};
        if (end - begin > kColorPiece) {
            record.runs.clear();
            if (!ColorPieces(line, line < last ? end - begin : within)) {
                break;
            }
            next = record.pieces.back().after;
        } else {
            record.pieces.clear();
            record.runs.clear();
            const std::string bytes = buffer_.Substr(begin, end - begin);
            std::size_t stop = 0;
            next = colorer_->Color(bytes, true, bytes.size(), record.start, record.runs, stop);
            record.runs.shrink_to_fit();
        }
        record.colored = true;
        if (line + 1 < line_count_) {
            LineColors& after = colors_[line + 1];
            if (!after.start_known || after.start != next) {
                after.start = next;
                after.start_known = true;
                after.colored = false;
            }
        }
        ++line;
    }
    first_uncolored_ = std::max(first_uncolored_, line);
}

bool TRichEdit::ColorPieces(std::size_t line, std::size_t within) const {
    LineColors& record = colors_[line];
    const std::size_t line_start = buffer_.LineStart(line);
    const std::size_t length =
        (line + 1 < line_count_ ? buffer_.LineStart(line + 1) : buffer_.Length()) - line_start;
    std::vector<ColorPiece>& pieces = record.pieces;
    record.pieces_from_start = std::min(record.pieces_from_start, pieces.size());
    for (;;) {
        const std::size_t at =
            record.pieces_from_start > 0 ? pieces[record.pieces_from_start - 1].end : 0;
        if (at >= length) {
            pieces.resize(record.pieces_from_start);
            return true;
        }
        if (at >= within) {
            return false;
        }
        const TLineColorer::State state = record.pieces_from_start > 0
                                              ? pieces[record.pieces_from_start - 1].after
                                              : record.start;
        // A piece coloured before an edit holds from where the new colouring meets its start
        // in the same state: the colouring aims at its start.
        std::size_t stale = record.pieces_from_start;
        while (stale < pieces.size() && pieces[stale].begin < at) {
            ++stale;
        }
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(record.pieces_from_start),
                     pieces.begin() + static_cast<std::ptrdiff_t>(stale));
        std::size_t limit = at + kColorPiece;
        if (record.pieces_from_start < pieces.size() &&
            pieces[record.pieces_from_start].begin <= at + 2 * kColorPiece) {
            limit = pieces[record.pieces_from_start].begin;
        }
        ColorPiece piece;
        piece.begin = at;
        piece.start = state;
        for (std::size_t reach = limit - at + kLookAhead;; reach *= 2) {
            const bool to_line_end = at + reach >= length;
            const std::string bytes = buffer_.Substr(line_start + at, std::min(reach, length - at));
            std::size_t stop = 0;
            piece.runs.clear();
            piece.after =
                colorer_->Color(bytes, to_line_end, to_line_end ? bytes.size() : limit - at, state,
                                piece.runs, stop);
            // A token longer than the text shown is coloured with more of the line.
            if (stop > 0 || to_line_end) {
                piece.end = at + stop;
                break;
            }
            limit = at + 2 * (limit - at);
        }
        if (piece.end == at) {
            piece.end = length;
        }
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(record.pieces_from_start),
                      std::move(piece));
        ++record.pieces_from_start;
        const ColorPiece& made = pieces[record.pieces_from_start - 1];
        if (record.pieces_from_start < pieces.size() &&
            pieces[record.pieces_from_start].begin == made.end &&
            pieces[record.pieces_from_start].start == made.after) {
            record.pieces_from_start = pieces.size();
            if (pieces.back().end < length) {
                continue;
            }
        }
    }
}

std::vector<TLineColorer::Run> TRichEdit::RunsOver(std::size_t line, std::size_t from,
                                                   std::size_t to) const {
    std::vector<TLineColorer::Run> over;
    if (colors_.empty()) {
        return over;
    }
    const LineColors& record = colors_[line];
    const auto take = [&](const std::vector<TLineColorer::Run>& runs, std::size_t base) {
        for (const TLineColorer::Run& run : runs) {
            const std::size_t run_from = base + run.Start;
            if (run_from >= to) {
                break;
            }
            if (run_from + run.Length > from) {
                over.push_back({static_cast<std::uint32_t>(run_from), run.Length, run.Format});
            }
        }
    };
    if (record.pieces.empty()) {
        take(record.runs, 0);
        return over;
    }
    for (std::size_t k = 0; k < record.pieces_from_start && k < record.pieces.size(); ++k) {
        const ColorPiece& piece = record.pieces[k];
        if (piece.end > from && piece.begin < to) {
            take(piece.runs, piece.begin);
        }
    }
    return over;
}

QTextCharFormat TRichEdit::RunFormat(const rtf::Document& document, const rtf::Run& run) {
    QTextCharFormat format;
    format.setForeground(
        QColor(run.TextColor & 0xFF, (run.TextColor >> 8) & 0xFF, (run.TextColor >> 16) & 0xFF));
    for (const rtf::FontEntry& font : document.Fonts) {
        if (font.Number == run.Font) {
            format.setFontFamilies({QString::fromLatin1(font.Name)});
        }
    }
    format.setFontPointSize(run.FontSize / 2.0);
    return format;
}

void TRichEdit::ShowRuns(const rtf::Document& document, size_t from, size_t to) {
    if (colorer_ != nullptr) {
        ResetColors();
    }
    const bool fresh = colors_.empty();
    if (fresh) {
        LineColors plain;
        plain.colored = true;
        colors_.assign(line_count_, plain);
    }
    using Key = std::tuple<::Color, int, int>;
    std::map<Key, std::uint16_t> interned;
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        const QTextCharFormat& f = formats_[i];
        const QColor c = f.foreground().color();
        interned.emplace(Key{static_cast<::Color>(c.red() | (c.green() << 8) | (c.blue() << 16)),
                             static_cast<int>(f.intProperty(QTextFormat::UserProperty)),
                             static_cast<int>(f.fontPointSize() * 2)},
                         static_cast<std::uint16_t>(i));
    }
    const std::size_t length = buffer_.Length();
    const std::size_t first_line = buffer_.LineOfOffset(std::min(from, length));
    const std::size_t last_line = buffer_.LineOfOffset(std::min(to, length));
    const std::vector<rtf::Run>& runs = document.Runs;
    auto next = std::partition_point(runs.begin(), runs.end(), [&](const rtf::Run& run) {
        return run.Start + run.Length <= buffer_.LineStart(first_line);
    });
    for (std::size_t line = first_line; line <= last_line; ++line) {
        const std::size_t begin = buffer_.LineStart(line);
        const std::size_t end = buffer_.LineEnd(line);
        std::vector<TLineColorer::Run>& shown = colors_[line].runs;
        shown.clear();
        while (next != runs.end() && next->Start + next->Length <= begin) {
            ++next;
        }
        for (auto run = next; run != runs.end() && run->Start < end; ++run) {
            const std::size_t run_from = std::max(run->Start, begin);
            const std::size_t run_to = std::min(run->Start + run->Length, end);
            if (run_from >= run_to) {
                continue;
            }
            const Key key{run->TextColor, run->Font, run->FontSize};
            auto found = interned.find(key);
            if (found == interned.end()) {
                QTextCharFormat format = RunFormat(document, *run);
                format.setProperty(QTextFormat::UserProperty, run->Font);
                formats_.push_back(format);
                found =
                    interned.emplace(key, static_cast<std::uint16_t>(formats_.size() - 1)).first;
            }
            const auto start = static_cast<std::uint32_t>(run_from - begin);
            if (!shown.empty() && shown.back().Format == found->second &&
                shown.back().Start + shown.back().Length == start) {
                shown.back().Length += static_cast<std::uint32_t>(run_to - run_from);
            } else {
                shown.push_back(
                    {start, static_cast<std::uint32_t>(run_to - run_from), found->second});
            }
        }
        colors_[line].colored = true;
    }
    if (!formats_.empty()) {
        QFont shown_font = formats_.front().font().resolve(font());
        if (shown_font != display_font_) {
            display_font_ = shown_font;
            UpdateMetrics();
        }
    }
    viewport()->update();
}

QColor TRichEdit::DisplayColorAt(int offset) const {
    return DisplayFormatAt(offset).foreground().color();
}

QTextCharFormat TRichEdit::DisplayFormatAt(int offset) const {
    const std::size_t at =
        std::min(static_cast<std::size_t>(std::max(0, offset)), buffer_.Length());
    if (!colors_.empty()) {
        const std::size_t line = buffer_.LineOfOffset(at);
        const std::size_t within = at - buffer_.LineStart(line);
        EnsureColored(line, within + 1);
        const std::vector<TLineColorer::Run> runs = RunsOver(line, within, within + 1);
        if (!runs.empty() && runs.front().Start <= within &&
            runs.front().Format < formats_.size()) {
            QTextCharFormat format = formats_[runs.front().Format];
            format.clearProperty(QTextFormat::UserProperty);
            return format;
        }
    }
    QTextCharFormat plain;
    plain.setForeground(FontColor());
    plain.setFont(font());
    return plain;
}

// ---------------------------------------------------------------------------------------------
// Commands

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
    if (clipboard->supportsSelection() && caret_ != anchor_) {
        clipboard->setText(ToWidgetText(SelText()), QClipboard::Selection);
    }
}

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
    std::tie(logical, sub) = screen_.Find(target);
    if (target >= screen_.Total()) {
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

// ---------------------------------------------------------------------------------------------
// Keyboard

std::size_t TRichEdit::WordStart(std::size_t offset) const {
    while (offset > 0 && IsWordByte(buffer_.At(offset - 1))) {
        --offset;
    }
    return offset;
}

std::size_t TRichEdit::WordEnd(std::size_t offset) const {
    const std::size_t length = buffer_.Length();
    while (offset < length && IsWordByte(buffer_.At(offset))) {
        ++offset;
    }
    return offset;
}

std::size_t TRichEdit::NextWord(std::size_t offset) const {
    const std::size_t length = buffer_.Length();
    if (offset >= length) {
        return length;
    }
    if (buffer_.At(offset) == '\r') {
        return offset + 2;
    }
    if (IsWordByte(buffer_.At(offset))) {
        offset = WordEnd(offset);
    } else if (!IsBlankByte(buffer_.At(offset))) {
        ++offset;
    }
    while (offset < length && IsBlankByte(buffer_.At(offset))) {
        ++offset;
    }
    return offset;
}

std::size_t TRichEdit::PreviousWord(std::size_t offset) const {
    if (offset == 0) {
        return 0;
    }
    if (buffer_.At(offset - 1) == '\n') {
        return offset - 2;
    }
    while (offset > 0 && IsBlankByte(buffer_.At(offset - 1))) {
        --offset;
    }
    if (offset > 0 && IsWordByte(buffer_.At(offset - 1))) {
        return WordStart(offset);
    }
    return offset > 0 && buffer_.At(offset - 1) != '\n' ? offset - 1 : offset;
}

bool TRichEdit::HandleNavigation(QKeyEvent* event) {
    using Key = QKeySequence::StandardKey;
    struct Move {
        Key move;
        Key select;
    };
    static const Move kMoves[] = {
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
    if (event == QKeySequence::SelectAll) {
        SelectAll();
        return true;
    }
    const Move* found = nullptr;
    bool select = false;
    for (const Move& move : kMoves) {
        if (event->matches(move.move)) {
            found = &move;
            break;
        }
        if (event->matches(move.select)) {
            found = &move;
            select = true;
            break;
        }
    }
    if (found == nullptr) {
        return false;
    }
    const std::size_t length = buffer_.Length();
    std::size_t target = caret_;
    bool vertical = false;
    const auto step_rows = [&](std::int64_t rows) {
        vertical = true;
        const auto [line, sub] = ScreenPosition(caret_);
        if (goal_x_ < 0) {
            goal_x_ = CaretX(SliceOf(line, sub), caret_);
        }
        EnsureCounted(line);
        EnsureCounted(line + static_cast<std::size_t>(std::max<std::int64_t>(0, rows)));
        // Past the first or the last screen line the caret stops on it, in its column.
        const std::int64_t row =
            std::clamp(static_cast<std::int64_t>(screen_.Before(line) + sub) + rows,
                       std::int64_t{0}, static_cast<std::int64_t>(screen_.Total()) - 1);
        const auto [to_line, to_sub] = screen_.Find(static_cast<std::uint64_t>(row));
        return NearestIn(SliceOf(to_line, to_sub), goal_x_);
    };
    const Key key = found->move;
    if (key == QKeySequence::MoveToNextChar) {
        if (!select && caret_ != anchor_) {
            target = SelectionEnd();
        } else if (target < length) {
            target += buffer_.At(target) == '\r' ? 2 : 1;
        }
    } else if (key == QKeySequence::MoveToPreviousChar) {
        if (!select && caret_ != anchor_) {
            target = SelectionBegin();
        } else if (target > 0) {
            target -= buffer_.At(target - 1) == '\n' ? 2 : 1;
        }
    } else if (key == QKeySequence::MoveToNextWord) {
        target = NextWord(caret_);
    } else if (key == QKeySequence::MoveToPreviousWord) {
        target = PreviousWord(caret_);
    } else if (key == QKeySequence::MoveToNextLine) {
        target = step_rows(1);
    } else if (key == QKeySequence::MoveToPreviousLine) {
        target = step_rows(-1);
    } else if (key == QKeySequence::MoveToNextPage || key == QKeySequence::MoveToPreviousPage) {
        const auto page = static_cast<std::int64_t>(VisibleScreenLines());
        const std::int64_t rows = key == QKeySequence::MoveToNextPage ? page : -page;
        const std::int64_t top = static_cast<std::int64_t>(FirstVisibleLine());
        target = step_rows(rows);
        const std::int64_t last =
            std::max<std::int64_t>(0, static_cast<std::int64_t>(screen_.Total()) - page);
        ScrollToScreenLine(
            static_cast<std::uint64_t>(std::clamp<std::int64_t>(top + rows, 0, last)));
    } else if (key == QKeySequence::MoveToStartOfLine || key == QKeySequence::MoveToEndOfLine) {
        const auto [line, sub] = ScreenPosition(caret_);
        const ScreenSlice slice = SliceOf(line, sub);
        if (key == QKeySequence::MoveToStartOfLine) {
            target = wrap_ ? slice.begin : buffer_.LineStart(line);
        } else {
            const std::size_t line_end = buffer_.LineEnd(line);
            target = wrap_ ? slice.end : line_end;
            // The end of a wrapped screen line is before the blank it wrapped at.
            if (target != line_end && target > slice.begin) {
                --target;
            }
        }
    } else if (key == QKeySequence::MoveToStartOfDocument) {
        target = 0;
    } else if (key == QKeySequence::MoveToEndOfDocument) {
        target = length;
    }
    const int goal = goal_x_;
    MoveCaret(Snap(target), select);
    goal_x_ = vertical ? goal : -1;
    if (select) {
        UpdatePrimarySelection();
    }
    EnsureCaretVisible();
    return true;
}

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
            caret_ = anchor_ = change->offset + change->inserted;
            EnsureCaretVisible();
            ReportSelection();
            RaiseChange();
        }
        return true;
    }
    const std::size_t length = buffer_.Length();
    std::size_t from = SelectionBegin();
    std::size_t to = SelectionEnd();
    EditKind kind = EditKind::Deleting;
    if (event == QKeySequence::DeleteStartOfWord) {
        if (from == to) {
            from = PreviousWord(caret_);
        }
    } else if (event == QKeySequence::DeleteEndOfWord) {
        if (from == to) {
            to = NextWord(caret_);
        }
    } else if (event->key() == Qt::Key_Backspace &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (from == to && from > 0) {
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
        caret_ = to;
        anchor_ = from;
        ReplaceSelection("\r\n", EditKind::Typing);
        RaiseChange();
        return true;
    } else if (event->key() == Qt::Key_Tab && !(event->modifiers() & ~Qt::KeypadModifier)) {
        caret_ = to;
        anchor_ = from;
        ReplaceSelection("\t", EditKind::Typing);
        RaiseChange();
        return true;
    } else {
        return false;
    }
    if (from == to) {
        return true;
    }
    caret_ = to;
    anchor_ = from;
    ReplaceSelection({}, caret_ - anchor_ > 2 ? EditKind::Command : kind);
    RaiseChange();
    return true;
}

void TRichEdit::InsertTyped(const QString& text) {
    const std::string bytes = BytesOf(text);
    if (bytes.empty()) {
        return;
    }
    ReplaceSelection(bytes, EditKind::Typing);
    RaiseChange();
}

void TRichEdit::RestartBlink() {
    since_input_.restart();
    caret_shown_ = true;
    if (hasFocus()) {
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
        for (Key own : kOwn) {
            if (key->matches(own)) {
                event->accept();
                return true;
            }
        }
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        if (!key->text().isEmpty() && key->text().at(0).isPrint() &&
            !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        // Tab goes into the text, not to the next control.
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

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
    if (HandleNavigation(event) || HandleEditingKey(event)) {
        event->accept();
        return;
    }
    const QString text = event->text();
    // Ctrl with Alt is how some layouts type their third-level characters.
    const bool command = (modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier);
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
    RestartBlink();
    viewport()->update();
}

void TRichEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    blink_timer_.stop();
    viewport()->update();
}

void TRichEdit::inputMethodEvent(QInputMethodEvent* event) {
    RestartBlink();
    const QString commit = event->commitString();
    if (event->replacementLength() > 0 && caret_ == anchor_) {
        // The input method replaces characters around the caret, counted from it.
        const std::int64_t from = static_cast<std::int64_t>(caret_) + event->replacementStart();
        anchor_ = Snap(static_cast<std::size_t>(std::max<std::int64_t>(0, from)));
        caret_ = Snap(anchor_ + static_cast<std::size_t>(event->replacementLength()));
    }
    if (!commit.isEmpty() || caret_ != anchor_) {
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
            return static_cast<int>(std::min<std::size_t>(caret_ - buffer_.LineStart(line), 1024));
        }
        case Qt::ImAnchorPosition: {
            const std::size_t line = buffer_.LineOfOffset(caret_);
            const std::size_t begin = buffer_.LineStart(line);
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

// ---------------------------------------------------------------------------------------------
// Accessibility: the text is handed out in the stretches asked for; its value is what is on
// screen, so a screen reader never makes the editor convert a whole large document.

class TRichEdit::Accessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit Accessible(TRichEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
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
        const std::size_t end = edit->buffer_.LineEnd(edit->buffer_.LineOfOffset(to));
        return ToWidgetText(edit->buffer_.Substr(from, end - from));
    }

    void selection(int index, int* start, int* end) const override {
        const TRichEdit* edit = Edit();
        *start = *end = 0;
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
    return edit != nullptr ? new Accessible(edit) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Mouse and drag and drop

void TRichEdit::mousePressEvent(QMouseEvent* event) {
    RestartBlink();
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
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
                select_unit_ = TSelectUnit::Character;
            }
            if (!extend && caret_ != anchor_ && offset >= SelectionBegin() &&
                offset < SelectionEnd()) {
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
            const QString text = clipboard->text(QClipboard::Selection);
            MoveCaret(OffsetAt(point), false);
            if (!text.isEmpty()) {
                InsertTyped(text);
            }
        }
    } else if (event->button() == Qt::RightButton && caret_ == anchor_) {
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
        const std::size_t begin = SelectionBegin();
        const std::size_t end = SelectionEnd();
        const std::size_t length = buffer_.Length();
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        // Moved into another program: the text leaves this one. A move within the control has
        // been done by the drop already.
        if (action == Qt::MoveAction && drag->target() != viewport() && drag->target() != this &&
            buffer_.Length() == length) {
            anchor_ = begin;
            caret_ = end;
            ReplaceSelection({}, EditKind::Command);
            RaiseChange();
        }
    } else if ((event->buttons() & Qt::LeftButton) && selecting_) {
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

std::pair<std::size_t, std::size_t> TRichEdit::WordAround(std::size_t offset) const {
    const std::size_t begin = WordStart(offset);
    std::size_t end = WordEnd(offset);
    if (begin == end && offset < buffer_.Length() && buffer_.At(offset) != '\r') {
        end = offset + 1;
    }
    return {begin, end};
}

std::pair<std::size_t, std::size_t> TRichEdit::LineAround(std::size_t offset) const {
    const std::size_t line = buffer_.LineOfOffset(offset);
    const std::size_t end = buffer_.LineEnd(line);
    return {buffer_.LineStart(line), line + 1 < line_count_ ? end + 2 : end};
}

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

void TRichEdit::StartAutoScroll(const QPoint& point) {
    auto_scroll_point_ = point;
    if (!auto_scroll_timer_.isActive()) {
        auto_scroll_timer_.start(50, this);
    }
}

void TRichEdit::mouseReleaseEvent(QMouseEvent* event) {
    auto_scroll_timer_.stop();
    if (event->button() == Qt::LeftButton) {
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
    drop_caret_ = OffsetAt(point);
    if (!TextArea().adjusted(0, line_height_, 0, -line_height_).contains(point)) {
        LineScroll(point.y() < line_height_ ? -1 : 1);
    }
    viewport()->update();
    event->acceptProposedAction();
}

void TRichEdit::dragLeaveEvent(QDragLeaveEvent* event) {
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
        if (offset >= begin && offset <= end) {
            event->ignore();
            return;
        }
        // The text moves: both edits are one step to undo.
        buffer_.BeginGroup();
        Edit(begin, end - begin, {}, EditKind::Command);
        if (offset > end) {
            offset -= end - begin;
        }
        Edit(offset, 0, bytes, EditKind::Command);
        buffer_.EndGroup();
    } else {
        Edit(offset, 0, bytes, EditKind::Command);
    }
    anchor_ = offset;
    caret_ = offset + bytes.size();
    EnsureCaretVisible();
    ReportSelection();
    event->acceptProposedAction();
    RaiseChange();
    setFocus(Qt::MouseFocusReason);
}
QString TRichEdit::ToWidgetText(std::string_view bytes) {
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    char16_t* const begin = dst;
    const auto& table = cp1251::ToUnicodeTable();
    const size_t size = bytes.size();
    for (size_t i = 0; i < size; ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r') {
            if (i + 1 < size && bytes[i + 1] == '\n') {
                ++i;
            }
            *dst++ = u'\n';
        } else {
            *dst++ = table[byte];
        }
    }
    out.truncate(dst - begin);
    return out;
}

std::string TRichEdit::FromWidgetText(QStringView text) {
    // The byte of every character, with the control's line breaks marked by a zero byte, which
    // no text in the control holds: the bytes are converted in one pass without branches, and
    // the marks widened to CR LF in long copies.
    static const std::array<unsigned char, 0x10000> kBytes = [] {
        std::array<unsigned char, 0x10000> bytes = cp1251::FromUnicodeOrQuestionTable();
        bytes[0] = '?';
        bytes[kParagraphSeparator] = bytes[0x2028] = bytes[u'\n'] = 0;
        return bytes;
    }();
    const auto* chars = reinterpret_cast<const char16_t*>(text.data());
    const auto size = static_cast<size_t>(text.size());
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(kBytes[chars[i]]);
    }
    const auto breaks = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\0'));
    if (breaks == 0) {
        return bytes;
    }
    std::string out(size + breaks, '\0');
    char* dst = out.data();
    const char* src = bytes.data();
    const char* const end = src + size;
    while (src < end) {
        const auto* mark =
            static_cast<const char*>(std::memchr(src, 0, static_cast<size_t>(end - src)));
        const char* stop = mark != nullptr ? mark : end;
        std::memcpy(dst, src, static_cast<size_t>(stop - src));
        dst += stop - src;
        if (mark == nullptr) {
            break;
        }
        *dst++ = '\r';
        *dst++ = '\n';
        src = mark + 1;
    }
    return out;
}
