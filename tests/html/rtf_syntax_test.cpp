#include "html/rtf_syntax.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Ends inside the opening of the font table, so its length is also the offset at which FontTableOf
// starts reading. It has to match the writer's output byte for byte.
constexpr std::string_view kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl";

class FixedMetrics final : public fonts::FontMetricsSource {
public:
    FixedMetrics(std::uint8_t charset, std::uint8_t pitch_and_family)
        : metrics_{charset, pitch_and_family} {}
    fonts::TextMetrics Read(std::string_view) const override { return metrics_; }

private:
    fonts::TextMetrics metrics_;
};

// Gives the tokens it is made with, each in colour 3.
class ListedTokens final : public TRTFSyntax {
public:
    explicit ListedTokens(std::vector<std::string> tokens) : tokens_(std::move(tokens)) {}
    void NextToken() override { ++current_; }
    bool AtEnd() const override { return current_ >= tokens_.size(); }
    std::string_view TokenText() const override { return tokens_[current_]; }
    int TokenColor() const override { return 3; }

private:
    std::vector<std::string> tokens_;
    // Starts on the first token, so the writer has to read before it advances, and ask AtEnd
    // before TokenText, which indexes unchecked. Nothing in this class sets it back, so each case
    // makes a new writer.
    std::size_t current_ = 0;
};

std::string FontTableOf(TRTFSyntax& writer) {
    const std::string rtf = writer.GetRtf();
    const std::size_t start = kHeader.size();
    // Entries end in ";}" followed by another brace, so the first "}" before a line break is the
    // one that closes the table. An empty table gives an empty string.
    return rtf.substr(start, rtf.find("}\r\n", start) - start);
}

TEST(TRTFSyntax, AloneWritesTheFrameWithAnEmptyBody) {
    TRTFSyntax writer;
    writer.SetText("<b>ignored</b>");
    EXPECT_EQ(writer.GetRtf(), std::string(kHeader) +
                                   "{\\f0\\fmodern\\ Courier New;}}\r\n"
                                   "\\deflang1033\\pard\\plain\\f0\\fs20\\f0 }");
}

TEST(TRTFSyntax, FontEntryFollowsCharsetAndFamily) {
    struct Case {
        std::uint8_t charset;
        std::uint8_t pitch_and_family;
        std::string entry;
    };
    // The high four bits of the second number choose the family: 0x31 and 0x3F would both be 3,
    // \fmodern. Values above 5, such as 0x60 and 0xF0, fall back to \froman. Charsets 204, 238 and
    // 161 get no \fcharset, only a backslash and a blank before the name.
    const Case cases[] = {
        {0, 0x31, "{\\f0\\fmodern\\fcharset0 Face;}"},
        {1, 0x00, "{\\f0\\fdontcare\\fcharset1 Face;}"},
        {2, 0x12, "{\\f0\\froman\\fcharset2 Face;}"},
        {128, 0x22, "{\\f0\\fswiss\\fcharset128 Face;}"},
        {255, 0x4F, "{\\f0\\fscript\\fcharset255 Face;}"},
        {204, 0x50, "{\\f0\\fdecorative\\ Face;}"},
        {238, 0x60, "{\\f0\\froman\\ Face;}"},
        {161, 0xF0, "{\\f0\\froman\\ Face;}"},
    };
    const std::array<TFont, 1> fonts{TFont{"Face"}};
    for (const Case& c : cases) {
        TRTFSyntax writer;
        writer.BuildFontTable(fonts, 0, FixedMetrics(c.charset, c.pitch_and_family));
        // The braces turn the bytes into int, since a std::uint8_t would print as a character.
        EXPECT_EQ(FontTableOf(writer), c.entry) << int{c.charset} << " " << int{c.pitch_and_family};
    }
}

TEST(TRTFSyntax, FontTableNumbersEveryFontUpToLast) {
    const std::array<TFont, 3> fonts{TFont{"A"}, TFont{"B"}, TFont{"C"}};
    TRTFSyntax writer;
    writer.BuildFontTable(fonts, 1, FixedMetrics(0, 0x20));
    EXPECT_EQ(FontTableOf(writer), "{\\f0\\fswiss\\fcharset0 A;}{\\f1\\fswiss\\fcharset0 B;}");
    // The second argument is the last index, inclusive: 1 wrote two fonts, -1 writes none, and 3
    // is past the end of three fonts.
    writer.BuildFontTable(fonts, -1, FixedMetrics(0, 0x20));
    EXPECT_EQ(FontTableOf(writer), "");
    EXPECT_THROW(writer.BuildFontTable(fonts, 3, FixedMetrics(0, 0)), std::out_of_range);
}

TEST(TRTFSyntax, ColorTableKeepsBlackAtIndexZero) {
    std::array<Color, 11> colors{};
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // The red value equals the index the colour gets in the written table, as black takes
        // index 0 and moves the rest up by one.
        colors[i] = MakeColor(static_cast<std::uint8_t>(i + 1), 0, 0);
    }
    // Three different components show that red, green and blue keep their order; this colour lands
    // at index 11.
    colors[10] = MakeColor(1, 2, 3);
    TRTFSyntax writer;
    writer.BuildColorTable(colors, 10);
    const std::string rtf = writer.GetRtf();
    EXPECT_NE(
        rtf.find("{\\colortbl\\red0\\green0\\blue0;\\red1\\green0\\blue0;\\red2\\green0\\blue0;"
                 "\\red3\\green0\\blue0;\\red4\\green0\\blue0;\\red5\\green0\\blue0;"
                 "\\red6\\green0\\blue0;\\red7\\green0\\blue0;\\red8\\green0\\blue0;"
                 "\\red9\\green0\\blue0;\\red10\\green0\\blue0;\\red1\\green2\\blue3;}\r\n"
                 "\\deflang1033"),
        std::string::npos);
    writer.BuildColorTable(colors, -1);
    EXPECT_NE(writer.GetRtf().find("}\r\n{\\colortbl\\red0\\green0\\blue0;}\r\n\\deflang"),
              std::string::npos);
    EXPECT_THROW(writer.BuildColorTable(colors, 11), std::out_of_range);
}

TEST(TRTFSyntax, ParagraphMarkGoesBeforeCarriageReturnTokensOnly) {
    struct Case {
        std::vector<std::string> tokens;
        std::string body;
    };
    const Case cases[] = {
        {{"a", "\r\n", "b"}, "\\cf3 a\\par\\cf3 \r\n\\cf3 b"},
        {{"\r"}, "\\par\\cf3 \r"},
        {{"a", "\n", "b"}, "\\cf3 a\\cf3 \n\\cf3 b"},
        {{"\r\n\r\n"}, "\\cf3 \r\n\r\n"},
        {{""}, "\\cf3 "},
    };
    for (const Case& c : cases) {
        ListedTokens writer(c.tokens);
        const std::string rtf = writer.GetRtf();
        const std::string start = "\\fs20\\f0 ";
        const std::size_t body = rtf.find(start) + start.size();
        // Leaves out the final brace, which closes the whole document and is checked on its own
        // below.
        EXPECT_EQ(rtf.substr(body, rtf.size() - body - 1), c.body);
        EXPECT_EQ(rtf.back(), '}');
    }
}

TEST(RtfBuffer, KeepsEveryByteOfAppendsOfAnyLengthAcrossGrowth) {
    std::string bytes;
    for (int i = 0; i < 64; ++i) {
        bytes += static_cast<char>('A' + i % 26);
    }
    RtfBuffer buffer(4);
    std::string expected;
    for (std::size_t round = 0; round < 3; ++round) {
        for (std::size_t n = 0; n <= bytes.size(); ++n) {
            // substr shortens n at the end of the string, so round 1 gives lengths 0 to 63, the
            // longest one twice. The shifted start makes the pieces differ between rounds.
            const std::string_view piece = std::string_view(bytes).substr(round, n);
            buffer.Append(piece);
            expected += piece;
        }
    }
    EXPECT_EQ(buffer.View(), expected);
    buffer.Clear();
    buffer.Append("x");
    EXPECT_EQ(buffer.View(), "x");
}

}  // namespace
