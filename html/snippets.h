#pragma once

#include <span>
#include <string>
#include <string_view>

// The ready-made HTML of the "&HTML" menu: one row a command, with the pieces it puts into the
// document. Pieces are written here in Unicode so that they read as what they are; the editor
// inserts their Windows-1251 bytes.
namespace snippets {

enum class Kind {
    Wrap,      // opening piece, the selected text, closing piece
    Fixed,     // the opening piece alone; the selected text is dropped
    Picture,   // opening piece, a picture file's path, closing piece
    Sound,     // opening piece, a sound file's path, closing piece
    Template,  // the page template when there is one, else a wrap in the two pieces
};

struct Snippet {
    std::string_view action;
    Kind kind;
    std::u16string_view opening;
    std::u16string_view closing;
};

std::span<const Snippet> All();
const Snippet* Find(std::string_view action);

// The text a command puts in place of the selection: `middle` is the selected text of a wrap,
// the chosen file's path of a picture or sound, and is not used by a fixed text.
std::string Compose(const Snippet& snippet, std::string_view middle);

// A page template's text as a file of lines: its lines, split at CR LF, CR or LF, each followed
// by CR LF, the last one included.
std::string TemplateText(std::string_view file_bytes);

}  // namespace snippets
