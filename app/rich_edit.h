#pragma once

#include <QPlainTextEdit>
#include <QRect>
#include <QTextBlock>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class TRichEdit;
namespace rtf {
struct Document;
}

// The document as lines, in the editor's code page. Lines are separated by CR LF in the text
// and in files; reading splits at CR LF, CR or LF.
class TRichEditStrings {
public:
    explicit TRichEditStrings(TRichEdit& owner) : owner_(owner) {}

    // What a load stopped at: a file that holds a zero byte is loaded up to it.
    struct LoadResult {
        bool cut_at_zero = false;
    };

    // Replaces the document with the file's text. Throws std::runtime_error when it cannot be
    // read; the document is then left as it was.
    LoadResult LoadFromFile(const QString& path);
    // Writes every line followed by CR LF. Throws std::runtime_error when it cannot be written.
    void SaveToFile(const QString& path) const;
    // The same as bytes in memory; with PlainText off a stream is read as RTF.
    LoadResult LoadFromStream(std::string_view bytes);
    std::string SaveToStream() const;

    // Text with CR LF line breaks as a file of lines holds it: every line, the last included,
    // ends with CR LF. A text that ends with a line break has an empty last line, which is not
    // a line of its own.
    static std::string AsFileText(std::string text);

    void Add(std::string_view line);
    int Count() const;
    std::string Text() const;

    // No repainting between the two; they nest.
    void BeginUpdate();
    void EndUpdate();

private:
    LoadResult LoadPlain(std::string_view bytes);

    TRichEdit& owner_;
    int update_depth_ = 0;
};

// The one edit control of the main window. At its boundary the document is a string of
// Windows-1251 bytes whose line breaks are CR LF; offsets count a line break as two characters.
class TRichEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    enum class TScrollStyle { Vertical, Both };
    enum class TAlignment { Left, Center, Right };

    explicit TRichEdit(QWidget* parent = nullptr);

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

    bool WordWrap() const;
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

    // Shows the runs of an RTF document over the control's own text as display formats: the
    // characters and the undo history stay as they are. Only the lines from offset `from` to
    // offset `to` are shown anew; the runs must cover them.
    void ShowRuns(const rtf::Document& document, size_t from = 0,
                  size_t to = std::numeric_limits<size_t>::max());

    // Where the text has changed since the last call, as offsets in the text as it is now; an
    // empty span when nothing changed.
    std::pair<size_t, size_t> TakeChangedSpan();

    // The first offset of the line (paragraph) that holds `offset`, and the offset of its end,
    // before its line break.
    std::pair<size_t, size_t> ParagraphAt(size_t offset) const;

    // What the character at `offset` is shown in: the colours and font an RTF load gave it, or
    // the editor's own.
    QColor DisplayColorAt(int offset) const;
    QTextCharFormat DisplayFormatAt(int offset) const;

    // Conversions at the boundary.
    static QString ToWidgetText(std::string_view bytes);
    static std::string FromWidgetText(QStringView text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class TRichEditStrings;

    int ToOffset(int position) const;
    int ToPosition(int offset) const;
    void EnsureLaidOut(const QTextBlock& block) const;
    // Replaces the whole document; keeps the change as one undo step unless `undoable` is off.
    void ReplaceAll(const QString& text, bool undoable);
    void InsertAtCursor(const QString& text);
    void RaiseChange();
    void ApplyAlignment();

    TRichEditStrings lines_;
    TScrollStyle scroll_style_ = TScrollStyle::Vertical;
    TAlignment alignment_ = TAlignment::Left;
    // While the control changes its own text, Qt's change signals are folded into one OnChange.
    int own_change_depth_ = 0;
    // The positions changed since the last TakeChangedSpan, in the widget's own positions.
    int changed_begin_ = -1;
    int changed_end_ = -1;
};
