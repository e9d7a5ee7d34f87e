#pragma once

// What the files of the surface share among themselves, and nothing outside editor/ includes:
// the sizes that tune the layout and the colouring, and how text entering the control becomes
// the document's bytes.

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

#include "buffer/text_buffer.h"
#include "transform/line_breaks.h"

namespace rich_edit_internal {

using EditKind = buffer::TextBuffer::EditKind;

// A zero byte, which a loaded file may hold, is shown as a mark of its own rather than as nothing.
inline constexpr char16_t kZeroMark = 0x2400;
// Without wrap, a line longer than this is laid out only around the part in view.
inline constexpr std::size_t kLongLine = 4096;
// The colourer is shown this much beyond a piece of a long line to look ahead.
inline constexpr std::size_t kLookAhead = 64;
inline constexpr int kCaretWidth = 1;

inline std::string_view UpToZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// Text with its line breaks of any kind made CR LF, up to its first zero byte.
inline std::string NormalizedBytes(std::string_view text) {
    return transform::WithCrLfBreaks(std::string(UpToZero(text)));
}

// Characters that enter from the keyboard, an input method or the clipboard, as the document's
// bytes.
std::string BytesOf(const QString& text);

}  // namespace rich_edit_internal
