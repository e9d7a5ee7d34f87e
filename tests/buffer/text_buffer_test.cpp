/*
 * Drives the buffer with scripted keystrokes and commands and compares its text, undo history,
 * change reports and line queries with values worked out by hand. The parameterized cases run an
 * edit script, walk back through every undo step and forward again, or replace a whole text and
 * look at the one range reported. A `Change` reads as offset, bytes removed, bytes inserted. The
 * remaining tests cover freeing large texts, loading without a copy, and which bytes end a line.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "buffer/text_buffer.h"

namespace {

using buffer::Change;
using buffer::TextBuffer;
using Kind = TextBuffer::EditKind;

// Types `text` at `offset` byte by byte, a line break as one keystroke.
void Type(TextBuffer& b, std::size_t offset, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // `substr` shortens itself at the end of the text, so a final lone CR simply counts as one
        // byte.
        const std::size_t n = text.substr(i, 2) == "\r\n" ? 2 : 1;
        b.Replace(offset, 0, text.substr(i, n), Kind::Typing);
        offset += n;
        // Skips the LF of a pair already typed; the loop's own increment covers the other byte.
        i += n - 1;
    }
}

// Deletes backwards, taking a CR LF pair as one keystroke. `count` must not exceed the keystrokes
// before `caret`, as the offset would otherwise wrap below zero.
void Backspaces(TextBuffer& b, std::size_t caret, int count) {
    for (int i = 0; i < count; ++i) {
        const std::size_t n = caret >= 2 && b.Substr(caret - 2, 2) == "\r\n" ? 2 : 1;
        caret -= n;
        b.Replace(caret, n, "", Kind::Deleting);
    }
}

// An edit script and the texts that undoing it must pass through. The list has to name every step
// down to the initial text, because the test then expects nothing more to undo.
struct GroupingCase {
    const char* name;
    std::string initial;
    std::function<void(TextBuffer&)> edits;
    std::vector<std::string> after_each_undo;  // the text after the first undo, the second, ...
};

void PrintTo(const GroupingCase& c, std::ostream* out) {
    *out << c.name;
}

class Grouping : public testing::TestWithParam<GroupingCase> {};

// Undoes step by step against the list, then redoes everything and expects the text the script
// ended with.
TEST_P(Grouping, UndoStepsAndRedoBack) {
    const GroupingCase& c = GetParam();
    TextBuffer b;
    b.Load(c.initial);
    c.edits(b);
    const std::string final_text = b.Text();
    for (const std::string& expected : c.after_each_undo) {
        ASSERT_TRUE(b.CanUndo());
        b.Undo();
        EXPECT_EQ(b.Text(), expected);
    }
    EXPECT_FALSE(b.CanUndo());
    while (b.CanRedo()) {
        b.Redo();
    }
    EXPECT_EQ(b.Text(), final_text);
}

// Blanks and a break belong to the word before them, so "one  two\r\nthree" undoes to "one
// two\r\n", then "one  ", then "". Four backspaces from the end of "ab\r\ncd" leave "a" in three
// steps: the letters "cd", the break by itself, and then "b".
INSTANTIATE_TEST_SUITE_P(
    TextBuffer, Grouping,
    testing::Values(
        GroupingCase{"TypingAWordIsOneStep", "", [](TextBuffer& b) { Type(b, 0, "abc"); }, {""}},
        GroupingCase{"WordsWithTheirBlanksAreSteps",
                     "",
                     [](TextBuffer& b) { Type(b, 0, "one  two\r\nthree"); },
                     {"one  two\r\n", "one  ", ""}},
        GroupingCase{"CaretMovedStartsAStep",
                     "",
                     [](TextBuffer& b) {
                         Type(b, 0, "ab");
                         // Typing goes on at offset 2, just where it stopped, so only this call
                         // keeps "abcd" from being one step.
                         b.BreakGroup();
                         Type(b, 2, "cd");
                     },
                     {"ab", ""}},
        GroupingCase{"TypingElsewhereStartsAStep",
                     "xy",
                     [](TextBuffer& b) {
                         Type(b, 2, "ab");
                         // Offset 0 does not continue the run that ended at 4, so a new step
                         // begins without any explicit break.
                         Type(b, 0, "cd");
                     },
                     {"xyab", "xy"}},
        GroupingCase{"TypingOverASelectionIsOneStep",
                     "hello",
                     [](TextBuffer& b) {
                         // "hello" becomes "hao", then "habco" as typing goes on behind the "a".
                         // The replaced selection and the letters after it come back with one
                         // undo.
                         b.Replace(1, 3, "a", Kind::Typing);
                         Type(b, 2, "bc");
                     },
                     {"hello"}},
        GroupingCase{"CommandIsItsOwnStep",
                     "",
                     [](TextBuffer& b) {
                         Type(b, 0, "ab");
                         // Given without a kind, the edit joins neither the typing before it nor
                         // the typing after it, although 7 is exactly where the paste ends.
                         b.Replace(2, 0, "PASTE");
                         Type(b, 7, "cd");
                     },
                     {"abPASTE", "ab", ""}},
        GroupingCase{
            "BackspaceRunIsOneStep", "xabc", [](TextBuffer& b) { Backspaces(b, 4, 3); }, {"xabc"}},
        GroupingCase{"DeleteRunIsOneStep",
                     "abcx",
                     [](TextBuffer& b) {
                         for (int i = 0; i < 3; ++i) {
                             // The offset stays at 0 because the following bytes move up to it, as
                             // they do when Delete is held.
                             b.Replace(0, 1, "", Kind::Deleting);
                         }
                     },
                     {"abcx"}},
        GroupingCase{"DeletedLineBreakIsItsOwnStep",
                     "ab\r\ncd",
                     [](TextBuffer& b) { Backspaces(b, 6, 4); },
                     {"ab", "ab\r\n", "ab\r\ncd"}},
        GroupingCase{"TypingThenDeletingAreTwoSteps",
                     "",
                     [](TextBuffer& b) {
                         Type(b, 0, "abc");
                         // Deleting starts where typing ended, but the change of kind alone is
                         // enough to begin a new step.
                         Backspaces(b, 3, 2);
                     },
                     {"abc", ""}},
        GroupingCase{"GroupsNestIntoOneStep",
                     "abc",
                     [](TextBuffer& b) {
                         b.BeginGroup();
                         b.Replace(0, 1, "A");
                         b.BeginGroup();
                         b.Replace(1, 1, "B");
                         // Ending the inner group does not end the step: "de" still belongs to it,
                         // and one undo goes from "ABcde" back to "abc".
                         b.EndGroup();
                         Type(b, 3, "de");
                         b.EndGroup();
                         // Continues right behind "de", yet the outer group has closed, so "f" is
                         // a step of its own.
                         Type(b, 5, "f");
                     },
                     {"ABcde", "abc"}},
        GroupingCase{"TypingAfterUndoStartsAStep",
                     "",
                     [](TextBuffer& b) {
                         Type(b, 0, "ab");
                         b.Undo();
                         // The new typing must not join the undone step, and it discards "ab",
                         // which leaves a single step to undo.
                         Type(b, 0, "cd");
                     },
                     {""}}),
    [](const testing::TestParamInfo<GroupingCase>& info) { return info.param.name; });

TEST(TextBufferUndo, NewEditClearsRedo) {
    TextBuffer b;
    Type(b, 0, "ab");
    b.Undo();
    ASSERT_TRUE(b.CanRedo());
    b.Replace(0, 0, "x");
    EXPECT_FALSE(b.CanRedo());
    EXPECT_FALSE(b.Redo().has_value());
}

TEST(TextBufferUndo, LoadClearsHistoryAndReportsTheWholeText) {
    TextBuffer b;
    std::vector<Change> changes;
    b.OnChange = [&](const Change& c) { changes.push_back(c); };
    b.Replace(0, 0, "abc");
    b.Load("hello\r\n");
    EXPECT_FALSE(b.CanUndo());
    EXPECT_FALSE(b.Undo().has_value());
    // The load is reported as one replacement of the 3 old bytes by the 7 new ones, not as a
    // clearing followed by an insertion.
    EXPECT_EQ(changes, (std::vector<Change>{{0, 0, 3}, {0, 3, 7}}));
}

TEST(TextBufferUndo, UndoReturnsTheRestoredSpan) {
    TextBuffer b;
    b.Load("0123456789");
    b.BeginGroup();
    b.Replace(2, 1, "ab");
    // Offsets count in the text as already changed: after the first edit it is "01ab3456789", so 7
    // and 8 are the digits 6 and 7. The span returned by the undo covers both edits and the
    // untouched "345" between them.
    b.Replace(7, 2, "");
    b.EndGroup();
    ASSERT_EQ(b.Text(), "01ab34589");
    // Back to 0123456789: "ab345" becomes "234567" again.
    EXPECT_EQ(b.Undo(), (Change{2, 5, 6}));
    EXPECT_EQ(b.Redo(), (Change{2, 6, 5}));
}

// Large texts that undo no longer needs are freed; everything still reachable stays intact.
TEST(TextBufferUndo, LargeTextsSurviveFreeingWhatUndoDropped) {
    const std::string loaded = "first\r\nsecond\r\n";
    const std::string whole(3 << 20, 'w');
    const std::string paste = std::string(2 << 20, 'p') + "\r\n";
    TextBuffer b;
    b.Load(loaded);
    b.Replace(0, b.Length(), whole);
    b.Replace(10, 0, paste);
    b.Undo();
    // Typing after the undo makes the paste unreachable, while `whole` and `loaded` are still
    // needed, one as the current text and the other by the history.
    b.Replace(5, 0, "t", Kind::Typing);  // drops the undone paste
    EXPECT_FALSE(b.CanRedo());
    EXPECT_EQ(b.Text(), whole.substr(0, 5) + 't' + whole.substr(5));
    b.Undo();
    EXPECT_EQ(b.Text(), whole);
    b.Undo();
    EXPECT_EQ(b.Text(), loaded);
    b.Redo();
    // With the history gone only the current text is left to protect, and the edit after it still
    // has to read the bytes of `whole`.
    b.ClearUndo();
    b.Replace(1, 1, "xy");
    EXPECT_EQ(b.Text(), whole.substr(0, 1) + "xy" + whole.substr(2));
    EXPECT_EQ(b.LineCount(), 1u);
}

// A large file's bytes are taken over as they are: a copy would cost its size again in memory.
TEST(TextBufferLoad, KeepsTheLoadedBytesWithoutACopy) {
    std::string bytes(1 << 20, 'a');
    // Taken before the move. At 1 MiB the string lives on the heap, so moving it can hand over the
    // same memory and the address can be compared afterwards.
    const char* data = bytes.data();
    TextBuffer b;
    b.Load(std::move(bytes));
    EXPECT_EQ(b.ChunkAt(0).data(), data);
    // A chunk asked for in the middle starts at that very offset, and its address shows that the
    // bytes still lie in the one original block.
    EXPECT_EQ(b.ChunkAt(700000).data(), data + 700000);
}

// Only the pair CR LF ends a line; a lone CR or LF, should one get in, is an ordinary byte.
TEST(TextBufferLines, LoneCrAndLfEndNoLine) {
    TextBuffer b;
    b.Load("a\rb\nc\n\r\r\nd");
    EXPECT_EQ(b.LineCount(), 2u);
    EXPECT_EQ(b.LineEnd(0), 7u);
    EXPECT_EQ(b.LineStart(1), 9u);
    b.Replace(8, 0, "x");  // between CR and LF: the break is gone
    EXPECT_EQ(b.LineCount(), 1u);
    // Taking the "x" out brings CR and LF together again, so a deletion can create a line break
    // just as an insertion can destroy one.
    b.Replace(8, 1, "");
    EXPECT_EQ(b.LineCount(), 2u);
    EXPECT_EQ(b.LineOfOffset(8), 0u);
    EXPECT_EQ(b.LineOfOffset(9), 1u);
}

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
    EXPECT_EQ(b.LineStart(2), 8u);
    EXPECT_EQ(b.LineEnd(2), 8u);
}

}  // namespace

struct ReplaceAllCase {
    const char* name;
    std::string before;
    std::string after;
    std::optional<Change> change;  // what is replaced and reported; none when nothing differs
};

class ReplaceAll : public testing::TestWithParam<ReplaceAllCase> {};

// A whole-text command replaces only what differs, as one undo step that gives the text back.
TEST_P(ReplaceAll, ReplacesOnlyTheMiddleThatDiffers) {
    const ReplaceAllCase& c = GetParam();
    TextBuffer b;
    b.Load(c.before);
    std::vector<Change> changes;
    b.OnChange = [&](const Change& change) { changes.push_back(change); };
    b.ReplaceAll(c.after);
    EXPECT_TRUE(b.Equals(c.after));
    // Equal texts must leave no trace at all: no report, and no undo step that would appear to do
    // nothing.
    if (!c.change) {
        EXPECT_TRUE(changes.empty());
        EXPECT_FALSE(b.CanUndo());
        return;
    }
    // Exactly one change is expected, and the single undo after it must restore the whole text.
    EXPECT_EQ(changes, std::vector<Change>{*c.change});
    ASSERT_TRUE(b.Undo().has_value());
    EXPECT_TRUE(b.Equals(c.before));
    EXPECT_FALSE(b.CanUndo());
}

// Fills the text with a repeating run of 23 letters and then overwrites one byte. `at` must be
// below `size`. The marks passed in are not letters, so two texts built with different marks
// differ at exactly that offset.
std::string Big(std::size_t size, std::size_t at, char c) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += static_cast<char>('a' + i % 23);
    }
    text[at] = c;
    return text;
}

// For "aaaa" and "aaaaa" the common beginning takes four bytes and leaves none for a common end,
// hence one byte inserted at 4. For "abab" and "ab" it uses up the whole new text, so the last two
// bytes are removed, although "ab" would match at the end too.
INSTANTIATE_TEST_SUITE_P(
    TextBuffer, ReplaceAll,
    testing::Values(ReplaceAllCase{"Same", "abc\r\ndef", "abc\r\ndef", std::nullopt},
                    ReplaceAllCase{"BothEmpty", "", "", std::nullopt},
                    ReplaceAllCase{"MiddleLetter", "abcdef", "abXdef", Change{2, 1, 1}},
                    ReplaceAllCase{"AllDifferent", "abc", "xyz", Change{0, 3, 3}},
                    ReplaceAllCase{"FromEmpty", "", "abc", Change{0, 0, 3}},
                    ReplaceAllCase{"ToEmpty", "abc", "", Change{0, 3, 0}},
                    ReplaceAllCase{"AppendedLine", "one\r\n", "one\r\ntwo\r\n", Change{5, 0, 5}},
                    ReplaceAllCase{"FirstLetterUpper", "hello", "Hello", Change{0, 1, 1}},
                    // The common end never reaches into the common beginning.
                    ReplaceAllCase{"RepeatGrows", "aaaa", "aaaaa", Change{4, 0, 1}},
                    ReplaceAllCase{"RepeatShrinks", "abab", "ab", Change{2, 2, 0}},
                    // Across many pieces and beyond one step of the comparison from the end.
                    ReplaceAllCase{"OneByteOfThreeMiB", Big(3 << 20, 1234567, '#'),
                                   Big(3 << 20, 1234567, '$'), Change{1234567, 1, 1}},
                    ReplaceAllCase{"LastByteOfThreeMiB", Big(3 << 20, (3 << 20) - 1, '#'),
                                   Big(3 << 20, (3 << 20) - 1, '$'), Change{(3 << 20) - 1, 1, 1}}),
    [](const testing::TestParamInfo<ReplaceAllCase>& info) { return info.param.name; });
