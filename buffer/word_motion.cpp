/*
 * Sorts the bytes of Windows-1251 text into word bytes, blanks and everything else, and moves
 * offsets through a TextBuffer by that sorting. Both motions test for a line break first and leave
 * the run of word bytes to WordStart and WordEnd.
 */
#include "buffer/word_motion.h"

#include <array>

#include "transform/cp1251.h"

namespace buffer {

namespace {

bool IsBlankByte(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

bool IsWordByte(char c) {
    // Built once, on the first call; byte 0 is left out of the loop and so ends a word.
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> words{};
        for (int b = 1; b < 256; ++b) {
            const char16_t u = cp1251::ToUnicode(static_cast<unsigned char>(b));
            // Every character of the code page from the Cyrillic block is a letter; so is the
            // micro sign, the one letter outside both alphabets.
            words[static_cast<std::size_t>(b)] =
                (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
                u == u'_' || (u >= 0x0400 && u <= 0x04FF) || u == 0x00B5;
        }
        return words;
    }();
    // Without the cast a Cyrillic byte such as 0xE0 would be a negative index where char is
    // signed.
    return table[static_cast<unsigned char>(c)];
}

std::size_t WordStart(const TextBuffer& text, std::size_t offset) {
    while (offset > 0 && IsWordByte(text.At(offset - 1))) {
        --offset;
    }
    return offset;
}

std::size_t WordEnd(const TextBuffer& text, std::size_t offset) {
    const std::size_t length = text.Length();
    while (offset < length && IsWordByte(text.At(offset))) {
        ++offset;
    }
    return offset;
}

std::size_t NextWord(const TextBuffer& text, std::size_t offset) {
    const std::size_t length = text.Length();
    if (offset >= length) {
        return length;
    }
    // The break is taken to be CR LF, so both bytes go in one step.
    if (text.At(offset) == '\r') {
        return offset + 2;
    }
    if (IsWordByte(text.At(offset))) {
        offset = WordEnd(text, offset);
    } else if (!IsBlankByte(text.At(offset))) {
        ++offset;
    }
    while (offset < length && IsBlankByte(text.At(offset))) {
        ++offset;
    }
    return offset;
}

std::size_t PreviousWord(const TextBuffer& text, std::size_t offset) {
    if (offset == 0) {
        return 0;
    }
    if (text.At(offset - 1) == '\n') {
        return offset - 2;
    }
    while (offset > 0 && IsBlankByte(text.At(offset - 1))) {
        --offset;
    }
    if (offset > 0 && IsWordByte(text.At(offset - 1))) {
        return WordStart(text, offset);
    }
    // With the caret at 5 in "a\r\n  b" the blanks lead back to 3, where the line feed stops the
    // step.
    return offset > 0 && text.At(offset - 1) != '\n' ? offset - 1 : offset;
}

}  // namespace buffer
