/*
 * Feeds byte strings to a loader in chunks and checks that the text it hands back has CR LF at
 * each line break, stops at a zero byte, and gives a buffer the same line table as a plain load
 * does. LoadCases builds the inputs; the parameterised test cuts them up and compares the loaded
 * buffer with a reference buffer, before and after one edit. The loader's calls run in order:
 * Append for the chunks, then Finish once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buffer/piece_tree.h"
#include "buffer/text_buffer.h"
#include "buffer/text_loader.h"

namespace {

using buffer::LoadedText;
using buffer::TextBuffer;
using buffer::TextLoader;

constexpr std::size_t kPiece = buffer::PieceTree::kMaxPiece;

// `count` lines of `width` letters, each ended by `end`.
std::string Lines(std::size_t count, std::size_t width, const std::string& end) {
    std::string text;
    for (std::size_t line = 0; line < count; ++line) {
        text.append(width, static_cast<char>('a' + line % 26));
        text += end;
    }
    return text;
}

struct LoadCase {
    const char* name;
    std::string bytes;
    std::size_t chunk;
    std::string expected;  // the document's bytes
    bool cut_at_zero;
};

std::vector<LoadCase> LoadCases() {
    // 700 lines of 61 letters and CR LF make 44100 bytes. Cases below cut this text at kPiece + 5
    // and 2 * kPiece + 17, so it must stay longer than both.
    const std::string clean = Lines(700, 61, "\r\n");
    // A CR LF whose CR ends a piece and whose LF starts the next.
    const std::string split = std::string(kPiece - 1, 'x') + "\r\n" + clean;
    const std::string odd = Lines(500, 33, "\r\n");
    std::string zero = clean;
    zero[kPiece + 5] = '\0';
    return {
        {"empty", "", 64, "", false},
        {"crlf_in_chunks", clean, 1000, clean, false},
        {"crlf_byte_by_byte", clean.substr(0, 2 * kPiece + 17), 1, clean.substr(0, 2 * kPiece + 17),
         false},
        {"crlf_across_pieces", split, kPiece - 1, split, false},
        {"lone_feeds", Lines(600, 40, "\n"), 4096, Lines(600, 40, "\r\n"), false},
        {"lone_returns", Lines(700, 12, "\r"), 5000, Lines(700, 12, "\r\n"), false},
        {"mixed_breaks", odd + "lone\rcr\n\rand\r\n" + clean, 777,
         odd + "lone\r\ncr\r\n\r\nand\r\n" + clean, false},
        {"zero_byte", zero, 3000, clean.substr(0, kPiece + 5), true},
        {"cr_at_the_end", "abc\r", 2, "abc\r\n", false},
    };
}

class TextLoaderTest : public ::testing::TestWithParam<LoadCase> {};

// The loader's text, its line breaks counted as it came, reads as the same text loaded whole.
TEST_P(TextLoaderTest, LoadsAsTheWholeText) {
    const LoadCase& c = GetParam();
    // The loader starts with a string of spaces half as long as the input. No case expects a
    // space, so a leftover one would fail the comparison of bytes.
    TextLoader loader(std::string(c.bytes.size() / 2, ' '));
    for (std::size_t at = 0; at < c.bytes.size(); at += c.chunk) {
        // substr shortens the last chunk to what is left. An empty input skips the loop, so Finish
        // runs with no Append before it.
        loader.Append(std::string_view(c.bytes).substr(at, c.chunk));
    }
    LoadedText text = loader.Finish();
    EXPECT_EQ(text.bytes, c.expected);
    EXPECT_EQ(text.cut_at_zero, c.cut_at_zero);

    TextBuffer loaded;
    // The move gives the text away, so its bytes and flag are compared above.
    loaded.Load(std::move(text));
    TextBuffer reference;
    reference.Load(c.expected);
    ASSERT_EQ(loaded.Text(), c.expected);
    ASSERT_EQ(loaded.LineCount(), reference.LineCount());
    for (std::size_t line = 0; line < reference.LineCount(); ++line) {
        ASSERT_EQ(loaded.LineStart(line), reference.LineStart(line)) << "line " << line;
        ASSERT_EQ(loaded.LineEnd(line), reference.LineEnd(line)) << "line " << line;
    }
    // Edits go on from the counted pieces as from any others.
    const std::size_t middle = loaded.Length() / 2;
    loaded.Replace(middle, 0, "\r\n");
    reference.Replace(middle, 0, "\r\n");
    EXPECT_EQ(loaded.LineCount(), reference.LineCount());
    EXPECT_EQ(loaded.LineOfOffset(loaded.Length()), reference.LineOfOffset(reference.Length()));
}

INSTANTIATE_TEST_SUITE_P(Texts, TextLoaderTest, ::testing::ValuesIn(LoadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextLoader, AfterAZeroByteNothingIsTaken) {
    TextLoader loader;
    // The length is given because a view made from the literal alone would end at the zero byte.
    loader.Append(std::string_view("ab\0cd", 5));
    loader.Append("ef\r\n");
    const LoadedText text = loader.Finish();
    EXPECT_EQ(text.bytes, "ab");
    EXPECT_TRUE(text.cut_at_zero);
}

}  // namespace
