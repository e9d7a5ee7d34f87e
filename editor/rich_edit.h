#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QMargins>
#include <QRawFont>
#include <QRect>
#include <QTextCharFormat>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "buffer/text_buffer.h"
#include "editor/rich_edit_strings.h"
#include "editor/text_marker.h"
#include "layout/color_cache.h"
#include "layout/layout_cache.h"
#include "layout/line_colorer.h"
#include "layout/text_layout.h"

class QAccessibleInterface;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QTextLayout;
namespace rtf {
struct Document;
struct Run;
}  // namespace rtf

// The one edit control of the main window. At its boundary the document is a string of
// Windows-1251 bytes whose line breaks are CR LF; offsets count a line break as two characters,
// and are the byte offsets of the buffer underneath. Only the screen lines in view are laid out
// and painted; the screen lines of the rest are counted from a table of advances, for the lines
// around the view at once and for the others while the program is idle.
class TRichEdit : public QAbstractScrollArea {
    Q_OBJECT

public:
    enum class TScrollStyle { Vertical, Both };
    enum class TAlignment { Left, Center, Right };

    explicit TRichEdit(QWidget* parent = nullptr);
    ~TRichEdit() override;

    std::string Text() const;
    // Does nothing when the text is already equal; a zero byte ends the string.
    void SetText(std::string_view text);
    std::string SelText() const;
    // Replaces the selection, or inserts at the caret; the caret ends after the new text.
    void SetSelText(std::string_view text);
    int SelStart() const;
    void SetSelStart(int offset);
    int SelLength() const;
    void SetSelLength(int length);
    // Total length in offsets.
    int TextLength() const;
    // The document's bytes from `offset` to the end of the stretch stored in one piece; empty
    // only at TextLength(). Valid until the next change.
    std::string_view ChunkAt(int offset) const;

    TRichEditStrings& Lines() { return lines_; }
    const TRichEditStrings& Lines() const { return lines_; }

    bool PlainText = true;

    void Clear();
    void ClearSelection();
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    void SelectAll();
    void SetFocus();

    // Line queries as the control counts lines: with word wrap on, every screen line counts.
    int LineFromChar(int offset) const;         // EM_LINEFROMCHAR
    int LineIndex(int line) const;              // EM_LINEINDEX
    int FirstVisibleLine() const;               // EM_GETFIRSTVISIBLELINE
    void LineScroll(int lines);                 // EM_LINESCROLL (0, lines)
    void UndoLastEdit();                        // EM_UNDO
    QRect FormattingRect() const;               // EM_GETRECT
    void SetFormattingRect(const QRect& rect);  // EM_SETRECT
    // Scrolls as little as needed to bring the caret into view.
    void EnsureCaretVisible();
    // Where the caret stands when it is at `offset`, in the viewport.
    QRect CaretRect(int offset) const;

    bool WordWrap() const { return wrap_; }
    void SetWordWrap(bool on);
    TScrollStyle ScrollBars() const { return scroll_style_; }
    void SetScrollBars(TScrollStyle style);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    QColor Color() const;
    void SetColor(const QColor& background);
    QColor FontColor() const;
    void SetFontColor(const QColor& color);

    // Events. OnChange may be detached (set empty) and re-attached; while detached, changes raise
    // nothing. Key down and key press run before the control acts on the key; key up, mouse down
    // and mouse move after.
    std::function<void()> OnChange;
    std::function<void(QKeyEvent*)> OnKeyDown;
    std::function<void(QKeyEvent*)> OnKeyPress;
    std::function<void(QKeyEvent*)> OnKeyUp;
    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void(QMouseEvent*)> OnMouseMove;
    // Local files dropped on the control: they are handed on, never inserted as text.
    std::function<void(const QStringList&)> OnFilesDropped;
    // Every change of the bytes, whoever made it (typing, a command, undo, a load), once the
    // bytes have changed: for what keeps its own record of the edits.
    std::function<void(const buffer::Change&)> OnBytesChanged;

    // Shows the runs of an RTF document over the control's own text as display formats: the
    // characters and the undo history stay as they are. Only the lines from offset `from` to
    // offset `to` are shown anew; the runs must cover them.
    void ShowRuns(const rtf::Document& document, size_t from = 0,
                  size_t to = std::numeric_limits<size_t>::max());
    // Colours the document through `colorer` from now on, in `formats` (the runs' Format
    // indexes), the whole text shown in `font`; none shows the editor's own colours again.
    void SetColorer(TLineColorer* colorer, std::vector<QTextCharFormat> formats = {},
                    const QFont& font = QFont());
    TLineColorer* Colorer() const { return colors_.Colorer(); }
    // Marks words through `marker` from now on, drawn as a wavy red line under them; none
    // marks nothing. MarksChanged repaints when what the marker says has changed.
    void SetMarker(TTextMarker* marker);
    TTextMarker* Marker() const { return marker_; }
    void MarksChanged();
    // The mark under a point of the viewport, as offsets of its first character and after its
    // last one.
    std::optional<std::pair<int, int>> MarkAt(const QPoint& point) const;
    // The bytes from `start` to `end`.
    std::string TextRange(int start, int end) const;
    // The character format of an RTF run, as ShowRuns shows it.
    static QTextCharFormat RunFormat(const rtf::Document& document, const rtf::Run& run);

    // What the character at `offset` is shown in: the colours and font an RTF load gave it, or
    // the editor's own.
    QColor DisplayColorAt(int offset) const;
    QTextCharFormat DisplayFormatAt(int offset) const;

    // The advances of the 256 bytes in `font`, through the Windows-1251 table.
    static layout::Metrics MetricsOf(const QFont& font);

    // Conversions at the boundary.
    static QString ToWidgetText(std::string_view bytes);
    static std::string FromWidgetText(QStringView text);

    // Whether screen lines are still being counted in idle time.
    bool Settling() const { return background_timer_.isActive(); }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // The caret or the selection moved, however that came about.
    void selectionChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class TRichEditStrings;
    class Accessible;

public:
    // The accessible face of an editor, for the accessibility factory.
    static QAccessibleInterface* MakeAccessible(QObject* object);

private:
    using ScreenSlice = layout::LayoutCache::Slice;

    // Editing: every change goes through Edit, which raises one OnChange.
    void Edit(std::size_t offset, std::size_t length, std::string_view bytes,
              buffer::TextBuffer::EditKind kind);
    void ReplaceSelection(std::string_view bytes, buffer::TextBuffer::EditKind kind);
    void ReplaceAll(std::string bytes, bool undoable);
    void BufferChanged(const buffer::Change& change);
    void RaiseChange();

    // Caret and selection.
    std::size_t Snap(std::size_t offset) const;
    void MoveCaret(std::size_t offset, bool keep_anchor);
    // Raises selectionChanged when the caret or the anchor stands elsewhere than last reported.
    void ReportSelection();
    // Repaints what a move of the caret or the selection's ends changed.
    void UpdateSelectionChange(std::size_t old_caret, std::size_t old_anchor);
    // The screen line of an offset, counted from the top of the view.
    std::int64_t RowInView(std::size_t offset) const;
    void UpdateRows(std::int64_t first, std::int64_t last);
    // Repaints a screen line in view from `x` in the viewport to its right end.
    void UpdateRowFrom(std::int64_t row, int x);
    std::size_t SelectionBegin() const { return std::min(caret_, anchor_); }
    std::size_t SelectionEnd() const { return std::max(caret_, anchor_); }
    bool HandleNavigation(QKeyEvent* event);
    // Where the caret goes for a move by screen lines, keeping its column (`goal_x_`).
    std::size_t StepRows(std::int64_t rows);
    // The caret's target for Page Down or Up; the view scrolls by a page with it.
    std::size_t PageTarget(bool down);
    // The start or the end of the caret's screen line (of its line without wrap).
    std::size_t LineEdgeTarget(bool to_end) const;
    bool HandleEditingKey(QKeyEvent* event);
    void InsertTyped(const QString& text);
    void UpdatePrimarySelection();
    void RestartBlink();

    // Layout.
    void UpdateMetrics();
    layout::Fixed WrapWidth() const;
    void Relayout();
    void ScheduleBackground();
    void BackgroundStep();
    // A screen line; of a long line without wrap, the part around the view.
    ScreenSlice SliceOf(std::size_t line, std::uint32_t sub) const;
    std::string LineBytes(std::size_t begin, std::size_t end) const;
    std::pair<std::size_t, std::uint32_t> ScreenPosition(std::size_t offset) const {
        return layout_.ScreenPosition(offset);
    }
    std::size_t VisibleScreenLines() const;
    // The formatting rectangle in the viewport: where the text stands.
    QRect TextArea() const;
    void UpdateScrollBars();
    void ScrollToScreenLine(std::uint64_t screen_line);
    // How many screen lines the top of the view moved down since it stood at screen line `sub`
    // of `line` (negative: up), or nothing when that is more than `limit` either way.
    std::optional<std::int64_t> RowsFrom(std::size_t line, std::uint32_t sub,
                                         std::int64_t limit) const;
    // Repaints the view after its top moved from screen line `sub` of `line`.
    void ShowScrolledFrom(std::size_t line, std::uint32_t sub);
    std::uint64_t TopScreenLine() const;
    // One screen line placed in the viewport: its bytes and where each character boundary
    // stands, from the glyph table, or from the text engine when the font lacks a character.
    struct PlacedSlice {
        ScreenSlice slice;
        std::string bytes;
        std::vector<qreal> x;
        qreal left = 0;
        bool glyphs = true;
        std::unique_ptr<QTextLayout> text_layout;
    };
    PlacedSlice Place(const ScreenSlice& slice) const;
    void PaintSlice(QPainter& painter, const PlacedSlice& placed, int y,
                    const QBrush& selected_background, const QColor& selected_text) const;
    // The marks over a screen line, as offsets in the document, from a stretch of its line
    // widened to whole words.
    std::vector<std::pair<std::size_t, std::size_t>> MarksOver(const ScreenSlice& slice) const;
    void PaintMarks(QPainter& painter, const PlacedSlice& placed, int y) const;
    // The character boundary of a screen line nearest to x.
    std::size_t NearestIn(const ScreenSlice& slice, int x) const;
    std::size_t OffsetAt(const QPoint& point) const;
    int CaretX(const ScreenSlice& slice, std::size_t offset) const;
    void StartAutoScroll(const QPoint& point);
    // What a double click selects at `offset` (a word, or the one character there), and a triple
    // click (the line with its line break).
    std::pair<std::size_t, std::size_t> WordAround(std::size_t offset) const;
    std::pair<std::size_t, std::size_t> LineAround(std::size_t offset) const;
    // Moves the end of a selection made with the mouse to `offset`, in whole words or lines
    // after a double or triple click.
    void DragSelectionTo(std::size_t offset);

    // Colouring.
    void ResetColors();

    TRichEditStrings lines_;
    buffer::TextBuffer buffer_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::size_t reported_caret_ = 0;
    std::size_t reported_anchor_ = 0;
    int goal_x_ = -1;  // the column an up or down move keeps, in pixels
    TScrollStyle scroll_style_ = TScrollStyle::Vertical;
    TAlignment alignment_ = TAlignment::Left;
    bool wrap_ = true;
    int own_change_depth_ = 0;
    bool changed_ = false;

    // Layout state.
    layout::Metrics metrics_;
    // The formatting rectangle as margins inside the viewport; they may be negative.
    QMargins margins_{3, 1, 3, 1};
    // The glyph of every byte in the display font, drawn without shaping.
    struct Glyphs {
        QRawFont font;
        std::array<quint32, 256> index{};
        std::array<bool, 256> drawable{};
        qreal ascent = 0;
    } glyphs_;
    QFont display_font_;
    int line_height_ = 1;
    // Laid out on demand, also while painting: a cache, which const queries fill.
    mutable layout::LayoutCache layout_{buffer_};
    // Without wrap: how far right the view went to keep the caret in view, past the end of the
    // widest line; the horizontal range reaches there until the caret sends the view back left.
    int past_widest_ = 0;
    std::size_t top_line_ = 0;
    std::uint32_t top_sub_ = 0;
    // Runs the layout's background count or scan while it is settling.
    QBasicTimer background_timer_;
    bool in_scroll_update_ = false;

    // Caret blinking stops a while after the last input, so an idle editor does not wake.
    QBasicTimer blink_timer_;
    QElapsedTimer since_input_;
    bool caret_shown_ = true;

    // Mouse.
    QPoint press_point_;
    bool selecting_ = false;
    bool maybe_drag_ = false;
    int click_count_ = 0;
    // After a double or triple click a drag or a Shift+click selects whole words or lines, and
    // keeps what that click selected.
    enum class TSelectUnit { Character, Word, Line };
    TSelectUnit select_unit_ = TSelectUnit::Character;
    std::size_t unit_begin_ = 0;
    std::size_t unit_end_ = 0;
    QElapsedTimer last_click_;
    QPoint last_click_point_;
    QBasicTimer auto_scroll_timer_;
    QPoint auto_scroll_point_;
    std::size_t drop_caret_ = std::numeric_limits<std::size_t>::max();
    QString preedit_;

    // Colouring state: the runs of every line, while colours are shown.
    std::vector<QTextCharFormat> formats_;
    // Coloured on demand, also while painting.
    mutable layout::ColorCache colors_{buffer_};

    TTextMarker* marker_ = nullptr;
};
