/*
 * Assembles an RTF document from fixed strings, a font table and a colour table around a body of
 * coloured tokens. The constructor fills every string but the colour table, which stays empty
 * until BuildColorTable runs, so tables must be built before writing. WriteRtf then sends start,
 * body and closing brace to the sink in that order. The tokenizer methods here are empty defaults
 * that a derived class overrides to give the body its text.
 */
#include "html/rtf_syntax.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kFontTableEnd = "}\r\n";
constexpr std::string_view kDocumentStart = "\\deflang1033\\pard\\plain\\f0\\fs20";

// The charset word of a font entry; a set without a word of its own gives an empty one.
std::string_view CharsetWord(std::uint8_t charset) {
    switch (charset) {
        case 0:
            return "fcharset0";
        case 1:
            return "fcharset1";
        case 2:
            return "fcharset2";
        case 128:
            return "fcharset128";
        case 255:
            return "fcharset255";
        default:
            return "";
    }
}

// The high four bits choose the family and the low four are masked off: 0x31 becomes 0x30 and
// gives fmodern.
std::string_view FamilyWord(std::uint8_t pitch_and_family) {
    switch (pitch_and_family & 0xF0) {
        case 0x00:
            return "fdontcare";
        case 0x10:
            return "froman";
        case 0x20:
            return "fswiss";
        case 0x30:
            return "fmodern";
        case 0x40:
            return "fscript";
        case 0x50:
            return "fdecorative";
        default:
            return "froman";
    }
}

// Entries 0 to last must exist: a last beyond the array is the caller's error, not a read past it.
void CheckLast(std::size_t size, int last, const char* what) {
    // The sign is tested before the cast, since -1 as size_t would look like a huge index. A
    // negative last passes and means no entries.
    if (last >= 0 && static_cast<std::size_t>(last) >= size) {
        throw std::out_of_range(std::string(what) + ": last index " + std::to_string(last) +
                                " is beyond the " + std::to_string(size) + " entries given");
    }
}

}  // namespace

void RtfBuffer::Grow(std::size_t more) {
    // Doubling keeps repeated small appends cheap, while the second operand covers a piece larger
    // than that: capacity 100, size 90 and 150 more bytes give 240, not 200. Replacing data_ frees
    // the old block, so an earlier View() no longer holds.
    const std::size_t capacity = std::max(2 * capacity_, size_ + more);
    auto data = std::make_unique<char[]>(capacity);
    std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

TRTFSyntax::TRTFSyntax() {
    CodePage = 1252;
    const TFont font{"Courier New"};
    // A virtual call inside a constructor runs this class's version, so an override in a derived
    // class has no effect on this first table.
    BuildFontTable(std::span(&font, 1), 0);
    Header = "{\\rtf1\\ansi\\ansicpg";
    Header += std::to_string(CodePage);
    // The font table group opened here is closed by FontTableEnd; the entries written between them
    // must keep their own braces balanced.
    Header += "\\deff0\\deftab720{\\fonttbl";
    FontTableEnd.assign(kFontTableEnd);
    DocumentStart.assign(kDocumentStart);
    ColorTable.clear();
}

std::string_view TRTFSyntax::EscapeToken(std::string_view text, std::string&) {
    return text;
}

void TRTFSyntax::FormatToken(int color_index, std::string_view text, RtfBuffer& out) {
    out.Append("\\cf");
    out.Append(std::to_string(color_index));
    // The blank ends the control word and is not text. Without it, index 1 before the token "2"
    // would read as \cf12.
    out.Append(" ");
    out.Append(text);
}

void TRTFSyntax::NextToken() {}

// With no tokenizer the body loop stops at once. An override that returns false needs a NextToken
// that advances, or the loop never ends.
bool TRTFSyntax::AtEnd() const {
    return true;
}

std::string_view TRTFSyntax::TokenText() const {
    return {};
}

int TRTFSyntax::TokenColor() const {
    return 0;
}

std::string TRTFSyntax::ColorEntry(Color color) const {
    std::string entry = "\\red";
    entry += std::to_string(color & 0xFF);
    entry += "\\green";
    // The shift binds tighter than the mask, so 0x804020 gives \red32\green64\blue128;
    entry += std::to_string(color >> 8 & 0xFF);
    entry += "\\blue";
    entry += std::to_string(color >> 16 & 0xFF);
    entry += ';';
    return entry;
}

void TRTFSyntax::SetSource(std::string_view, int) {}

void TRTFSyntax::SetText(std::string_view text) {
    SetSource(text, 1);
}

void TRTFSyntax::BuildFontTable(std::span<const TFont> fonts, int last,
                                const fonts::FontMetricsSource& metrics) {
    // Checked before the clear, so a bad index throws with the old table intact.
    CheckLast(fonts.size(), last, "BuildFontTable");
    FontTable.clear();
    for (int i = 0; i <= last; ++i) {
        const TFont& font = fonts[static_cast<std::size_t>(i)];
        const fonts::TextMetrics text_metrics = metrics.Read(font.Name);
        FontTable += "{\\f";
        FontTable += std::to_string(i);
        FontTable += '\\';
        FontTable += FamilyWord(text_metrics.pitch_and_family);
        FontTable += '\\';
        FontTable += CharsetWord(text_metrics.charset);
        FontTable += ' ';
        FontTable += font.Name;
        FontTable += ";}";
    }
}

void TRTFSyntax::BuildColorTable(std::span<const Color> colors, int last) {
    CheckLast(colors.size(), last, "BuildColorTable");
    // The fixed black entry shifts the caller's colours up by one: colors[0] is reached as \cf1.
    ColorTable = "{\\colortbl\\red0\\green0\\blue0;";
    for (int i = 0; i <= last; ++i) {
        ColorTable += ColorEntry(colors[static_cast<std::size_t>(i)]);
    }
    ColorTable += "}";
    ColorTable += kCrLf;
}

void TRTFSyntax::WriteBody(RtfSink& sink) {
    // Here the type is the base class, so token calls stay virtual and reach a derived class's
    // overrides.
    WriteBodyOf(*this, sink);
}

void TRTFSyntax::WriteStart(RtfSink& sink) {
    sink.Write(Header);
    sink.Write(FontTable);
    sink.Write(FontTableEnd);
    sink.Write(ColorTable);
    sink.Write(DocumentStart);
    // The trailing blank closes the last control word, so that the body's first character is not
    // taken as part of it.
    sink.Write("\\f0 ");
}

void TRTFSyntax::WriteEnd(RtfSink& sink) {
    // The closing brace follows the last token directly: a blank before it would be read as one
    // more character of the text, and the editor's document would grow by a blank on every
    // re-colouring.
    sink.Write("}");
}

void TRTFSyntax::WriteRtf(RtfSink& sink) {
    WriteStart(sink);
    WriteBody(sink);
    WriteEnd(sink);
}

std::string TRTFSyntax::GetRtf() {
    std::string rtf;
    StringSink sink(rtf);
    WriteRtf(sink);
    return rtf;
}

void TRTFSyntax::ResetColors() {}
