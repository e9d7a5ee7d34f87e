// The layout cache against a layout from scratch: random typing, deleting, pasting, long lines,
// whole-text commands, undos and redos, with the queries the view makes between them and the idle
// count run in slices of random size; after every step every answer the cache gives is the one a
// fresh wrap or measure of the present text gives.

#include "layout/layout_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/layout/random_edits.h"

namespace {

using layout_test::LineStarts;

using buffer::TextBuffer;
using layout::Fixed;
using layout::LayoutCache;

// Words, blanks, signs the wrap breaks after, and line breaks; now and then a line long enough to
// be laid out in checkpoints and wrapped into many screen lines.
constexpr layout_test::EditMix kEdits{
    .typing = 35,
    .deleting = 50,
    .pasting = 75,
    .replacing_all = 80,
    .loading = 82,
    .undoing = 92,
    .long_paste = 4000,
    .long_paste_spread = 9000,
    .short_paste = 80,
    .whole_text = 20000,
    .break_one_in = 30,
    .alphabet = "abcxyz  \t-/\xE0\xC0\xFF",
};

// Few line breaks and many tabs: long lines edited inside, where a tab after the edit moves the
// bytes after it by other than the edit's width.
constexpr layout_test::EditMix kLongLines = [] {
    layout_test::EditMix mix = kEdits;
    mix.break_one_in = 20000;
    mix.alphabet = "abcxyz \t\t\xE0";
    return mix;
}();

struct Mode {
    const char* name;
    unsigned seed;
    bool wrap;
    Fixed base;    // the advance of every byte, in 64ths
    Fixed spread;  // times a byte-dependent amount, for a proportional face
    const layout_test::EditMix* edits = &kEdits;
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

class LayoutModel : public testing::TestWithParam<Mode> {
protected:
    static constexpr Fixed kWidth = 300 * layout::kUnit;

    TextBuffer buffer_;
    LayoutCache cache_{buffer_};
    layout::Metrics metrics_ = Table(GetParam().base, GetParam().spread);
    layout_test::RandomEdits edits_{GetParam().seed, buffer_, *GetParam().edits};

    void SetUp() override {
        buffer_.OnChange = [this](const buffer::Change& change) { cache_.Apply(change); };
        cache_.Reset(metrics_, GetParam().wrap, kWidth);
    }

    // What the view asks between edits: the layout of a few lines, places along them, and a
    // slice of the idle count or scan.
    void Query() {
        const std::size_t lines = buffer_.LineCount();
        for (std::size_t i = edits_.Random(4); i > 0; --i) {
            const std::size_t line = edits_.Random(lines);
            cache_.LaidOut(line);
            cache_.ScreenPosition(buffer_.LineStart(line));
        }
        if (edits_.Random(3) == 0) {
            cache_.EnsureCounted(edits_.Random(lines));
        }
        std::size_t calls = edits_.Random(3) == 0 ? 1000000 : edits_.Random(40);
        cache_.BackgroundStep([&] { return calls-- == 0; });
    }

    std::string Line(const std::vector<std::size_t>& starts, std::size_t line) const {
        const std::size_t begin = starts[line];
        const std::size_t end =
            line + 1 < starts.size() ? starts[line + 1] - 2 : edits_.Text().size();
        return edits_.Text().substr(begin, end - begin);
    }

    // Every answer of the cache, against the present text laid out from scratch.
    void Check() {
        SCOPED_TRACE(edits_.Action());
        ASSERT_EQ(buffer_.Text(), edits_.Text());
        const std::vector<std::size_t> starts = LineStarts(edits_.Text());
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
            const std::size_t line = edits_.Random(starts.size());
            const std::string bytes = Line(starts, line);
            const LayoutCache::LineLayout& laid = cache_.LaidOut(line);
            const std::size_t within = edits_.Random(bytes.size() + 1);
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
                    const LayoutCache::Checkpoint& checkpoint = laid.checkpoints[k];
                    const std::size_t gap =
                        (k + 1 < laid.checkpoints.size() ? laid.checkpoints[k + 1].at
                                                         : bytes.size()) -
                        checkpoint.at;
                    // Checkpoints stay close, so that a place is measured from a near one.
                    ASSERT_LE(gap, LayoutCache::kCheckpointStride) << "line " << line;
                    ASSERT_EQ(checkpoint.x, layout::Width(metrics_, std::string_view(bytes).substr(
                                                                        0, checkpoint.at)))
                        << "line " << line << " checkpoint " << k;
                    if (k > 0) {
                        const std::string_view segment = std::string_view(bytes).substr(
                            laid.checkpoints[k - 1].at, checkpoint.at - laid.checkpoints[k - 1].at);
                        ASSERT_EQ(checkpoint.tab_before,
                                  segment.find('\t') != std::string_view::npos)
                            << "line " << line << " checkpoint " << k;
                    }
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
    edits_.Load(edits_.Bytes(3000));
    for (int step = 0; step < 400; ++step) {
        edits_.Step();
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
    const std::vector<std::size_t> starts = LineStarts(edits_.Text());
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

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutModel,
    testing::Values(Mode{"WrapMono", 1, true, 7 * 64, 0},
                    Mode{"WrapProportional", 2, true, 5 * 64, 3},
                    Mode{"NoWrapMono", 3, false, 7 * 64, 0},
                    Mode{"NoWrapProportional", 4, false, 5 * 64, 3},
                    Mode{"WrapOnePixel", 5, true, 64, 0},
                    Mode{"NoWrapLongTabbedLines", 6, false, 7 * 64, 0, &kLongLines},
                    Mode{"NoWrapLongTabbedProportional", 7, false, 5 * 64, 3, &kLongLines}),
    [](const testing::TestParamInfo<Mode>& info) { return info.param.name; });

}  // namespace
