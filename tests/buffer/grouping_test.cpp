/*
 * Checks line queries on text with CR LF breaks, and that bytes typed one after another at the end
 * of a buffer are undone as a single step.
 */
#include <gtest/gtest.h>

#include <string>

#include "buffer/text_buffer.h"

namespace {

using buffer::TextBuffer;
using Kind = TextBuffer::EditKind;

void Type(TextBuffer& b, std::string_view text) {
    for (char c : text) {
        b.Replace(b.Length(), 0, std::string_view(&c, 1), Kind::Typing);
    }
}

// The breaks sit at 2 and 6, so lines start at 0, 4 and 8; the last is empty.
TEST(TextBufferLines, QueriesFollowCrLf) {
    TextBuffer b;
    b.Load("ab\r\ncd\r\n");
    EXPECT_EQ(b.LineCount(), 3u);
    EXPECT_EQ(b.LineOfOffset(2), 0u);
    EXPECT_EQ(b.LineOfOffset(3), 0u);
    EXPECT_EQ(b.LineOfOffset(4), 1u);
    EXPECT_EQ(b.LineOfOffset(8), 2u);
    EXPECT_EQ(b.LineStart(1), 4u);
    EXPECT_EQ(b.LineEnd(1), 6u);
    EXPECT_EQ(b.LineEnd(2), 8u);
}

TEST(TextBufferUndo, TypingAWordIsOneStep) {
    TextBuffer b;
    Type(b, "abc");
    ASSERT_TRUE(b.CanUndo());
    b.Undo();
    EXPECT_EQ(b.Text(), "");
    EXPECT_FALSE(b.CanUndo());
}

}  // namespace
