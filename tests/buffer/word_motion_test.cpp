// Word motion over the buffer: a table of texts with the caret marked "|" and where each motion
// puts it, "^".

#include "buffer/word_motion.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using buffer::TextBuffer;

enum class Motion { WordStart, WordEnd, NextWord, PreviousWord };

struct MotionCase {
    const char* name;
    Motion motion;
    // The text with "|" where the caret stands and "^" where the motion takes it; one mark where
    // it stays.
    std::string marked;
};

// gtest finds this by the type of its argument and shows the case's name in messages in place of
// the raw bytes of the struct.
void PrintTo(const MotionCase& c, std::ostream* out) {
    *out << c.name;
}

class WordMotion : public testing::TestWithParam<MotionCase> {};

// Splits the marked string into plain text and two offsets, loads the text and runs the motion the
// case names. For "say ^hel|lo" the text is "say hello", the caret 7 and the expected offset 4.
TEST_P(WordMotion, TakesTheCaretWhereTheMarkSays) {
    const MotionCase& c = GetParam();
    std::string text;
    // Each case needs a "|": without it npos would go to the motion as the caret.
    std::size_t caret = std::string::npos;
    std::size_t expected = std::string::npos;
    for (char ch : c.marked) {
        if (ch == '|') {
            // The marks are not copied into text, so its size so far is the offset the mark stands
            // for, whichever mark comes first.
            caret = text.size();
        } else if (ch == '^') {
            expected = text.size();
        } else {
            text += ch;
        }
    }
    if (expected == std::string::npos) {
        // No "^" means that the motion leaves the caret where it is, as in "a.|b", where both
        // offsets are 2.
        expected = caret;
    }
    TextBuffer buffer;
    buffer.Load(text);
    std::size_t got = 0;
    switch (c.motion) {
        case Motion::WordStart:
            got = buffer::WordStart(buffer, caret);
            break;
        case Motion::WordEnd:
            got = buffer::WordEnd(buffer, caret);
            break;
        case Motion::NextWord:
            got = buffer::NextWord(buffer, caret);
            break;
        case Motion::PreviousWord:
            got = buffer::PreviousWord(buffer, caret);
            break;
    }
    EXPECT_EQ(got, expected);
}

// Bytes above 127 are Windows-1251 letters and signs, one byte each, so offsets count characters
// too. CR LF is crossed in one step: "one|\r\n^two" goes from 3 to 5. NextWord stops before a line
// break and crosses it when called again from there; PreviousWord stops at the line start in the
// same way.
INSTANTIATE_TEST_SUITE_P(
    Table, WordMotion,
    testing::Values(MotionCase{"StartOfALatinWord", Motion::WordStart, "say ^hel|lo"},
                    MotionCase{"StartOfACyrillicWordWithDigitsAndUnderscore", Motion::WordStart,
                               "- ^\xEF\xF0\xE8_2\xE2\xE5|\xF2"},
                    MotionCase{"StartStaysAfterASign", Motion::WordStart, "a.|b"},
                    MotionCase{"EndOfAWord", Motion::WordEnd, "he|llo^ world"},
                    MotionCase{"EndStopsAtAHyphen", Motion::WordEnd, "|well^-known"},
                    MotionCase{"EndStaysOnABlank", Motion::WordEnd, "a| b"},
                    MotionCase{"MicroSignIsALetter", Motion::WordEnd, "|5\xB5m^ "},
                    MotionCase{"NumeroSignIsNoLetter", Motion::WordEnd, "|a^\xB9"},
                    MotionCase{"NextPassesTheWordAndItsBlanks", Motion::NextWord, "|one  \t^two"},
                    MotionCase{"NextTakesOneSignAndItsBlanks", Motion::NextWord, "a|. ^b"},
                    MotionCase{"NextFromBlanksGoesToTheWord", Motion::NextWord, "a|  ^b"},
                    MotionCase{"NextStopsAtTheLineEnd", Motion::NextWord, "|one^\r\ntwo"},
                    MotionCase{"NextStepsOverALineBreak", Motion::NextWord, "one|\r\n^two"},
                    MotionCase{"NextStaysAtTheEnd", Motion::NextWord, "one|"},
                    MotionCase{"PreviousGoesToTheWordStart", Motion::PreviousWord, "one ^two  |"},
                    MotionCase{"PreviousTakesOneSign", Motion::PreviousWord, "a ^.|"},
                    MotionCase{"PreviousStepsOverALineBreak", Motion::PreviousWord, "one^\r\n|two"},
                    MotionCase{"PreviousStopsAtTheLineStart", Motion::PreviousWord,
                               "one\r\n^  |two"},
                    MotionCase{"PreviousStaysAtTheStart", Motion::PreviousWord, "|one"}),
    [](const testing::TestParamInfo<MotionCase>& info) { return info.param.name; });

}  // namespace
