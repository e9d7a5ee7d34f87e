// The document as lines: loading, saving and adding lines through the editor.

#include "editor/rich_edit_strings.h"

#include "editor/rich_edit.h"
#include "editor/rich_edit_internal.h"
#include "html/rtf_reader.h"
#include "transform/line_breaks.h"
#include "ui/file_io.h"

using namespace rich_edit_internal;

// A file is loaded as plain text whatever PlainText says; RTF is read only by LoadFromStream.
TRichEditStrings::LoadResult TRichEditStrings::LoadFromFile(const QString& path) {
    return LoadPlain(ReadWholeFile(path));
}

void TRichEditStrings::SaveToFile(const QString& path) const {
    WriteWholeFile(path, SaveToStream());
}

// The text ends at the first zero byte: "ab\0cd" loads as "ab", and cut_at_zero tells the caller
// that something was left out.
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

// The text goes in as it is, without the cut at a zero byte or the change of line breaks that
// LoadPlain makes.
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

// A missing final line break is added, so "ab" becomes "ab\r\n"; an empty text stays empty.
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
    // A break goes in front only if the last line holds text. Adding "cd" to "ab" or to "ab\r\n"
    // gives "ab\r\ncd" both times, and adding an empty line after a final break changes nothing.
    if (text.LineEnd(last) > text.LineStart(last)) {
        bytes.insert(0, "\r\n");
    }
    if (bytes.empty()) {
        return;
    }
    owner_.Edit(text.Length(), 0, bytes, buffer::TextBuffer::EditKind::Command);
    owner_.RaiseChange();
}

// An empty last line is not counted: "ab" and "ab\r\n" are both one line, and an empty text has
// none.
int TRichEditStrings::Count() const {
    const buffer::TextBuffer& text = owner_.buffer_;
    const std::size_t lines = text.LineCount();
    return static_cast<int>(text.LineStart(lines - 1) == text.Length() ? lines - 1 : lines);
}

std::string TRichEditStrings::Text() const {
    return SaveToStream();
}

void TRichEditStrings::BeginUpdate() {
    // Calls may be nested; the outermost pair switches painting off and on.
    if (update_depth_++ == 0) {
        owner_.viewport()->setUpdatesEnabled(false);
    }
}

void TRichEditStrings::EndUpdate() {
    // A call without its BeginUpdate is ignored, so the depth cannot fall below zero. The repaint
    // makes up for what was held back.
    if (update_depth_ > 0 && --update_depth_ == 0) {
        owner_.viewport()->setUpdatesEnabled(true);
        owner_.viewport()->update();
    }
}
