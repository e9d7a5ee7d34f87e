#pragma once

#include <cstddef>

#include "buffer/text_buffer.h"

// Where words start and end, as the caret moves by them (Ctrl+arrows, Ctrl+Backspace), a double
// click selects one and an accessibility client reads one out.
namespace buffer {

// A word is a run of letters and digits (as Unicode classes the characters of Windows-1251) and
// underscores.
bool IsWordByte(char c);

// The start of the word that ends at `offset`, or `offset` when no word ends there.
std::size_t WordStart(const TextBuffer& text, std::size_t offset);
// The end of the word that starts at `offset`, or `offset` when none starts there.
std::size_t WordEnd(const TextBuffer& text, std::size_t offset);
// Where Ctrl+Right goes: past the word (or the one sign) at `offset` and the blanks after it; a
// line break is a step of its own.
std::size_t NextWord(const TextBuffer& text, std::size_t offset);
// Where Ctrl+Left goes: back over blanks to the start of the word (or the one sign) before; a
// line break is a step of its own.
std::size_t PreviousWord(const TextBuffer& text, std::size_t offset);

}  // namespace buffer
