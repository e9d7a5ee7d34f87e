// Word motion: where words start and end, as the keys and the mouse move by them.

#include <QChar>
#include <array>

#include "editor/rich_edit.h"
#include "transform/cp1251.h"

namespace {

// Built once, on the first call. Letters are judged by their Unicode form, so Cyrillic ones count;
// byte 0 is left out of the loop and stays a non-word byte.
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
    // Without the cast, bytes from 0x80 up would be negative indexes where char is signed.
    return WordBytes()[static_cast<unsigned char>(c)];
}

bool IsBlankByte(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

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

// Passes a word or a single other sign, then the blanks after it: in "foo, bar" the stops from 0
// are 3, 5 and 8.
std::size_t TRichEdit::NextWord(std::size_t offset) const {
    const std::size_t length = buffer_.Length();
    if (offset >= length) {
        return length;
    }
    if (buffer_.At(offset) == '\r') {
        // A break is one step over both CR and LF, which relies on the buffer holding them as a
        // pair.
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
    // Blanks that open a line lead back to the line's start, not over the break; any other sign is
    // passed alone.
    return offset > 0 && buffer_.At(offset - 1) != '\n' ? offset - 1 : offset;
}
