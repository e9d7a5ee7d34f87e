#include "html/html_to_rtf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "html/html_rtf.h"
#include "html/rtf_reader.h"

namespace {

std::filesystem::path SourceDir() {
    const char* dir = std::getenv("ORVANEL_SOURCE_DIR");
    return dir ? dir : ".";
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HtmlToRtf, GoldenPage) {
    const std::filesystem::path golden = SourceDir() / "tests/html/golden";
    EXPECT_EQ(HtmlToRtf(ReadFile(golden / "page.html")), ReadFile(golden / "page.rtf"));
}

// Records the pieces the writer hands over.
class PieceSink final : public RtfSink {
public:
    void Write(std::string_view bytes) override {
        all += bytes;
        largest = std::max(largest, bytes.size());
    }
    std::string all;
    std::size_t largest = 0;
};

TEST(HtmlToRtf, WritesPieceByPieceNeverTheWholeDocument) {
    std::string page;
    while (page.size() < 1000000) {
        page += "<p class=\"c\">Some text &amp; more</p>\r\n";
    }
    PieceSink sink;
    WriteHtmlRtf(page, sink);
    EXPECT_EQ(sink.all, HtmlToRtf(page));
    EXPECT_LT(sink.largest, 64u * 1024);
}

// Random texts made of the pieces HTML is made of, with the editor's line breaks (CR LF).
std::string RandomText(std::mt19937& random) {
    static const std::array<std::string_view, 30> kPieces{
        "<",        ">",      "=",    "\"", "&amp;",    "&",     "<!--", "-->",  "<%", "%>",
        "\r\n",     " ",      "\t",   "\\", "{",        "}",     "a",    "B",    "/",  "//",
        "\xC0\xFF", "x.html", "href", "1",  "&divide;", "&nbsp", "H1",   "\x01", "!",  "zzzzzzzzzz",
    };
    std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    std::string text;
    for (int n = length(random); n > 0; --n) {
        text += kPieces[piece(random)];
    }
    return text;
}

TEST(HtmlToRtf, ReadingTheRtfGivesTheTextBackWithOneRunPerToken) {
    std::mt19937 random(20261220);
    for (int round = 0; round < 2000; ++round) {
        const std::string text = RandomText(random);
        const rtf::Document document = rtf::ReadRtf(HtmlToRtf(text));
        ASSERT_EQ(document.Text, text) << text;
        THTMLRTF tokens;
        tokens.SetText(text);
        std::size_t run = 0;
        int written_before = 0;
        for (; !tokens.AtEnd(); tokens.NextToken()) {
            const THTMLRTF::Token token = tokens.CurrentToken();
            if (token.Length == 0) {
                written_before = token.Color;
                continue;
            }
            ASSERT_LT(run, document.Runs.size()) << text;
            const rtf::Run& got = document.Runs[run++];
            EXPECT_EQ(got.Start, static_cast<std::size_t>(token.Offset)) << text;
            EXPECT_EQ(got.Length, static_cast<std::size_t>(token.Length)) << text;
            // The paragraph mark stands before the line break's own colour code, so it carries
            // the colour of what precedes it.
            const bool line_break = tokens.TokenText() == "\r\n";
            EXPECT_EQ(got.ColorIndex, line_break ? written_before : token.Color) << text;
            EXPECT_EQ(got.TextColor,
                      got.ColorIndex == 0 ? 0 : THTMLRTF::Palette()[got.ColorIndex - 1]);
            EXPECT_EQ(got.Font, 0);
            EXPECT_EQ(got.FontSize, 20);
            written_before = token.Color;
        }
        EXPECT_EQ(run, document.Runs.size()) << text;
    }
}

TEST(HtmlToRtf, OpensInUnrtfWithTheTextIntact) {
    if (std::system("command -v unrtf >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "unrtf is not installed: the check against a real RTF reader is skipped";
    }
    const std::vector<std::string> lines{
        "<!DOCTYPE html>",
        "<html><head><title>A page</title></head>",
        "<body bgcolor=#FFFFFF text=\"black\">",
        "<!-- a comment -->",
        "<p class=\"x\">Text &amp; more, with {braces} and \\backslashes\\.</p>",
        "<% server script %>",
        "</body></html>",
    };
    std::string page;
    for (const std::string& line : lines) {
        page += line + "\r\n";
    }
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("orvanel-unrtf-" + std::to_string(getpid()) + ".rtf");
    {
        std::ofstream out(file, std::ios::binary);
        out << HtmlToRtf(page);
    }
    const std::string command = "unrtf --text '" + file.string() + "' 2>/dev/null";
    std::string shown;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
            shown.append(buffer.data(), n);
        }
        pclose(pipe);
    }
    std::filesystem::remove(file);
    std::vector<std::string> shown_lines;
    for (std::size_t start = 0; start < shown.size();) {
        const std::size_t end = std::min(shown.find('\n', start), shown.size());
        const std::string line = shown.substr(start, end - start);
        if (!line.starts_with("###") && !line.starts_with("-----")) {
            shown_lines.push_back(line);
        }
        start = end + 1;
    }
    // unrtf frames the text with blank lines of its own.
    while (!shown_lines.empty() && shown_lines.back().empty()) {
        shown_lines.pop_back();
    }
    while (!shown_lines.empty() && shown_lines.front().empty()) {
        shown_lines.erase(shown_lines.begin());
    }
    EXPECT_EQ(shown_lines, lines) << shown;
}

}  // namespace
