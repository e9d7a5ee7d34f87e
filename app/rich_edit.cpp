/*
 * Gives a QPlainTextEdit the manner of a byte-oriented control: callers see Windows-1251 text with
 * CR LF breaks, while the document holds UTF-16 with one character per break. ToWidgetText and
 * FromWidgetText convert the text, ToOffset and ToPosition the places in it. Changes made by the
 * code raise own_change_depth_, which silences Qt's signal, and then call RaiseChange themselves.
 * Colours from RTF live in the layouts of the lines, outside the text and its undo history. Typed,
 * pasted and composed text is cleaned before it enters the document.
 */
#include "app/rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <stdexcept>
#include <tuple>

#include "app/file_io.h"
#include "html/rtf_reader.h"
#include "transform/cp1251.h"

namespace {

constexpr char16_t kParagraphSeparator = 0x2029;
const QMargins kDefaultMargins(3, 1, 3, 1);

std::string_view UpToZero(std::string_view text) {
    // Without a zero byte find gives npos, and substr then returns the whole text.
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
            // A zero is replaced as well, because UpToZero would take it for the end of the text.
            out.append(QChar(u'?'));
        } else {
            out.append(QChar(c));
        }
    }
    return out;
}

// Lets ordinary input go to Qt as it came; one character outside the code page is enough to have
// it rebuilt.
bool NeedsCleaning(QStringView text) {
    for (QChar c : text) {
        if (!cp1251::Representable(c.unicode())) {
            return true;
        }
    }
    return false;
}

// Links to other places than local files are left out, so a dragged web address is still handled
// as text.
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

TRichEditStrings::LoadResult TRichEditStrings::LoadPlain(std::string_view bytes) {
    LoadResult result;
    const std::string_view text = UpToZero(bytes);
    // The bytes "ab\0cd" load as "ab": 2 of 5 bytes are kept, and the caller learns of the cut
    // from this flag.
    result.cut_at_zero = text.size() != bytes.size();
    owner_.ReplaceAll(TRichEdit::ToWidgetText(text), false);
    return result;
}

TRichEditStrings::LoadResult TRichEditStrings::LoadFromStream(std::string_view bytes) {
    if (owner_.PlainText) {
        return LoadPlain(bytes);
    }
    rtf::Document document = rtf::ReadRtf(bytes);
    const std::string_view text = UpToZero(document.Text);
    LoadResult result;
    result.cut_at_zero = text.size() != document.Text.size();
    // The colouring of a document loads its own characters again: they stay, and with them the
    // undo history; only the display formats change.
    if (owner_.Text() != text) {
        owner_.ReplaceAll(TRichEdit::ToWidgetText(text), false);
    }
    owner_.ShowRuns(document);
    return result;
}

// "a" becomes "a\r\n", while an empty text and one that already ends in a break stay as they are,
// so repeated saves do not make a file grow.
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
    QTextCursor cursor(owner_.document());
    cursor.movePosition(QTextCursor::End);
    QString text = TRichEdit::ToWidgetText(UpToZero(line));
    // A break goes in front only if the last line has text: adding "b" gives "a\r\nb" both after
    // "a" and after "a\r\n".
    if (!cursor.block().text().isEmpty()) {
        text.prepend(QChar(u'\n'));
    }
    ++owner_.own_change_depth_;
    cursor.insertText(text);
    --owner_.own_change_depth_;
    owner_.RaiseChange();
}

// A block's length includes its separator, so an empty last block has length 1 and is not counted.
// "a\r\nb" and "a\r\nb\r\n" both give 2, an empty text 0.
int TRichEditStrings::Count() const {
    const QTextDocument* document = owner_.document();
    const int blocks = document->blockCount();
    return document->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

std::string TRichEditStrings::Text() const {
    return SaveToStream();
}

void TRichEditStrings::BeginUpdate() {
    if (update_depth_++ == 0) {
        owner_.viewport()->setUpdatesEnabled(false);
    }
}

// Only the outermost call turns painting on again and repaints what was held back. A call without
// its BeginUpdate does nothing, as the depth stops at zero.
void TRichEditStrings::EndUpdate() {
    if (update_depth_ > 0 && --update_depth_ == 0) {
        owner_.viewport()->setUpdatesEnabled(true);
        owner_.viewport()->update();
    }
}

// ---------------------------------------------------------------------------------------------
// TRichEdit

TRichEdit::TRichEdit(QWidget* parent) : QPlainTextEdit(parent), lines_(*this) {
    setTabChangesFocus(false);
    setAcceptDrops(true);
    // The text's margins inside the control are the formatting rectangle alone.
    document()->setDocumentMargin(0);
    setViewportMargins(kDefaultMargins);
    viewport()->setMouseTracking(true);
    SetWordWrap(true);
    SetScrollBars(TScrollStyle::Vertical);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
                if (removed == 0 && added == 0) {
                    return;
                }
                // A negative begin means that no change has been noted since TakeChangedSpan last
                // ran. Positions here are the document's own, not byte offsets.
                if (changed_begin_ < 0) {
                    changed_begin_ = position;
                    changed_end_ = position + added;
                    return;
                }
                // An earlier span moves with text changed before its end. With 10 to 20 noted,
                // replacing 5 characters at 4 by 2 moves the end to 17, and the span becomes 4 to
                // 17. Without the shift the end would point at the wrong characters.
                if (changed_end_ > position) {
                    changed_end_ = std::max(position, changed_end_ + added - removed);
                }
                changed_begin_ = std::min(changed_begin_, position);
                changed_end_ = std::max(changed_end_, position + added);
            });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Typing, undo and redo come through here. Changes made by this class are left out, since
        // each of those methods reports once when it is done.
        if (own_change_depth_ == 0) {
            RaiseChange();
        }
    });
}

QString TRichEdit::ToWidgetText(std::string_view bytes) {
    // The result cannot be longer than the bytes, so it is allotted at their number and cut
    // afterwards: the 4 bytes of "a\r\nb" give 3 characters.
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
        // Character zero gets "?" as its byte, which leaves the zero byte free to mark breaks.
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
    // A break has one byte in `bytes` and two in the result: "a", a break and "b" are 3 bytes
    // there and 3 + 1 = 4 here.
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

std::string TRichEdit::Text() const {
    return FromWidgetText(document()->toRawText());
}

void TRichEdit::SetText(std::string_view text) {
    // Equal as the control holds it: a text whose line breaks differ only in kind is the same.
    const QString widget_text = ToWidgetText(UpToZero(text));
    QString current = document()->toRawText();
    // toRawText separates blocks by 0x2029, ToWidgetText by a line feed, so the two must be made
    // alike to compare. Setting an equal text would otherwise move the caret to the start and add
    // a step to the undo history.
    current.replace(QChar(kParagraphSeparator), QChar(u'\n'));
    if (current == widget_text) {
        return;
    }
    ReplaceAll(widget_text, true);
}

std::string TRichEdit::SelText() const {
    // selectedText marks breaks by 0x2029, which FromWidgetText turns into CR LF.
    return FromWidgetText(textCursor().selectedText());
}

void TRichEdit::SetSelText(std::string_view text) {
    InsertAtCursor(ToWidgetText(UpToZero(text)));
}

// Each break before a place takes two bytes but one position, so the offset is the position plus
// the block's number. In "ab\r\ncd" the "c" is at position 3 in block 1, which gives offset 4. A
// position outside all blocks is counted with the last one.
int TRichEdit::ToOffset(int position) const {
    const QTextBlock block = document()->findBlock(position);
    return position + (block.isValid() ? block.blockNumber() : document()->blockCount() - 1);
}

int TRichEdit::ToPosition(int offset) const {
    const QTextDocument* doc = document();
    if (offset <= 0) {
        return 0;
    }
    // The last block whose first offset is not past `offset`.
    int low = 0;
    int high = doc->blockCount() - 1;
    while (low < high) {
        // Rounded up on purpose: with two candidates left, rounding down would give `low` again,
        // and setting low = mid would repeat for ever.
        const int mid = low + (high - low + 1) / 2;
        if (doc->findBlockByNumber(mid).position() + mid <= offset) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    const QTextBlock block = doc->findBlockByNumber(low);
    // In "ab\r\ncd" offset 3, the LF, has block 0 and `within` 3, which is cut to 2, the end of
    // "ab". An offset past the text ends up after its last character in the same way.
    const int within = offset - (block.position() + low);
    // An offset on the LF of a CR LF pair stays at the end of its line.
    return block.position() + std::min(within, block.length() - 1);
}

int TRichEdit::TextLength() const {
    // characterCount includes a separator after the last block, hence the minus one; an empty
    // control gives 0.
    return ToOffset(document()->characterCount() - 1);
}

int TRichEdit::SelStart() const {
    return ToOffset(textCursor().selectionStart());
}

// Moving the cursor this way drops the selection, so a caller that wants one sets the start first
// and the length after it.
void TRichEdit::SetSelStart(int offset) {
    QTextCursor cursor = textCursor();
    cursor.setPosition(ToPosition(offset));
    setTextCursor(cursor);
}

int TRichEdit::SelLength() const {
    const QTextCursor cursor = textCursor();
    return ToOffset(cursor.selectionEnd()) - ToOffset(cursor.selectionStart());
}

void TRichEdit::SetSelLength(int length) {
    QTextCursor cursor = textCursor();
    const int start_offset = ToOffset(cursor.selectionStart());
    // Puts the anchor at the start of the selection, whichever way it was made. The length counts
    // bytes: 4 from the start of "ab\r\ncd" selects "ab" and the break. A negative length selects
    // nothing.
    cursor.setPosition(cursor.selectionStart());
    cursor.setPosition(ToPosition(start_offset + std::max(0, length)), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

// The undoable way is one edit block, so a single undo brings the old text back; setPlainText
// clears the undo history instead. Replacing nothing by nothing is not reported as a change.
void TRichEdit::ReplaceAll(const QString& text, bool undoable) {
    ++own_change_depth_;
    const bool had_text = !document()->isEmpty();
    if (undoable) {
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
        cursor.endEditBlock();
        QTextCursor caret = textCursor();
        caret.setPosition(0);
        setTextCursor(caret);
    } else {
        setPlainText(text);
    }
    --own_change_depth_;
    if (had_text || !text.isEmpty()) {
        RaiseChange();
    }
}

void TRichEdit::InsertAtCursor(const QString& text) {
    QTextCursor cursor = textCursor();
    // An empty text still has work to do when something is selected: it deletes the selection,
    // which is how ClearSelection works.
    if (text.isEmpty() && !cursor.hasSelection()) {
        return;
    }
    ++own_change_depth_;
    cursor.insertText(text);
    setTextCursor(cursor);
    --own_change_depth_;
    RaiseChange();
}

namespace {

// One character format per colour, face and size of the runs, shared by all blocks.
class RunFormats {
public:
    // The document is held by reference and must outlive this object.
    explicit RunFormats(const rtf::Document& document) : document_(document) {}

    const QTextCharFormat& For(const rtf::Run& run) {
        const Key key{run.TextColor, run.Font, run.FontSize};
        auto it = formats_.find(key);
        if (it == formats_.end()) {
            QTextCharFormat format;
            // Red is the lowest byte: 0xFF8040 gives red 0x40, green 0x80 and blue 0xFF.
            format.setForeground(QColor(run.TextColor & 0xFF, (run.TextColor >> 8) & 0xFF,
                                        (run.TextColor >> 16) & 0xFF));
            for (const rtf::FontEntry& font : document_.Fonts) {
                if (font.Number == run.Font) {
                    format.setFontFamilies({QString::fromLatin1(font.Name)});
                }
            }
            // RTF gives sizes in half points, so 21 becomes 10.5 points.
            format.setFontPointSize(run.FontSize / 2.0);
            it = formats_.emplace(key, format).first;
        }
        return it->second;
    }

private:
    using Key = std::tuple<Color, int, int>;
    const rtf::Document& document_;
    std::map<Key, QTextCharFormat> formats_;
};

}  // namespace

// Walks lines and runs side by side, which needs the runs ordered by Start. Run offsets count
// bytes with CR LF breaks, as ToOffset does. The walk starts at the beginning of the line that
// holds `from` and includes the line that holds `to`.
void TRichEdit::ShowRuns(const rtf::Document& document, size_t from, size_t to) {
    RunFormats formats(document);
    const std::vector<rtf::Run>& runs = document.Runs;
    size_t next_run = 0;
    QTextBlock block = this->document()->findBlock(ToPosition(static_cast<int>(from)));
    size_t offset = static_cast<size_t>(ToOffset(block.position()));
    QList<QTextLayout::FormatRange> ranges;
    for (; block.isValid() && offset <= to; block = block.next()) {
        const size_t begin = offset;
        const size_t end = begin + static_cast<size_t>(block.length() - 1);
        ranges.clear();
        // Passes over only the runs that end before this line. One that reaches into several lines
        // stays current: a run of 6 bytes from 3 colours the last character of a line spanning 0
        // to 4 and the first three of the next, which begins at 6.
        while (next_run < runs.size() && runs[next_run].Start + runs[next_run].Length <= begin) {
            ++next_run;
        }
        for (size_t r = next_run; r < runs.size() && runs[r].Start < end; ++r) {
            const rtf::Run& run = runs[r];
            const size_t run_from = std::max(run.Start, begin);
            const size_t run_to = std::min(run.Start + run.Length, end);
            // Happens for an empty run, or one with nothing but break bytes on this line.
            if (run_from >= run_to) {
                continue;
            }
            const QTextCharFormat& format = formats.For(run);
            const int start = static_cast<int>(run_from - begin);
            // Neighbouring runs of the same look become one range, so the same colours cut into
            // other runs still compare equal below and cost no new layout.
            if (!ranges.isEmpty() && ranges.back().format == format &&
                ranges.back().start + ranges.back().length == start) {
                ranges.back().length += static_cast<int>(run_to - run_from);
            } else {
                ranges.append({start, static_cast<int>(run_to - run_from), format});
            }
        }
        // Only the lines whose colours changed are laid out and painted again.
        QTextLayout* layout = block.layout();
        if (layout->formats() != ranges) {
            layout->setFormats(ranges);
            this->document()->markContentsDirty(block.position(), block.length());
        }
        // Steps over the CR LF, which belongs to no line.
        offset = end + 2;
    }
}

std::pair<size_t, size_t> TRichEdit::TakeChangedSpan() {
    if (changed_begin_ < 0) {
        return {0, 0};
    }
    // The noted end can lie beyond the text that is left, so both ends are held to the last
    // position before they become byte offsets. Taking the span also clears it, and the next call
    // reports newer changes alone.
    const int last = document()->characterCount() - 1;
    const std::pair<size_t, size_t> span{
        static_cast<size_t>(ToOffset(std::min(changed_begin_, last))),
        static_cast<size_t>(ToOffset(std::min(changed_end_, last)))};
    changed_begin_ = changed_end_ = -1;
    return span;
}

// The range is half open and leaves out the line's break.
std::pair<size_t, size_t> TRichEdit::ParagraphAt(size_t offset) const {
    const QTextBlock block = document()->findBlock(ToPosition(static_cast<int>(offset)));
    const auto begin = static_cast<size_t>(ToOffset(block.position()));
    return {begin, begin + static_cast<size_t>(block.length() - 1)};
}

QColor TRichEdit::DisplayColorAt(int offset) const {
    return DisplayFormatAt(offset).foreground().color();
}

QTextCharFormat TRichEdit::DisplayFormatAt(int offset) const {
    const int position = ToPosition(offset);
    const QTextBlock block = document()->findBlock(position);
    const int within = position - block.position();
    // ShowRuns puts its colours into the layout, not into the characters' own formats, so they are
    // looked up there. A character in no range has the control's font and colour.
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (within >= range.start && within < range.start + range.length) {
            return range.format;
        }
    }
    QTextCharFormat plain;
    plain.setForeground(FontColor());
    plain.setFont(font());
    return plain;
}

void TRichEdit::RaiseChange() {
    if (OnChange) {
        OnChange();
    }
}

void TRichEdit::Clear() {
    ReplaceAll(QString(), false);
}

void TRichEdit::ClearSelection() {
    InsertAtCursor(QString());
}

void TRichEdit::CutToClipboard() {
    cut();
}

void TRichEdit::CopyToClipboard() {
    copy();
}

void TRichEdit::PasteFromClipboard() {
    // Comes back through insertFromMimeData, where the text is cleaned.
    paste();
}

void TRichEdit::SelectAll() {
    selectAll();
}

void TRichEdit::SetFocus() {
    setFocus(Qt::OtherFocusReason);
}

void TRichEdit::EnsureLaidOut(const QTextBlock& block) const {
    if (block.layout() == nullptr || block.layout()->lineCount() == 0) {
        // Called for its effect, not its result: asking for the rectangle makes the layout break
        // the block into screen lines.
        document()->documentLayout()->blockBoundingRect(block);
    }
}

int TRichEdit::LineFromChar(int offset) const {
    const int position = ToPosition(offset);
    const QTextBlock block = document()->findBlock(position);
    EnsureLaidOut(block);
    // The layout keeps every block's screen lines in the document's block map, so the first
    // line of a block is found without walking the blocks before it. A block that has never
    // been laid out counts as one line, as the control's own scroll bar counts it.
    int line = block.firstLineNumber();
    const QTextLine text_line = block.layout()->lineForTextPosition(position - block.position());
    if (text_line.isValid()) {
        line += text_line.lineNumber();
    }
    return line;
}

int TRichEdit::LineIndex(int line) const {
    if (line < 0) {
        return -1;
    }
    const QTextBlock block = document()->findBlockByLineNumber(line);
    // A number past the rows of the block that was found names no line. A block not yet laid out
    // reports no rows but takes up one, hence the maximum.
    if (!block.isValid() || line >= block.firstLineNumber() + std::max(1, block.lineCount())) {
        return -1;
    }
    EnsureLaidOut(block);
    const QTextLine text_line = block.layout()->lineAt(line - block.firstLineNumber());
    return ToOffset(block.position() + (text_line.isValid() ? text_line.textStart() : 0));
}

int TRichEdit::FirstVisibleLine() const {
    // The vertical scroll bar of a QPlainTextEdit counts lines, not pixels, so its value is a line
    // number. LineScroll relies on the same.
    return verticalScrollBar()->value();
}

void TRichEdit::LineScroll(int lines) {
    verticalScrollBar()->setValue(verticalScrollBar()->value() + lines);
}

void TRichEdit::UndoLastEdit() {
    undo();
}

QRect TRichEdit::FormattingRect() const {
    // In the control's client area, inside its frame.
    return viewport()->geometry().translated(-contentsRect().topLeft());
}

void TRichEdit::SetFormattingRect(const QRect& rect) {
    const QMargins current = viewportMargins();
    // The area with no margins at all; each new margin is the distance from its edge to that of
    // `rect`. With 0 to 99 across and a rectangle from 10 to 89, both sides get 10. Edges outside
    // the area give a margin of 0.
    const QRect full = FormattingRect().marginsAdded(current);
    setViewportMargins(std::max(0, rect.left() - full.left()), std::max(0, rect.top() - full.top()),
                       std::max(0, full.right() - rect.right()),
                       std::max(0, full.bottom() - rect.bottom()));
}

bool TRichEdit::WordWrap() const {
    return lineWrapMode() != QPlainTextEdit::NoWrap;
}

void TRichEdit::SetWordWrap(bool on) {
    setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TRichEdit::SetScrollBars(TScrollStyle style) {
    scroll_style_ = style;
    // With the bar always there, the width that lines wrap at does not change when the text
    // outgrows the view.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(style == TScrollStyle::Both ? Qt::ScrollBarAsNeeded
                                                             : Qt::ScrollBarAlwaysOff);
}

void TRichEdit::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    ApplyAlignment();
}

void TRichEdit::ApplyAlignment() {
    // Starts from the option in force, so that its other settings survive the change of alignment.
    QTextOption option = document()->defaultTextOption();
    switch (alignment_) {
        case TAlignment::Left:
            option.setAlignment(Qt::AlignLeft);
            break;
        case TAlignment::Center:
            option.setAlignment(Qt::AlignHCenter);
            break;
        case TAlignment::Right:
            option.setAlignment(Qt::AlignRight);
            break;
    }
    document()->setDefaultTextOption(option);
}

QColor TRichEdit::Color() const {
    return palette().color(QPalette::Base);
}

void TRichEdit::SetColor(const QColor& background) {
    QPalette p = palette();
    p.setColor(QPalette::Base, background);
    setPalette(p);
}

QColor TRichEdit::FontColor() const {
    return palette().color(QPalette::Text);
}

void TRichEdit::SetFontColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void TRichEdit::keyPressEvent(QKeyEvent* event) {
    // Runs for every key, before anything else is decided; OnKeyPress below sees only keys that
    // carry text and are not left to the menus.
    if (OnKeyDown) {
        OnKeyDown(event);
    }
    // A letter typed with Alt held is a menu key, not text: it goes on to the window's menus.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Alt together with Ctrl is let through, since AltGr can be reported that way and types
    // characters.
    if ((modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) &&
        !event->text().isEmpty()) {
        event->ignore();
        return;
    }
    if (!event->text().isEmpty() && OnKeyPress) {
        OnKeyPress(event);
    }
    if (NeedsCleaning(event->text())) {
        // The cleaned text goes to Qt in an event of its own. Whether it was accepted is copied
        // back, because Qt looks at the original to decide if the key goes on to the parent.
        QKeyEvent cleaned(event->type(), event->key(), event->modifiers(),
                          ToDocumentText(event->text()), event->isAutoRepeat(),
                          static_cast<ushort>(event->count()));
        QPlainTextEdit::keyPressEvent(&cleaned);
        event->setAccepted(cleaned.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TRichEdit::keyReleaseEvent(QKeyEvent* event) {
    QPlainTextEdit::keyReleaseEvent(event);
    if (OnKeyUp) {
        OnKeyUp(event);
    }
}

void TRichEdit::mousePressEvent(QMouseEvent* event) {
    // The base class goes first, so the handler finds the caret already where the click put it.
    QPlainTextEdit::mousePressEvent(event);
    if (OnMouseDown) {
        OnMouseDown(event);
    }
}

void TRichEdit::mouseMoveEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseMoveEvent(event);
    if (OnMouseMove) {
        OnMouseMove(event);
    }
}

void TRichEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (NeedsCleaning(event->commitString())) {
        // The text still being composed is passed on as it is; only the committed string enters
        // the document and needs cleaning.
        QInputMethodEvent cleaned(event->preeditString(), event->attributes());
        cleaned.setCommitString(ToDocumentText(event->commitString()), event->replacementStart(),
                                event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cleaned);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool TRichEdit::canInsertFromMimeData(const QMimeData* source) const {
    // Local files are refused even when they come with text, so copied files do not paste their
    // paths.
    return LocalFiles(source).isEmpty() && source->hasText();
}

// Qt brings both pasted and dropped text here, so one place cleans them. InsertAtCursor replaces
// the selection and reports a single change.
void TRichEdit::insertFromMimeData(const QMimeData* source) {
    if (!canInsertFromMimeData(source)) {
        return;
    }
    InsertAtCursor(ToDocumentText(source->text()));
    ensureCursorVisible();
}

void TRichEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (!LocalFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

void TRichEdit::dragMoveEvent(QDragMoveEvent* event) {
    // Accepted before the base class is asked, since it would go by canInsertFromMimeData, which
    // refuses files.
    if (!LocalFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragMoveEvent(event);
}

void TRichEdit::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFiles(event->mimeData());
    if (!files.isEmpty()) {
        event->acceptProposedAction();
        // Without a handler the files are still taken and nothing is inserted.
        if (OnFilesDropped) {
            OnFilesDropped(files);
        }
        return;
    }
    QPlainTextEdit::dropEvent(event);
}
