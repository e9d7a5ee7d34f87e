// The layout cache against a layout from scratch: random typing, deleting, pasting, long lines,
// whole-text commands, undos and redos, with the queries the view makes between them and the idle
// count run in slices of random size; after every step every answer the cache gives is the one a
// fresh wrap or measure of the present text gives.

#include "layout/layout_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using buffer::TextBuffer;
using layout::Fixed;
using layout::LayoutCache;
using Kind = TextBuffer::EditKind;

struct Mode {
    const char* name;
    unsigned seed;
    bool wrap;
    Fixed base;    // the advance of every byte, in 64ths
    Fixed spread;  // times a byte-dependent amount, for a proportional face
};

void PrintTo(const Mode& mode, std::ostream* out) {
    *out << mode.name;
}

layout::Metrics Table(Fixed base, Fixed spread) {
    layout::Metrics metrics;
    for (int c = 0; c < 256; ++c) {
        metrics.advance[static_cast<std::size_t>(c)] = base + spread * ((c * 37) % 64);
    }
    metrics.tab = 40 * layout::kUnit;
    return metrics;
}

// The line starts of `text`, a line ending at every "\r\n".
std::vector<std::size_t> LineStarts(const std::string& text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '\n' && text[i - 1] == '\r') {
            starts.push_back(i + 1);
        }
    }
    return starts;
}

class LayoutModel : public testing::TestWithParam<Mode> {
protected:
    static constexpr Fixed kWidth = 300 * layout::kUnit;

    std::mt19937 rng_{GetParam().seed};
    TextBuffer buffer_;
    LayoutCache cache_{buffer_};
    layout::Metrics metrics_ = Table(GetParam().base, GetParam().spread);
    std::string text_;
    std::string action_;

    void SetUp() override {
        buffer_.OnChange = [this](const buffer::Change& change) { cache_.Apply(change); };
        cache_.Reset(metrics_, GetParam().wrap, kWidth);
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

    // Words, blanks, signs the wrap breaks after, and line breaks; now and then a line long
    // enough to be laid out in checkpoints and wrapped into many screen lines.
    std::string Bytes(std::size_t length, bool breaks = true) {
        std::string bytes;
        while (bytes.size() < length) {
            bytes += breaks && Random(30) == 0 ? std::string("\r\n") : std::string(1, Character());
        }
        return bytes;
    }

    char Character() {
        static const std::string kBytes = "abcxyz  \t-/\xE0\xC0\xFF";
        return kBytes[Random(kBytes.size())];
    }

    void Edit(std::size_t offset, std::size_t length, const std::string& bytes, Kind kind) {
        buffer_.Replace(offset, length, bytes, kind);
        text_.replace(offset, length, bytes);
    }

    void Step() {
        const std::size_t pick = Random(100);
        action_ = "action " + std::to_string(pick) + " on " + std::to_string(text_.size());
        if (pick < 35) {
            std::size_t caret = Position();
            buffer_.BreakGroup();
            for (std::size_t i = 1 + Random(6); i > 0; --i) {
                const std::string typed = Random(15) == 0 ? "\r\n" : std::string(1, Character());
                Edit(caret, 0, typed, Kind::Typing);
                caret += typed.size();
            }
        } else if (pick < 50) {
            const std::size_t at = Position();
            if (at < text_.size() && text_[at] != '\r') {
                Edit(at, 1, "", Kind::Deleting);
            }
        } else if (pick < 75) {
            const std::size_t from = Position();
            std::size_t to = std::min(text_.size(), from + Random(Random(6) == 0 ? 3000 : 40));
            if (to > from && to < text_.size() && text_[to - 1] == '\r' && text_[to] == '\n') {
                ++to;
            }
            const std::size_t length = Random(8) == 0 ? 4000 + Random(9000) : Random(80);
            Edit(from, to - from, Bytes(length, length < 4000), Kind::Command);
        } else if (pick < 80) {
            std::string whole = Bytes(Random(20000));
            buffer_.ReplaceAll(whole);
            text_ = std::move(whole);
        } else if (pick < 82) {
            text_ = Bytes(Random(20000));
            buffer_.Load(text_);
        } else if (pick < 92) {
            if (buffer_.CanUndo()) {
                buffer_.Undo();
                text_ = buffer_.Text();
            }
        } else if (buffer_.CanRedo()) {
            buffer_.Redo();
            text_ = buffer_.Text();
        }
    }

    // What the view asks between edits: the layout of a few lines, places along them, and a
    // slice of the idle count or scan.
    void Query() {
        const std::size_t lines = buffer_.LineCount();
        for (std::size_t i = Random(4); i > 0; --i) {
            const std::size_t line = Random(lines);
            cache_.LaidOut(line);
            cache_.ScreenPosition(buffer_.LineStart(line));
        }
        if (Random(3) == 0) {
            cache_.EnsureCounted(Random(lines));
        }
        std::size_t calls = Random(3) == 0 ? 1000000 : Random(40);
        cache_.BackgroundStep([&] { return calls-- == 0; });
    }

    std::string Line(const std::vector<std::size_t>& starts, std::size_t line) const {
        const std::size_t begin = starts[line];
        const std::size_t end = line + 1 < starts.size() ? starts[line + 1] - 2 : text_.size();
        return text_.substr(begin, end - begin);
    }

    // Every answer of the cache, against the present text laid out from scratch.
    void Check() {
        SCOPED_TRACE(action_);
        ASSERT_EQ(buffer_.Text(), text_);
        const std::vector<std::size_t> starts = LineStarts(text_);
        const layout::ScreenLines& screen = cache_.Screen();
        ASSERT_EQ(screen.Size(), starts.size());
        std::uint64_t total = 0;
        Fixed widest = 0;
        for (std::size_t line = 0; line < starts.size(); ++line) {
            total += screen.At(line);
            const std::string bytes = Line(starts, line);
            const std::vector<std::uint32_t> breaks = layout::Breaks(metrics_, kWidth, bytes);
            const Fixed width = layout::Width(metrics_, bytes);
            widest = std::max(widest, width);
            if (GetParam().wrap) {
                if (!screen.Provisional(line)) {
                    ASSERT_EQ(screen.At(line), breaks.size() + 1) << "line " << line;
                }
            } else {
                ASSERT_EQ(screen.At(line), 1u) << "line " << line;
            }
        }
        ASSERT_EQ(screen.Total(), total);
        // A sample of lines through the queries that lay them out (or take their layout).
        for (std::size_t i = 0; i < 12; ++i) {
            const std::size_t line = Random(starts.size());
            const std::string bytes = Line(starts, line);
            const LayoutCache::LineLayout& laid = cache_.LaidOut(line);
            const std::size_t within = Random(bytes.size() + 1);
            const std::size_t offset = starts[line] + within;
            if (GetParam().wrap) {
                const std::vector<std::uint32_t> breaks = layout::Breaks(metrics_, kWidth, bytes);
                ASSERT_EQ(laid.breaks, breaks) << "line " << line;
                ASSERT_EQ(cache_.ScreenLinesOf(line), breaks.size() + 1);
                const auto sub = static_cast<std::uint32_t>(
                    std::upper_bound(breaks.begin(), breaks.end(), within) - breaks.begin());
                ASSERT_EQ(cache_.ScreenPosition(offset),
                          (std::pair<std::size_t, std::uint32_t>{line, sub}));
                const LayoutCache::Slice slice = cache_.SliceOf(line, sub, 0, 0);
                ASSERT_EQ(slice.begin, starts[line] + (sub == 0 ? 0 : breaks[sub - 1]));
                ASSERT_EQ(slice.end,
                          starts[line] + (sub < breaks.size() ? breaks[sub] : bytes.size()));
            } else {
                ASSERT_EQ(laid.width, layout::Width(metrics_, bytes)) << "line " << line;
                for (std::size_t k = 0; k < laid.checkpoints.size(); ++k) {
                    ASSERT_EQ(laid.checkpoints[k],
                              layout::Width(metrics_, std::string_view(bytes).substr(
                                                          0, k * LayoutCache::kCheckpointStride)))
                        << "line " << line << " checkpoint " << k;
                }
                ASSERT_GE(cache_.Widest(), laid.width) << "line " << line;
                ASSERT_EQ(cache_.XOf(line, offset),
                          layout::Width(metrics_, std::string_view(bytes).substr(0, within)));
                const Fixed from = layout::Width(metrics_, bytes) / 2;
                const LayoutCache::Slice slice = cache_.SliceOf(line, 0, from, from + kWidth);
                ASSERT_EQ(slice.x, layout::Width(metrics_, std::string_view(bytes).substr(
                                                               0, slice.begin - starts[line])));
                ASSERT_LE(slice.begin, slice.end);
                ASSERT_LE(slice.end, starts[line] + bytes.size());
            }
        }
        if (!GetParam().wrap && !cache_.Settling()) {
            ASSERT_LE(cache_.Widest(), widest);
        }
    }
};

TEST_P(LayoutModel, AgreesWithALayoutFromScratchAfterEveryStep) {
    text_ = Bytes(3000);
    buffer_.Load(text_);
    for (int step = 0; step < 400; ++step) {
        Step();
        Query();
        Check();
        if (HasFatalFailure()) {
            return;
        }
    }
    // Once the idle work is done, every count is exact and the widest line is known.
    cache_.Reset(metrics_, GetParam().wrap, kWidth);
    cache_.BackgroundStep([] { return false; });
    EXPECT_FALSE(cache_.Settling());
    const std::vector<std::size_t> starts = LineStarts(text_);
    Fixed widest = 0;
    for (std::size_t line = 0; line < starts.size(); ++line) {
        if (GetParam().wrap) {
            EXPECT_FALSE(cache_.Screen().Provisional(line)) << "line " << line;
        }
        widest = std::max(widest, layout::Width(metrics_, Line(starts, line)));
    }
    if (!GetParam().wrap) {
        EXPECT_EQ(cache_.Widest(), widest);
    }
    Check();
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutModel,
                         testing::Values(Mode{"WrapMono", 1, true, 7 * 64, 0},
                                         Mode{"WrapProportional", 2, true, 5 * 64, 3},
                                         Mode{"NoWrapMono", 3, false, 7 * 64, 0},
                                         Mode{"NoWrapProportional", 4, false, 5 * 64, 3},
                                         Mode{"WrapOnePixel", 5, true, 64, 0}),
                         [](const testing::TestParamInfo<Mode>& info) { return info.param.name; });

}  // namespace
