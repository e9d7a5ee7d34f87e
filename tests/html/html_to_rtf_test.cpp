/*
 * Checks that HTML becomes the same RTF whichever way it is fed: whole, as a stream cut at varying
 * places, as a page in memory split over cores, or through a sink. Streamed and Whole run the
 * stream class, where Feed comes before Finish, and their output is held against HtmlToRtf, stored
 * fingerprints or each other. The editor form takes raw pages and must match HtmlToRtf on text
 * already put through AsEditorText. Other tests read the RTF back, with the project's own reader
 * or with unrtf and pandoc when they are installed.
 */
#include "html/html_to_rtf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "html/html_rtf.h"
#include "html/rtf_reader.h"
#include "transform/line_breaks.h"

namespace {

// Without the variable the golden files are looked for under the current directory, so the tests
// must then run from the top of the source tree.
std::filesystem::path SourceDir() {
    const char* dir = std::getenv("ORVANEL_SOURCE_DIR");
    return dir ? dir : ".";
}

std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps CR LF as it is, which the byte for byte comparisons need.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Feeds the page to a stream in pieces of the sizes `piece` gives, in turn.
template <class Piece>
std::string Streamed(std::string_view page, HtmlRtfStream::Form form, Piece piece) {
    HtmlRtfStream stream(form);
    std::string rtf;
    for (std::size_t at = 0; at < page.size();) {
        // piece may return 0, which feeds an empty view and moves nothing, but it must give more
        // than 0 in the end or the loop would not stop. Too large a size is cut to what is left.
        const std::size_t size = std::min(piece(), page.size() - at);
        stream.Feed(page.substr(at, size), rtf);
        at += size;
    }
    // For an empty page Feed is never called, and Finish alone must write the whole RTF frame.
    stream.Finish(rtf);
    return rtf;
}

// Pages whose tokens look past their ends or behind their starts, or carry a state over a line.
const std::vector<std::pair<std::string, std::string>>& TrickyPages() {
    static const std::vector<std::pair<std::string, std::string>> pages = {
        {"empty", ""},
        {"entities", "a &amp; b &Ntilde;&frac14;&#9; &nbsp &AMP;"},
        {"an ampersand at a line start", "x\r\n&amp;y\r\n&z"},
        {"comment over lines", "<!-- one\r\n-- two\r\n--\r\n> -->after"},
        {"closers that reach back into the opener", "<!-->x <%>y <!--->z"},
        {"a comment closed at once, then more", "<!-->" + std::string(20, 'x')},
        {"a script closed at once, then more", "<%>" + std::string(20, 'y')},
        {"script over lines", "<% a\r\n%\r\n>b %>c"},
        {"tags and values", "<body bgcolor=#FFFFFF text=\"black\" x='y'>\r\n<P CLASS=a>"},
        {"lone LF and CR", "a\nb\rc\r\n\n\r\r"},
        {"ends with CR", "<b>\r"},
        {"stops at a zero byte", std::string("<i>kept</i>\0<b>not kept", 24)},
        {"RTF signs", "{\\par} \\'e0"},
        {"Windows-1251", "<p>\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!</p>"},
        {"// lines", "  // note\r\n<a href=\"//x\">"},
        {"runs longer than a block",
         "<a" + std::string(150, ' ') + std::string(140, 'n') + "=" + std::string(130, 'v') +
             " \"" + std::string(100, 'q') + "{\">" + std::string(100, 'x') + "}" +
             std::string(90, 'y') + "\xE0\r\n" + std::string(70, '\x01') + "<" +
             std::string(70, 'T') + "1234>"},
    };
    return pages;
}

TEST(HtmlRtfStream, GivesTheEditorsDocumentWhereverThePageIsCut) {
    for (const auto& tricky : TrickyPages()) {
        // Named, not bound: a lambda below captures the page.
        const std::string& name = tricky.first;
        const std::string& page = tricky.second;
        // The stream gets the page with its raw line breaks, while this path puts them into the
        // editor's form first. The two agree only if the stream does that step too, even for a CR
        // LF cut in half.
        const std::string whole = HtmlToRtf(transform::AsEditorText(page));
        // Both ends are included: cut 0 feeds an empty piece and then the page, and cut
        // page.size() feeds the page in one go.
        for (std::size_t cut = 0; cut <= page.size(); ++cut) {
            bool first = true;
            const std::string rtf = Streamed(page, HtmlRtfStream::Form::kEditor, [&] {
                const std::size_t size = first ? cut : page.size();
                first = false;
                return size;
            });
            ASSERT_EQ(rtf, whole) << name << " cut at " << cut;
        }
        // Small pieces cut one token several times: "&amp;" in pieces of 2 is spread over three
        // feeds, which the single cut above cannot do.
        for (std::size_t piece = 1; piece <= 5; ++piece) {
            EXPECT_EQ(Streamed(page, HtmlRtfStream::Form::kEditor, [=] { return piece; }), whole)
                << name << " in pieces of " << piece;
        }
    }
}

TEST(HtmlRtfStream, GivesTheEditorsDocumentForLongPagesAndTokens) {
    const std::filesystem::path golden = SourceDir() / "tests/html/golden";
    std::string page = ReadFile(golden / "page.html");
    // A text token and a quoted value far longer than the pieces.
    page += std::string(200000, 'w') + "<a href=\"" + std::string(100000, 'v') + "\">\r\n";
    // Four doublings give 16 copies of the golden page and the two long tokens, more than 4.8
    // million bytes.
    for (int i = 0; i < 4; ++i) {
        page += page;
    }
    const std::string whole = HtmlToRtf(transform::AsEditorText(page));
    std::mt19937 generator(5);
    // Even the largest piece, 70000, is shorter than both long tokens, so each of them is cut at
    // least once in each run.
    for (const std::size_t largest : {7, 1000, 70000}) {
        const std::string rtf = Streamed(page, HtmlRtfStream::Form::kEditor, [&] {
            return std::uniform_int_distribution<std::size_t>(1, largest)(generator);
        });
        // Compared as a bool, so that a failure does not print megabytes of RTF.
        EXPECT_TRUE(rtf == whole) << "pieces up to " << largest;
    }
}

// FNV-1a: a fingerprint of a document that is the same on every machine.
std::uint64_t Fingerprint(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037u;
    for (const char c : bytes) {
        // The cast matters: a negative char would be widened with its upper bits set and change
        // the hash. The product wraps modulo 2^64, which unsigned arithmetic defines.
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    }
    return hash;
}

// A page of a few hundred kilobytes from the pieces whose tokens look ahead, behind or across
// lines, in an order fixed by the seed (the generator's raw numbers are the same everywhere).
std::string TrickyLongPage() {
    static const std::array<std::string_view, 44> kPieces{
        "<",
        ">",
        "=",
        "\"",
        "&amp;",
        "&AMP;",
        "&",
        "&#9;",
        "&#",
        "<!--",
        "-->",
        "--",
        "<%",
        "%>",
        "%",
        "\r\n",
        "\n",
        "\r",
        " ",
        "\t",
        "\x01",
        "\\",
        "{",
        "}",
        "a",
        "B",
        "/",
        "//",
        "  // x",
        "H1",
        "!",
        "/A",
        "?",
        "zzzzzzzzzz",
        "x.html",
        "href",
        "&divide;",
        "&nbsp",
        "&frac14;",
        "\xC0\xFF",
        "<b>",
        "</input>",
        "<!DOCTYPE html>",
        std::string_view("\xCF\xF0\xE8\xE2\xE5\xF2 text text text"),
    };
    // The page hangs on this seed, on the order and number of the pieces and on the length below.
    // Changing one of them changes the page, and with it the three fingerprints of the test that
    // follows.
    std::mt19937 random(27);
    std::string page;
    while (page.size() < 300000) {
        // Pieces also join into new tokens: "<", "!" and "--" in a row spell a comment opener.
        page += kPieces[random() % kPieces.size()];
    }
    return page;
}

// The documents of a page full of tricky pieces, whole and streamed in both forms, are byte for
// byte those the writer gave before its scanner was rewritten for speed.
TEST(HtmlRtfStream, GivesTheSameBytesAsTheWriterBeforeTheFastScanner) {
    // The first two stand for the page before and after AsEditorText, the third for the portable
    // form. A wanted change of the output for this page needs new values here.
    constexpr std::uint64_t kAsItIs = 15411334337849981692u;
    constexpr std::uint64_t kEditor = 18034193681202876262u;
    constexpr std::uint64_t kPortable = 7290173465278426536u;
    const std::string page = TrickyLongPage();
    EXPECT_EQ(Fingerprint(HtmlToRtf(page)), kAsItIs) << "whole, as it is";
    EXPECT_EQ(Fingerprint(HtmlToRtf(transform::AsEditorText(page))), kEditor) << "whole, editor's";
    std::mt19937 random(5);
    for (const std::size_t largest : {1, 17, 4096, 1 << 20}) {
        // Gives 1 to largest, never 0. The calls share one generator, so the two forms are cut at
        // different places. With 1 << 20 a single piece can hold the whole page.
        const auto piece = [&] { return 1 + random() % largest; };
        EXPECT_EQ(Fingerprint(Streamed(page, HtmlRtfStream::Form::kEditor, piece)), kEditor)
            << "editor's, pieces up to " << largest;
        EXPECT_EQ(Fingerprint(Streamed(page, HtmlRtfStream::Form::kPortable, piece)), kPortable)
            << "portable, pieces up to " << largest;
    }
}

// Takes what TransformWhole hands over, and checks that it never goes back in the input.
class WholeRecorder final : public transform::WholeOutput {
public:
    // Equal values of input_done are allowed, so several outputs may belong to the same input; a
    // smaller one clears forward for good. The test checks afterwards that done has reached the
    // size of the page.
    void Put(std::string_view output, std::size_t input_done) override {
        all += output;
        forward = forward && input_done >= done;
        done = input_done;
        largest = std::max(largest, output.size());
    }
    std::string all;
    std::size_t done = 0;
    std::size_t largest = 0;
    bool forward = true;
};

std::string Whole(std::string_view page, HtmlRtfStream::Form form, WholeRecorder& recorder) {
    std::string padded(page);
    // The zero bytes lie behind the page in memory, but the view passed below ends before them.
    // The append comes before data() is taken, since it may move the string.
    padded.append(transform::ChunkTransform::kWholePadding, '\0');
    // On four cores, whatever the machine has: the pieces are what is tested.
    HtmlRtfStream stream(form, 4);
    EXPECT_GE(stream.MostWhole(), page.size());
    stream.TransformWhole(std::string_view(padded.data(), page.size()), recorder);
    return recorder.all;
}

// Pages past the size from which a page in memory is written in pieces on several cores: the
// pieces start at line starts, or between tags in a long line, from a state found in the lines
// before, which the tricky page often gets wrong; a token longer than a piece and a zero byte
// stop the pieces.
TEST(HtmlRtfStream, APageInMemoryWholeGivesTheStreamsBytes) {
    const std::string golden = ReadFile(SourceDir() / "tests/html/golden/page.html");
    std::vector<std::pair<std::string, std::string>> pages = TrickyPages();
    const auto repeated = [](const std::string& piece, std::size_t least) {
        std::string page;
        while (page.size() < least) {
            page += piece;
        }
        return page;
    };
    constexpr std::size_t kLong = (4 << 20) + 300000;
    pages.emplace_back("a long page", repeated(golden, kLong));
    pages.emplace_back("a long tricky page", repeated(TrickyLongPage(), kLong));
    std::string one_line = repeated(golden, kLong);
    std::erase_if(one_line, [](char c) { return c == '\n' || c == '\r'; });
    pages.emplace_back("a long page on one line", one_line);
    std::string long_token = repeated(golden, kLong);
    long_token.insert(1 << 20, std::string(512 << 10, 'w'));
    pages.emplace_back("a text token longer than a piece", long_token);
    // The inner call gives 586 lines of 14 bytes, 8204 in all, so many line starts lie inside a
    // comment, where the line itself gives no hint of that state.
    pages.emplace_back(
        "lines inside long comments",
        repeated("<!--" + repeated("comment line\r\n", 8 << 10) + "-->\r\n" + golden, kLong));
    std::string zero = repeated(golden, kLong);
    zero[3 << 20] = '\0';
    pages.emplace_back("a zero byte after 3 MiB", zero);
    for (const auto& [name, page] : pages) {
        for (const auto form : {HtmlRtfStream::Form::kEditor, HtmlRtfStream::Form::kPortable}) {
            WholeRecorder recorder;
            const bool same = Whole(page, form, recorder) ==
                              Streamed(page, form, [] { return std::size_t{65536}; });
            EXPECT_TRUE(same) << name << (form == HtmlRtfStream::Form::kEditor ? "" : ", portable");
            EXPECT_TRUE(recorder.forward) << name;
            // The whole page counts as done even when a zero byte stopped the output early.
            EXPECT_EQ(recorder.done, page.size()) << name;
            // kLong / 2 is 2247152 bytes, so the short pages are passed over: those may come out
            // in one part. For the long ones no single output may reach half the page's size.
            if (page.size() > kLong / 2) {
                EXPECT_LT(recorder.largest, page.size() / 2) << name << ": not a piece at a time";
            }
        }
    }
}

TEST(HtmlToRtf, GoldenPage) {
    const std::filesystem::path golden = SourceDir() / "tests/html/golden";
    // The golden page is not put through AsEditorText, so page.rtf holds the document of the page
    // as stored.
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
    // The page has at least a million bytes, so this bound fails if the writer gathers the
    // document before handing it over.
    EXPECT_LT(sink.largest, 64u * 1024);
}

// Random texts made of the pieces HTML is made of, with the editor's line breaks (CR LF).
std::string RandomText(std::mt19937& random) {
    // Line breaks come as whole CR LF pairs, and no piece holds a zero byte, which would end the
    // text early, so the text read back can be compared with the input as it stands. The number of
    // pieces may be 0, which gives an empty text.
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
        // Colour 0 is what the reader reports when a line break comes before any colour code.
        int written_before = 0;
        for (; !tokens.AtEnd(); tokens.NextToken()) {
            const THTMLRTF::Token token = tokens.CurrentToken();
            if (token.Length == 0) {
                // An empty token makes no run, but its colour code is written, and a line break
                // after it takes that colour.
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
            // For "a\r\n" the name has colour 3 and the break 5, but the run of the break is
            // expected to have 3. In a row of breaks the second one gets 5, from the first.
            EXPECT_EQ(got.ColorIndex, line_break ? written_before : token.Color) << text;
            // The palette leaves out colour 0, so colour n is at n - 1.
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
        // The inner block closes the file, so its bytes are written out before unrtf opens it.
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
        // find gives npos for a last line without a line feed; min turns that into the end of the
        // output.
        const std::size_t end = std::min(shown.find('\n', start), shown.size());
        const std::string line = shown.substr(start, end - start);
        // Lines with these starts are taken for unrtf's own and dropped, so no line of the page
        // may begin like that.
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

// What a reader makes of an RTF document: the output of `command FILE`, or nothing when the
// reader is not installed.
std::optional<std::string> ShownBy(const std::string& reader, const std::string& command,
                                   const std::string& rtf) {
    // Nothing means not installed, while a reader that runs but shows nothing gives an empty
    // string, on which the caller's searches fail.
    if (std::system(("command -v " + reader + " >/dev/null 2>&1").c_str()) != 0) {
        return std::nullopt;
    }
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("orvanel-portable-" + std::to_string(getpid()) + ".rtf");
    {
        std::ofstream out(file, std::ios::binary);
        out << rtf;
    }
    std::string shown;
    if (FILE* pipe = popen((command + " '" + file.string() + "' 2>/dev/null").c_str(), "r")) {
        std::array<char, 4096> buffer;
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
            shown.append(buffer.data(), n);
        }
        pclose(pipe);
    }
    std::filesystem::remove(file);
    return shown;
}

// unrtf's HTML writes every character beyond ASCII as a numeric reference; its text output
// cannot show them at all.
std::string WithReferencesAsUtf8(const std::string& html) {
    std::string text;
    for (std::size_t i = 0; i < html.size(); ++i) {
        // An "&#" with no semicolon after it is copied as it stands. std::stoul reads decimal
        // digits here and throws when there are none.
        if (html.compare(i, 2, "&#") == 0 && html.find(';', i) != std::string::npos) {
            const std::size_t end = html.find(';', i);
            const unsigned long code = std::stoul(html.substr(i + 2, end - i - 2));
            // Up to 0x7FF two bytes are enough: П is 1055 and gives 0xD0 0x9F. № is 8470 and needs
            // three, 0xE2 0x84 0x96. Codes are expected to lie between 0x80 and 0xFFFF.
            if (code < 0x800) {
                text += static_cast<char>(0xC0 | code >> 6);
            } else {
                text += static_cast<char>(0xE0 | code >> 12);
                text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            }
            text += static_cast<char>(0x80 | (code & 0x3F));
            // The loop's own step then passes the semicolon.
            i = end;
        } else {
            text += html[i];
        }
    }
    return text;
}

TEST(HtmlRtfStream, PortableFormShowsTheCyrillicInOtherReaders) {
    // "<p>Привет, мир!</p>", the Russian alphabet with Ё and ё, and №, in Windows-1251.
    std::string page = "<p>\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!</p>\r\n";
    // In Windows-1251 these 64 bytes are А to я in order. Ё, ё and № lie outside the range and are
    // added below. The counter is an int, since an unsigned char could never exceed 0xFF.
    for (int letter = 0xC0; letter <= 0xFF; ++letter) {
        page += static_cast<char>(letter);
    }
    page += " \xA8\xB8 \xB9\r\n";
    const std::string greeting = "Привет, мир!";
    // The page's second line has 69 signs, which fits into the 72 columns at which pandoc wraps
    // plain text by default; a longer line would be broken and not found.
    const std::string alphabet =
        "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя Ёё №";

    const std::string rtf =
        Streamed(page, HtmlRtfStream::Form::kPortable, [] { return std::size_t{1000}; });
    EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char c) { return (c & 0x80) == 0; }))
        << "every byte above 127 is escaped";
    EXPECT_NE(rtf.find("\\ansicpg1251"), std::string::npos);
    EXPECT_NE(rtf.find("\\fcharset204"), std::string::npos);
    EXPECT_EQ(Streamed(page, HtmlRtfStream::Form::kPortable, [] { return std::size_t{3}; }), rtf);

    bool read = false;
    if (const auto shown = ShownBy("unrtf", "unrtf --html", rtf)) {
        read = true;
        const std::string text = WithReferencesAsUtf8(*shown);
        EXPECT_NE(text.find(greeting), std::string::npos) << "unrtf: " << text;
        EXPECT_NE(text.find(alphabet), std::string::npos) << "unrtf: " << text;
    }
    if (const auto shown = ShownBy("pandoc", "pandoc -f rtf -t plain", rtf)) {
        read = true;
        EXPECT_NE(shown->find(greeting), std::string::npos) << "pandoc: " << *shown;
        EXPECT_NE(shown->find(alphabet), std::string::npos) << "pandoc: " << *shown;
    }
    // One reader is enough for the test to count as run. The checks above that need no reader have
    // been made by then.
    if (!read) {
        GTEST_SKIP() << "neither unrtf nor pandoc is installed: the check against real RTF "
                        "readers is skipped";
    }
}

}  // namespace
