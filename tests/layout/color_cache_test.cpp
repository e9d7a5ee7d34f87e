// The colour cache against a colouring from scratch: random typing, deleting, pasting, long lines
// coloured in pieces as far as a view shows them, whole-text loads, undos and redos; after every
// step the runs the cache hands out are those a fresh colouring of the present text gives.

#include "layout/color_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "tests/layout/random_edits.h"

namespace {

using layout_test::LineStarts;

using buffer::TextBuffer;
using layout::ColorCache;
using ColorRun = TLineColorer::Run;
// A run as (start, length, format), which compares and prints.
using Span = std::tuple<std::uint32_t, std::uint32_t, std::uint16_t>;

// Tokens as a markup colourer makes them: runs of letters, digits, blanks or other bytes, and
// markup from "<" to ">", which may reach over line ends (the state says the next line starts
// inside it).
class MarkupColorer : public TLineColorer {
public:
    State Initial() const override { return {0, 0, 0}; }

    State Color(std::string_view text, bool to_line_end, std::size_t limit, const State& state,
                std::vector<ColorRun>& runs, std::size_t& end) override {
        std::int32_t inside = state[0];
        std::size_t at = 0;
        end = 0;
        while (at < text.size() && at < limit) {
            std::size_t after = at + 1;
            std::uint16_t format = 3;
            std::int32_t next = 0;
            if (inside != 0 || text[at] == '<') {
                const std::size_t close = text.find('>', inside != 0 ? at : at + 1);
                after = close == std::string_view::npos ? text.size() : close + 1;
                next = close == std::string_view::npos ? 1 : 0;
                format = 4;
            } else {
                format = Class(text[at]);
                while (after < text.size() && text[after] != '<' && Class(text[after]) == format) {
                    ++after;
                }
            }
            if (after == text.size() && !to_line_end) {
                break;
            }
            runs.push_back(
                {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(after - at), format});
            at = end = after;
            inside = next;
        }
        return {inside, 0, 0};
    }

private:
    static std::uint16_t Class(char c) {
        if (c >= 'a' && c <= 'z') {
            return 0;
        }
        if (c >= '0' && c <= '9') {
            return 1;
        }
        return c == ' ' ? 2 : 3;
    }
};

// Every line coloured from the start of the text, each with its line break.
std::vector<std::vector<ColorRun>> Fresh(const std::string& text) {
    MarkupColorer colorer;
    const std::vector<std::size_t> starts = LineStarts(text);
    std::vector<std::vector<ColorRun>> lines(starts.size());
    TLineColorer::State state = colorer.Initial();
    for (std::size_t line = 0; line < starts.size(); ++line) {
        const std::size_t end = line + 1 < starts.size() ? starts[line + 1] : text.size();
        const std::string_view bytes =
            std::string_view(text).substr(starts[line], end - starts[line]);
        std::size_t stop = 0;
        state = colorer.Color(bytes, true, bytes.size(), state, lines[line], stop);
    }
    return lines;
}

std::vector<Span> Spans(const std::vector<ColorRun>& runs) {
    std::vector<Span> spans;
    for (const ColorRun& run : runs) {
        spans.emplace_back(run.Start, run.Length, run.Format);
    }
    return spans;
}

// Now and then a line long enough to be colored in pieces; no whole-text replacement.
constexpr layout_test::EditMix kEdits{
    .typing = 40,
    .deleting = 55,
    .pasting = 80,
    .replacing_all = 80,
    .loading = 83,
    .undoing = 93,
    .long_paste = 9000,
    .long_paste_spread = 20000,
    .short_paste = 60,
    .whole_text = 40000,
    .break_one_in = 40,
    .alphabet = "abcxyz019  .,<>",
};

class ColorModel : public testing::TestWithParam<unsigned> {
protected:
    TextBuffer buffer_;
    ColorCache cache_{buffer_};
    MarkupColorer colorer_;
    layout_test::RandomEdits edits_{GetParam(), buffer_, kEdits};

    void SetUp() override {
        buffer_.OnChange = [this](const buffer::Change& change) { cache_.Apply(change); };
    }

    // A view shows a line as far as `within`; what it is handed of the lines up to there is the
    // fresh colouring.
    void Show(std::size_t line, std::size_t within,
              const std::vector<std::vector<ColorRun>>& fresh) {
        cache_.EnsureColored(line, within);
        for (std::size_t k = 0; k <= line; ++k) {
            const std::size_t to = k == line ? within : std::string::npos;
            std::vector<ColorRun> expected;
            for (const ColorRun& run : fresh[k]) {
                if (run.Start < to) {
                    expected.push_back(run);
                }
            }
            ASSERT_EQ(Spans(cache_.RunsOver(k, 0, to)), Spans(expected))
                << "line " << k << " to " << to;
        }
    }
};

TEST_P(ColorModel, HandsOutAFreshColoringAfterEveryStep) {
    edits_.Load(edits_.Bytes(20000));
    cache_.Start(&colorer_);
    for (int step = 0; step < 300; ++step) {
        edits_.Step();
        SCOPED_TRACE(edits_.Action());
        const std::vector<std::vector<ColorRun>> fresh = Fresh(edits_.Text());
        const std::size_t line = edits_.Random(fresh.size());
        const std::size_t length =
            (line + 1 < fresh.size() ? LineStarts(edits_.Text())[line + 1] : edits_.Text().size()) -
            LineStarts(edits_.Text())[line];
        Show(line, edits_.Random(length + 1), fresh);
        if (step % 10 == 9) {
            Show(fresh.size() - 1, std::string::npos, fresh);
        }
        if (HasFatalFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ColorModel, testing::Values(1u, 2u, 3u, 4u));

TEST(GivenRuns, AnEditedLineShowsNoneAndTheOthersKeepTheirs) {
    TextBuffer buffer;
    ColorCache cache(buffer);
    buffer.OnChange = [&](const buffer::Change& change) { cache.Apply(change); };
    buffer.Load("one\r\ntwo\r\nthree");
    cache.ShowGiven();
    for (std::size_t line = 0; line < 3; ++line) {
        cache.Show(line, {{0, 3, static_cast<std::uint16_t>(line + 1)}});
    }
    buffer.Replace(6, 0, "x\r\ny");
    EXPECT_EQ(Spans(cache.RunsOver(0, 0, 10)), (std::vector<Span>{{0, 3, 1}}));
    EXPECT_TRUE(cache.RunsOver(1, 0, 10).empty());
    EXPECT_TRUE(cache.RunsOver(2, 0, 10).empty());
    EXPECT_EQ(Spans(cache.RunsOver(3, 0, 10)), (std::vector<Span>{{0, 3, 3}}));
}

// Colouring says when a line it had coloured now starts in another state: what was shown of that
// line is stale. An edit that keeps every line's start says nothing.
TEST(ColorCache, SaysWhenAColoredLineStartsAnew) {
    TextBuffer buffer;
    ColorCache cache(buffer);
    buffer.OnChange = [&](const buffer::Change& change) { cache.Apply(change); };
    buffer.Load("a b\r\nc d\r\ne f");
    MarkupColorer colorer;
    cache.Start(&colorer);
    EXPECT_FALSE(cache.EnsureColored(2));
    buffer.Replace(1, 0, "x");
    EXPECT_FALSE(cache.EnsureColored(2));
    buffer.Replace(1, 0, "<");
    EXPECT_TRUE(cache.EnsureColored(2));
    EXPECT_EQ(Spans(cache.RunsOver(1, 0, 10)), (std::vector<Span>{{0, 5, 4}}));
    EXPECT_FALSE(cache.EnsureColored(2));
}

}  // namespace
