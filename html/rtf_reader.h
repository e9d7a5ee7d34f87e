#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "html/rtf_syntax.h"

namespace rtf {

// A stretch of the text in one character format. A paragraph mark is a run of its own: CR LF in
// the format in force where the mark stands.
struct Run {
    std::size_t Start = 0;
    std::size_t Length = 0;
    int ColorIndex = 0;   // \cf: index into Document::Colors
    Color TextColor = 0;  // that entry, black when the index has none or the entry is automatic
    int Font = 0;         // \f: the number of an entry of Document::Fonts
    int FontSize = 24;    // \fs: half-points
};

struct FontEntry {
    int Number = 0;
    std::string Name;
};

// What a document holds for a plain-text editor: its text as Windows-1251 bytes with CR LF line
// breaks, the character runs over it, and the tables the runs refer to.
struct Document {
    std::string Text;
    std::vector<Run> Runs;
    std::vector<Color> Colors;
    std::vector<FontEntry> Fonts;
};

// The input is not RTF, or nests its groups deeper than any writer does.
class ReadError : public std::runtime_error {
public:
    ReadError(std::size_t position, const std::string& reason);
    std::size_t Position() const { return position_; }

private:
    std::size_t position_;
};

// Reads an RTF document. Bytes of the text, raw or as \'hh, are taken as they are: the editor's
// documents are Windows-1251 whatever code page the header names. \u characters become their
// Windows-1251 byte, or "?" when they have none. A document cut short gives what it holds so far.
Document ReadRtf(std::string_view rtf);

}  // namespace rtf
