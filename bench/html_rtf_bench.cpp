// Throughput of the colouring engine on a generated HTML page of Cyrillic text.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "html/html_rtf.h"
#include "html/html_to_rtf.h"
#include "html/rtf_reader.h"

namespace {

// Letters are single bytes from 0xC0 to 0xFF, the Russian alphabet without Ё in Windows-1251. The
// generator comes by reference, so each call moves it on and the next word differs.
std::string CyrillicWord(std::mt19937& random) {
    std::uniform_int_distribution<int> letter(0xC0, 0xFF);
    std::uniform_int_distribution<int> length(2, 9);
    std::string word;
    for (int n = length(random); n > 0; --n) {
        word += static_cast<char>(letter(random));
    }
    return word;
}

// Joins 8 to 30 pieces, each followed by a blank. Of the hundred values of k, 5 give a bold word,
// 3 a link, 4 an entity and the other 88 a plain word.
std::string Paragraph(std::mt19937& random) {
    std::uniform_int_distribution<int> words(8, 30);
    std::uniform_int_distribution<int> kind(0, 99);
    std::string text;
    for (int n = words(random); n > 0; --n) {
        const int k = kind(random);
        if (k < 5) {
            text += "<b>" + CyrillicWord(random) + "</b>";
        } else if (k < 8) {
            text += "<a href=\"http://example.org/page.html\" title=\"" + CyrillicWord(random) +
                    "\">" + CyrillicWord(random) + "</a>";
        } else if (k < 12) {
            text += "&amp;";
        } else {
            text += CyrillicWord(random);
        }
        text += ' ';
    }
    return text;
}

// A page like those the editor colours: paragraphs, tables, lists and comments, CR LF lines.
const std::string& Page() {
    // Built on the first call and then shared. The fixed seed makes repeated runs of one build
    // measure the same text; changing the seed or the order of the draws changes the page and
    // makes earlier figures incomparable.
    static const std::string page = [] {
        std::mt19937 random(1);
        std::uniform_int_distribution<int> kind(0, 9);
        std::string text =
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\r\n<html>\r\n<head>\r\n"
            "<title>\xD1\xF2\xF0\xE0\xED\xE8\xF6\xE0</title>\r\n</head>\r\n<body bgcolor=#FFFFFF>"
            "\r\n";
        // The size is tested before a whole block is added, so the page ends a little over 4 MiB
        // and no tag is cut. Six blocks in ten are paragraphs, two tables, one a comment and one a
        // list.
        while (text.size() < (4u << 20)) {
            const int k = kind(random);
            if (k < 6) {
                text += "<p class=\"text\">" + Paragraph(random) + "</p>\r\n";
            } else if (k < 8) {
                text += "<table border=0>\r\n<tr><td align=left>" + Paragraph(random) +
                        "</td><td width=\"50%\">" + CyrillicWord(random) +
                        "</td></tr>\r\n</table>\r\n";
            } else if (k < 9) {
                text += "<!-- " + CyrillicWord(random) + " -->\r\n";
            } else {
                text += "<ul>\r\n  <li><a href=\"page.html\">" + CyrillicWord(random) +
                        "</a></li>\r\n</ul>\r\n";
            }
        }
        return text + "</body></html>\r\n";
    }();
    return page;
}

// Walks the page token by token without producing output. The page is fetched before the loop,
// which keeps its generation out of the time.
void Tokenize(benchmark::State& state) {
    const std::string& page = Page();
    for (auto _ : state) {
        THTMLRTF tokenizer;
        tokenizer.SetText(page);
        int colors = 0;
        while (!tokenizer.AtEnd()) {
            // Summing the colours gives each token a use, and passing the sum to DoNotOptimize
            // keeps the compiler from dropping the work.
            colors += tokenizer.CurrentToken().Color;
            tokenizer.NextToken();
        }
        benchmark::DoNotOptimize(colors);
    }
    // Iterations times page size lets the library report bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(Tokenize)->Unit(benchmark::kMillisecond);

// The writer's pieces counted, not kept: the cost of tokenizing, escaping and formatting.
class CountingSink final : public RtfSink {
public:
    void Write(std::string_view bytes) override { size += bytes.size(); }
    std::size_t size = 0;
};

void WriteRtf(benchmark::State& state) {
    const std::string& page = Page();
    for (auto _ : state) {
        // A new sink for each pass, so the size counts one page and not the sum of all passes.
        CountingSink sink;
        WriteHtmlRtf(page, sink);
        benchmark::DoNotOptimize(sink.size);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(WriteRtf)->Unit(benchmark::kMillisecond);

// Same page as WriteRtf, but the RTF is returned as a string, so the cost of storing the output is
// in the time too.
void HtmlToRtfString(benchmark::State& state) {
    const std::string& page = Page();
    for (auto _ : state) {
        benchmark::DoNotOptimize(HtmlToRtf(page));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(HtmlToRtfString)->Unit(benchmark::kMillisecond);

// 1 MiB of one pattern repeated: runs of "&" once cost thirty times any other text, as every
// "&" was compared with every entity name.
void WriteRtfOfOnePattern(benchmark::State& state) {
    static constexpr std::string_view kPatterns[] = {"x", "&", "&#1", "&a", "&amp"};
    // The benchmark's argument is an index into the patterns.
    const std::string_view pattern = kPatterns[state.range(0)];
    std::string text;
    // Whole patterns only, so the text may run slightly over: the three bytes of "&#1" fit 349526
    // times, 2 bytes past 1 MiB.
    while (text.size() < (1u << 20)) {
        text += pattern;
    }
    // Shows the pattern itself in the report beside its bare index.
    state.SetLabel(std::string(pattern));
    for (auto _ : state) {
        CountingSink sink;
        WriteHtmlRtf(text, sink);
        benchmark::DoNotOptimize(sink.size);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
// Both ends are included, giving 0 to 4 for the five patterns; a pattern added to the array needs
// a higher upper end to be run, and an end past the array would read outside it.
BENCHMARK(WriteRtfOfOnePattern)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The page is converted once before the loop, so only the reading is timed.
void ReadColoredRtf(benchmark::State& state) {
    const std::string rtf = HtmlToRtf(Page());
    for (auto _ : state) {
        benchmark::DoNotOptimize(rtf::ReadRtf(rtf));
    }
    // Counted in bytes of RTF, not of HTML, so this rate can't be set directly against those of
    // the benchmarks above.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(ReadColoredRtf)->Unit(benchmark::kMillisecond);

}  // namespace
