// The colour cache against a colouring from scratch: random typing, deleting, pasting, long lines
// coloured in pieces as far as a view shows them, whole-text loads, undos and redos; after every
// step the runs the cache hands out are those a fresh colouring of the present text gives.

#include "layout/color_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using buffer::TextBuffer;
using layout::ColorCache;
using ColorRun = TLineColorer::Run;
// A run as (start, length, format), which compares and prints.
using Span = std::tuple<std::uint32_t, std::uint32_t, std::uint16_t>;
using Kind = TextBuffer::EditKind;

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

std::vector<std::size_t> LineStarts(const std::string& text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '\n' && text[i - 1] == '\r') {
            starts.push_back(i + 1);
        }
    }
    return starts;
}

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

class ColorModel : public testing::TestWithParam<unsigned> {
protected:
    std::mt19937 rng_{GetParam()};
    TextBuffer buffer_;
    ColorCache cache_{buffer_};
    MarkupColorer colorer_;
    std::string text_;
    std::string action_;

    void SetUp() override {
        buffer_.OnChange = [this](const buffer::Change& change) { cache_.Apply(change); };
    }

    std::size_t Random(std::size_t below) {
        return std::uniform_int_distribution<std::size_t>(0, below - 1)(rng_);
    }

    std::size_t Position() {
        std::size_t p = Random(text_.size() + 1);
        if (p > 0 && p < text_.size() && text_[p - 1] == '\r' && text_[p] == '\n') {
            --p;
        }
        return p;
    }

    char Character() {
        static const std::string kBytes = "abcxyz019  .,<>";
        return kBytes[Random(kBytes.size())];
    }

    // Now and then a line long enough to be coloured in pieces.
    std::string Bytes(std::size_t length, bool breaks = true) {
        std::string bytes;
        while (bytes.size() < length) {
            bytes += breaks && Random(40) == 0 ? std::string("\r\n") : std::string(1, Character());
        }
        return bytes;
    }

    void Edit(std::size_t offset, std::size_t length, const std::string& bytes, Kind kind) {
        buffer_.Replace(offset, length, bytes, kind);
        text_.replace(offset, length, bytes);
    }

    void Step() {
        const std::size_t pick = Random(100);
        action_ = "action " + std::to_string(pick) + " on " + std::to_string(text_.size());
        if (pick < 40) {
            std::size_t caret = Position();
            buffer_.BreakGroup();
            for (std::size_t i = 1 + Random(6); i > 0; --i) {
                const std::string typed = Random(15) == 0 ? "\r\n" : std::string(1, Character());
                Edit(caret, 0, typed, Kind::Typing);
                caret += typed.size();
            }
        } else if (pick < 55) {
            const std::size_t at = Position();
            if (at < text_.size() && text_[at] != '\r') {
                Edit(at, 1, "", Kind::Deleting);
            }
        } else if (pick < 80) {
            const std::size_t from = Position();
            std::size_t to = std::min(text_.size(), from + Random(Random(6) == 0 ? 3000 : 40));
            if (to > from && to < text_.size() && text_[to - 1] == '\r' && text_[to] == '\n') {
                ++to;
            }
            const std::size_t length = Random(8) == 0 ? 9000 + Random(20000) : Random(60);
            Edit(from, to - from, Bytes(length, length < 4000), Kind::Command);
        } else if (pick < 83) {
            text_ = Bytes(Random(40000));
            buffer_.Load(text_);
        } else if (pick < 93) {
            if (buffer_.CanUndo()) {
                buffer_.Undo();
                text_ = buffer_.Text();
            }
        } else if (buffer_.CanRedo()) {
            buffer_.Redo();
            text_ = buffer_.Text();
        }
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
    text_ = Bytes(20000);
    buffer_.Load(text_);
    cache_.Start(&colorer_);
    for (int step = 0; step < 300; ++step) {
        Step();
        SCOPED_TRACE(action_);
        const std::vector<std::vector<ColorRun>> fresh = Fresh(text_);
        const std::size_t line = Random(fresh.size());
        const std::size_t length =
            (line + 1 < fresh.size() ? LineStarts(text_)[line + 1] : text_.size()) -
            LineStarts(text_)[line];
        Show(line, Random(length + 1), fresh);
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
