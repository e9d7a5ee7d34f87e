// The buffer against a plain byte string: random typing, deleting, pasting, whole-text commands,
// undos and redos, with every query checked after every step.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "buffer/piece_tree.h"
#include "buffer/text_buffer.h"

namespace {

using buffer::Change;
using buffer::TextBuffer;
using Kind = TextBuffer::EditKind;

// The line starts of `text`, a line ending at every "\r\n".
std::vector<std::size_t> LineStarts(const std::string& text) {
    // Offset 0 is a line start even in an empty text, so the result is never empty and `back()`
    // can be relied on. The scan begins at 1 because each LF is judged by the byte before it:
    // "a\r\nb" gives 0 and 3.
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '\n' && text[i - 1] == '\r') {
            starts.push_back(i + 1);
        }
    }
    return starts;
}

// Equal strings, or where the first difference lies (a whole text would flood the log).
testing::AssertionResult Same(const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return testing::AssertionSuccess();
    }
    // Comparing only over the shorter length keeps both iterators in range. When one string is the
    // beginning of the other, the position reported is that shorter length.
    const auto at = static_cast<std::size_t>(
        std::mismatch(actual.begin(), actual.begin() + std::min(actual.size(), expected.size()),
                      expected.begin())
            .first -
        actual.begin());
    return testing::AssertionFailure() << "lengths " << actual.size() << " and " << expected.size()
                                       << ", first difference at " << at;
}

// One run of the model: the seed fixes the sequence of random choices, so a failing step comes
// back when the same mode is run again with the same standard library.
struct Mode {
    const char* name;
    unsigned seed;
    std::size_t initial_length;
    // Lone CR and LF may enter and edits may fall between CR and LF; otherwise the texts are
    // normalized as the widget makes them.
    bool raw;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const Mode& mode, std::ostream* out) {
    *out << mode.name;
}

// Keeps three accounts of one text: the buffer under test, the plain string `text_` changed
// alongside it, and `mirror_`, which changes only through the buffer's notifications. `Step`
// changes the first two and `CheckAll` demands that all three agree. The history is modelled by
// whole copies of the text, so it needs no knowledge of how the buffer groups or stores its edits.
class Model : public testing::TestWithParam<Mode> {
protected:
    std::mt19937 rng_{GetParam().seed};
    TextBuffer buffer_;
    std::string text_;               // the model
    std::vector<std::string> undo_;  // the model's history: the text before each step
    std::vector<std::string> redo_;
    std::string mirror_;  // the text rebuilt from the change notifications
    std::string action_;  // what the last step did, for the failure message

    // Gives a number from 0 to `below - 1`. `below` must be at least 1, since 0 would wrap around
    // to the largest `size_t`; callers either add 1 or check first that the text is not empty.
    std::size_t Random(std::size_t below) {
        return std::uniform_int_distribution<std::size_t>(0, below - 1)(rng_);
    }

    // A position the widget could put the caret at: never between CR and LF unless raw.
    std::size_t Position() {
        // The `+ 1` makes the end of the text a possible position, and the only one when the text
        // is empty.
        std::size_t p = Random(text_.size() + 1);
        if (!GetParam().raw && p > 0 && p < text_.size() && text_[p - 1] == '\r' &&
            text_[p] == '\n') {
            // Steps back in front of the CR: in "ab\r\ncd" position 3 becomes 2.
            --p;
        }
        return p;
    }

    // Bytes as typed or pasted: letters of both alphabets, blanks and line breaks.
    std::string Bytes(std::size_t length) {
        static const std::string kLetters = "abcxyz \t\xE0\xE1\xC0\xFF\x98";
        std::string bytes;
        // A normalized break adds two bytes at once, so the result may be one byte longer than
        // asked: `Bytes(1)` can return "\r\n". Raw mode adds CR or LF singly, and the two may
        // still happen to meet as a pair.
        while (bytes.size() < length) {
            const std::size_t pick = Random(12);
            if (pick == 0) {
                bytes += GetParam().raw ? std::string(1, "\r\n"[Random(2)]) : "\r\n";
            } else {
                bytes += kLetters[Random(kLetters.size())];
            }
        }
        return bytes;
    }

    // Leaves out blanks and breaks, because a typed run must stay one word for the buffer to keep
    // it as one undo step.
    std::string Letters(std::size_t length) {
        std::string bytes;
        for (std::size_t i = 0; i < length; ++i) {
            bytes += "abc\xE0\xFF"[Random(5)];
        }
        return bytes;
    }

    // The end of a selection from `from`: never cuts a CR LF unless raw.
    std::size_t SelectionEnd(std::size_t from, std::size_t most) {
        // The length is drawn from 0 to `most` and cut off at the end of the text. Taking in the
        // LF below can make the selection one byte longer than `most`.
        std::size_t to = std::min(text_.size(), from + Random(most + 1));
        if (!GetParam().raw && to > from && to < text_.size() && text_[to - 1] == '\r' &&
            text_[to] == '\n') {
            ++to;
        }
        return to;
    }

    // Must run before the first `Edit` of a step, while `text_` still holds what an undo has to
    // bring back. A new edit also makes the undone steps unreachable, hence the cleared redo list.
    void BeginStep() {
        undo_.push_back(text_);
        redo_.clear();
    }

    // Makes the same change in the buffer and the model but leaves the history alone, so that
    // several calls can share one step.
    void Edit(std::size_t offset, std::size_t length, const std::string& bytes, Kind kind) {
        buffer_.Replace(offset, length, bytes, kind);
        text_.replace(offset, length, bytes);
    }

    // One undo step of a kind picked at random.
    void Step() {
        const std::size_t pick = Random(100);
        action_ = "action " + std::to_string(pick) + " on " + std::to_string(text_.size());
        if (pick < 20) {
            // A word typed, with blanks or a line break after it: one step.
            std::size_t caret = Position();
            // Without this, a word typed right where the previous one ended could join that step,
            // and the model would count one step too many.
            buffer_.BreakGroup();
            BeginStep();
            for (char c : Letters(1 + Random(8))) {
                Edit(caret++, 0, std::string(1, c), Kind::Typing);
            }
            if (Random(3) == 0) {
                Edit(caret, 0, "\r\n", Kind::Typing);
            } else {
                for (std::size_t i = Random(3); i > 0; --i) {
                    Edit(caret++, 0, " ", Kind::Typing);
                }
            }
        } else if (pick < 30) {
            // Backspace or Delete held over bytes that are no line break: one step.
            std::size_t caret = Position();
            // Backspace removes the byte before the caret and moves left; Delete removes the byte
            // at the caret and stays.
            const bool backwards = Random(2) == 0;
            buffer_.BreakGroup();
            bool started = false;
            for (std::size_t i = 1 + Random(10); i > 0; --i) {
                // With the caret at 0 the subtraction wraps around, which is harmless because the
                // next condition stops the loop before `at` is used as an index.
                const std::size_t at = backwards ? caret - 1 : caret;
                if ((backwards && caret == 0) || at >= text_.size() || text_[at] == '\r' ||
                    text_[at] == '\n') {
                    break;
                }
                // The step is recorded only once a byte is sure to go. A run that starts at an end
                // of the text or beside a break may delete nothing, and then there must be no
                // history entry.
                if (!started) {
                    BeginStep();
                    started = true;
                }
                Edit(at, 1, "", Kind::Deleting);
                caret = at;
            }
        } else if (pick < 45) {
            // A paste over a selection, or a cut.
            const std::size_t from = Position();
            const std::size_t to = SelectionEnd(from, 40);
            // One time in four the bytes are empty, which makes a cut. Otherwise one paste in
            // eight may reach about 40000 bytes, and the rest stay near 60.
            const std::string bytes =
                Random(4) == 0 ? "" : Bytes(1 + Random(Random(8) == 0 ? 40000 : 60));
            // Replacing nothing with nothing is no step, so neither side is touched.
            if (to > from || !bytes.empty()) {
                BeginStep();
                Edit(from, to - from, bytes, Kind::Command);
            }
        } else if (pick < 50) {
            // A whole-text command: a transformation of every byte, or a new text.
            std::string whole = text_;
            if (Random(2) == 0) {
                for (char& c : whole) {
                    // Swapping the case of one letter keeps the length and most of the bytes, yet
                    // the whole range is handed over as replaced.
                    c = c == 'a' ? 'A' : c == 'A' ? 'a' : c;
                }
            } else {
                whole = Bytes(Random(30000));
            }
            if (whole != text_) {
                BeginStep();
                Edit(0, text_.size(), whole, Kind::Command);
            }
        } else if (pick < 55) {
            // Several edits in one (nested) group.
            const std::string before = text_;
            bool edited = false;
            int depth = 1;
            buffer_.BeginGroup();
            for (std::size_t i = 1 + Random(4); i > 0; --i) {
                // Each pass may open one more level, and `depth` counts them so that as many are
                // closed below. Only the outermost end completes the step.
                if (Random(3) == 0) {
                    buffer_.BeginGroup();
                    ++depth;
                }
                const std::size_t from = Position();
                const std::size_t to = SelectionEnd(from, 10);
                const std::string bytes = Bytes(Random(10));
                edited = edited || to > from || !bytes.empty();
                Edit(from, to - from, bytes, Kind::Command);
            }
            while (depth-- > 0) {
                buffer_.EndGroup();
            }
            // A group whose edits were all empty leaves nothing to undo, and the redo list
            // survives it.
            if (edited) {
                undo_.push_back(before);
                redo_.clear();
            }
        } else if (pick < 80) {
            // Compared even when the model's list is empty, so that a buffer offering an undo that
            // should not exist is caught.
            ASSERT_EQ(buffer_.CanUndo(), !undo_.empty());
            if (undo_.empty()) {
                return;
            }
            const std::string before = text_;
            const auto span = buffer_.Undo();
            // The current text goes to the redo list before it is overwritten by the one being
            // restored; the redo branch below mirrors this.
            redo_.push_back(text_);
            text_ = undo_.back();
            undo_.pop_back();
            ASSERT_TRUE(span.has_value());
            CheckSpan(before, *span);
        } else if (pick < 98) {
            ASSERT_EQ(buffer_.CanRedo(), !redo_.empty());
            if (redo_.empty()) {
                return;
            }
            const std::string before = text_;
            const auto span = buffer_.Redo();
            undo_.push_back(text_);
            text_ = redo_.back();
            redo_.pop_back();
            ASSERT_TRUE(span.has_value());
            CheckSpan(before, *span);
        } else {
            // Loading starts over: neither list keeps anything, while the mirror follows through
            // the change the load reports.
            text_ = Bytes(Random(20000));
            buffer_.Load(text_);
            undo_.clear();
            redo_.clear();
        }
    }

    // Everything outside the reported span is as it was.
    void CheckSpan(const std::string& before, const Change& span) {
        // The bounds come first and are fatal, because `substr` below throws when its start lies
        // past the end.
        ASSERT_LE(span.offset + span.removed, before.size());
        ASSERT_LE(span.offset + span.inserted, text_.size());
        EXPECT_EQ(before.size() - span.removed, text_.size() - span.inserted);
        EXPECT_TRUE(Same(before.substr(0, span.offset), text_.substr(0, span.offset)));
        EXPECT_TRUE(Same(before.substr(span.offset + span.removed),
                         text_.substr(span.offset + span.inserted)));
    }

    void CheckLines(const std::vector<std::size_t>& starts, std::size_t offset) {
        const std::size_t line = static_cast<std::size_t>(
            std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1);
        ASSERT_EQ(buffer_.LineOfOffset(offset), line) << "offset " << offset;
        ASSERT_EQ(buffer_.LineStart(line), starts[line]);
        // A line's end leaves out its own CR LF, two bytes before the next start; the last line
        // has no break and ends with the text.
        const std::size_t end = line + 1 < starts.size() ? starts[line + 1] - 2 : text_.size();
        ASSERT_EQ(buffer_.LineEnd(line), end);
    }

    void CheckAll() {
        ASSERT_EQ(buffer_.CheckInvariants(), "");
        ASSERT_EQ(buffer_.Length(), text_.size());
        ASSERT_TRUE(Same(buffer_.Text(), text_));
        ASSERT_TRUE(buffer_.Equals(text_));
        if (!text_.empty()) {
            std::string other = text_;
            // Flipping the lowest bit gives a text of equal length that differs in one byte; the
            // view shortened by one byte then tests a difference in length.
            other[Random(other.size())] ^= 1;
            ASSERT_FALSE(buffer_.Equals(other));
            ASSERT_FALSE(buffer_.Equals(std::string_view(text_).substr(1)));
        }
        // Fails if a change went unreported or was reported with the wrong range, even when the
        // buffer's own text is right.
        ASSERT_TRUE(Same(mirror_, text_)) << "from the changes";
        ASSERT_EQ(buffer_.CanUndo(), !undo_.empty());
        ASSERT_EQ(buffer_.CanRedo(), !redo_.empty());
        const std::vector<std::size_t> starts = LineStarts(text_);
        ASSERT_EQ(buffer_.LineCount(), starts.size());
        // A line number past the last is answered with the start of the last line.
        ASSERT_EQ(buffer_.LineStart(starts.size() + 3), starts.back());
        // The boundaries: both ends, and both bytes of each break near a random line.
        CheckLines(starts, 0);
        CheckLines(starts, text_.size());
        for (int i = 0; i < 8; ++i) {
            const std::size_t line = Random(starts.size());
            // From a line start, 1 and 2 bytes back are the LF and CR of the break before it, and
            // 3 is the byte ahead of them. The guard keeps the subtraction from wrapping near the
            // beginning.
            for (std::size_t d : {0, 1, 2, 3}) {
                if (starts[line] >= d) {
                    CheckLines(starts, starts[line] - d);
                }
            }
            CheckLines(starts, Random(text_.size() + 1));
        }
        std::string chunks;
        for (std::size_t offset = 0; offset < buffer_.Length();) {
            const std::string_view chunk = buffer_.ChunkAt(offset);
            // Being fatal, this also ends the walk: an empty chunk would leave `offset` where it
            // is and loop forever.
            ASSERT_FALSE(chunk.empty());
            ASSERT_LE(chunk.size(), buffer::PieceTree::kMaxPiece);
            chunks += chunk;
            offset += chunk.size();
        }
        ASSERT_TRUE(buffer_.ChunkAt(buffer_.Length()).empty());
        ASSERT_TRUE(Same(chunks, text_)) << "from the chunks";
        if (!text_.empty()) {
            const std::size_t at = Random(text_.size());
            ASSERT_EQ(buffer_.At(at), text_[at]);
            const std::size_t length = Random(300);
            ASSERT_EQ(buffer_.Substr(at, length), text_.substr(at, length));
            // A range spelt chunk by chunk, past the end too, and a walk stopped early.
            const std::size_t to = at + Random(3 * buffer::PieceTree::kMaxPiece);
            std::string spelt;
            std::size_t next = at;
            buffer_.ForEachChunk(at, to, [&](std::size_t offset, std::string_view chunk) {
                // Each chunk must begin where the one before it ended, the first exactly at `at`,
                // even if that is inside a piece.
                EXPECT_EQ(offset, next);
                EXPECT_FALSE(chunk.empty());
                spelt += chunk;
                next += chunk.size();
            });
            ASSERT_EQ(spelt, text_.substr(at, to - at));
            std::size_t visits = 0;
            // The callback returns true on the first visit and false on the second, so the walk
            // completes only if a single chunk holds the whole text. The result must say which of
            // the two happened.
            ASSERT_EQ(
                buffer_.ForEachChunk(0, text_.size(),
                                     [&](std::size_t, std::string_view) { return ++visits < 2; }),
                buffer_.ChunkAt(0).size() == text_.size());
        }
    }
};

TEST_P(Model, RandomEditsUndosAndRedosMatchAPlainString) {
    // Set before the first load so that the mirror receives the initial text too. The handler
    // reads the inserted bytes back from the buffer, which therefore has to hold the new text by
    // the time it reports.
    buffer_.OnChange = [this](const Change& c) {
        ASSERT_LE(c.offset + c.removed, mirror_.size());
        mirror_.replace(c.offset, c.removed, buffer_.Substr(c.offset, c.inserted));
    };
    text_ = Bytes(GetParam().initial_length);
    buffer_.Load(text_);
    for (int step = 0; step < 4000; ++step) {
        // A fatal assertion inside a helper leaves only that helper, so this wrapper is what stops
        // the test at the first bad step and names the action behind it.
        ASSERT_NO_FATAL_FAILURE(Step()) << "step " << step << ", " << action_;
        ASSERT_NO_FATAL_FAILURE(CheckAll()) << "step " << step << ", " << action_;
    }
}

INSTANTIATE_TEST_SUITE_P(TextBuffer, Model,
                         testing::Values(Mode{"Empty", 1, 0, false},
                                         Mode{"SmallText", 2, 500, false},
                                         Mode{"ManyPieces", 3, 100000, false},
                                         Mode{"ManyPiecesAgain", 4, 70000, false},
                                         Mode{"LoneBreaks", 5, 3000, true},
                                         Mode{"LoneBreaksManyPieces", 6, 80000, true}),
                         [](const testing::TestParamInfo<Mode>& info) { return info.param.name; });

}  // namespace
