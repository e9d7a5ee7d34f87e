// The editor's layout arithmetic without a window system: the wrap against a plain reference on
// advance tables like those of real fonts, and the screen-line counts against a plain vector.

#include <gtest/gtest.h>

#include <cctype>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "layout/text_layout.h"
#include "tests/layout/reference_wrap.h"

namespace {

using reference::RandomLine;
using reference::ReferenceBreaks;

// An advance table: `base` 64ths for every byte, plus `spread` times a byte-dependent amount, so
// that a proportional face's fractional widths are modelled.
layout::Metrics Table(layout::Fixed base, layout::Fixed spread) {
    layout::Metrics metrics;
    for (int c = 0; c < 256; ++c) {
        // The factor 37 is odd, so neighbouring bytes land on different remainders of 64 and get
        // unlike widths: 'a' (97) adds 5 times `spread`, 'b' (98) adds 42 times. With `spread` 0
        // every byte is `base` wide, as in a monospaced face.
        metrics.advance[static_cast<std::size_t>(c)] = base + spread * ((c * 37) % 64);
    }
    return metrics;
}

// `base` and `spread` go to Table unchanged, in 64ths, while `width` is in whole pixels and is
// multiplied by kUnit before the wrap sees it.
struct WrapCase {
    const char* name;
    layout::Fixed base;
    layout::Fixed spread;
    int width;  // pixels
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure, in
// place of the struct's raw bytes.
void PrintTo(const WrapCase& wrap_case, std::ostream* out) {
    *out << wrap_case.name;
}

class Wrap : public testing::TestWithParam<WrapCase> {};

// Wraps each random line in one call and again in pieces of 7 bytes, and expects the reference's
// breaks both times. A word such as "longerword" is longer than a piece, so the Wrapper has to
// keep the state of an unfinished screen line from one Feed to the next.
TEST_P(Wrap, MatchesTheReferenceWholeAndInPieces) {
    const WrapCase& c = GetParam();
    const layout::Metrics metrics = Table(c.base, c.spread);
    const layout::Fixed room = static_cast<layout::Fixed>(c.width) * layout::kUnit;
    // The seed comes from the case alone, so a failing line comes up again on the next run.
    std::mt19937 random(static_cast<unsigned>(c.base * 1000 + c.width));
    for (int round = 0; round < 60; ++round) {
        // The line has 0 to 39 words. With none it is empty or just the run of 40 'Q's; an empty
        // line is never fed to the Wrapper and must have no breaks.
        const std::string line = RandomLine(random, random() % 40);
        const std::vector<std::uint32_t> expected = ReferenceBreaks(metrics, room, line);
        EXPECT_EQ(layout::Breaks(metrics, room, line), expected) << line;
        std::vector<std::uint32_t> pieces;
        layout::Wrapper wrapper(metrics, room);
        for (std::size_t at = 0; at < line.size(); at += 7) {
            // `at` tells the Wrapper where the piece lies in the line, because the breaks it
            // reports are compared as offsets in the whole line, not in the piece.
            wrapper.Feed(std::string_view(line).substr(at, 7), at,
                         [&](std::size_t p) { pieces.push_back(static_cast<std::uint32_t>(p)); });
        }
        EXPECT_EQ(pieces, expected) << line;
    }
}

// The last two cases force breaks inside words. In a width of 9 pixels, bytes of 5 to nearly 12
// pixels sometimes fit and sometimes do not; in one pixel no byte fits, so each screen line must
// still take at least one to move on.
INSTANTIATE_TEST_SUITE_P(
    Faces, Wrap,
    testing::Values(WrapCase{"mono narrow", 6 * layout::kUnit, 0, 60},
                    WrapCase{"mono wide, fractional", 7 * layout::kUnit + 23, 0, 400},
                    WrapCase{"proportional", 4 * layout::kUnit, 5, 150},
                    WrapCase{"proportional, tiny width", 5 * layout::kUnit, 7, 9},
                    WrapCase{"wide, one pixel", 12 * layout::kUnit, 3, 1}),
    [](const testing::TestParamInfo<WrapCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a test name, so "mono wide,
        // fractional" becomes "mono_wide__fractional". The results must stay distinct from each
        // other.
        std::string name = info.param.name;
        for (char& ch : name) {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

// A line and the characters a screen line holds, every character one unit wide; the starts of
// the screen lines after the first.
struct JointCase {
    const char* name;
    const char* line;
    int room;
    std::vector<std::uint32_t> breaks;
};

// Both the editor's wrap and the reference are held to breaks worked out by hand, so a mistake
// they share would show here. In "a well-known fact" with room for 9, "a well-" ends at 7; "known
// fact" needs 10, so the next screen line ends after its blank, at 13.
TEST(Wrap, BreaksAfterHyphensAndSlashes) {
    const JointCase cases[] = {
        {"a compound", "a well-known fact", 9, {7, 13}},
        {"a path", "path/like/this", 10, {10}},
        {"a path, narrower", "path/like/this", 6, {5, 10}},
        {"Cyrillic", "\xEA\xF2\xEE-\xF2\xEE", 5, {4}},
        {"a hyphen that opens a word stays with it", "ab -verbose", 6, {3, 9}},
        {"not before a digit", "pages 10-15", 9, {6}},
        {"after a run of hyphens", "ab--cd", 4, {4}},
        {"a hyphen cut to a screen line's start stays with what follows", "abcd-ef", 4, {4}},
        {"a blank still wins when it is later", "ab-cd ef", 7, {6}},
    };
    layout::Metrics metrics;
    metrics.advance.fill(layout::kUnit);
    for (const JointCase& c : cases) {
        const layout::Fixed width = c.room * layout::kUnit;
        EXPECT_EQ(layout::Breaks(metrics, width, c.line), c.breaks) << c.name;
        EXPECT_EQ(ReferenceBreaks(metrics, width, c.line), c.breaks) << c.name;
    }
}

// The counts as a plain vector, with every query answered by a walk over it.
struct Model {
    // Both vectors are indexed by line and must keep the same length, so a splice has to change
    // the two alike.
    std::vector<std::uint32_t> count;
    std::vector<bool> provisional;

    std::uint64_t Before(std::size_t line) const {
        // The type of the initial value is the type of the sum; a plain 0 would add the counts up
        // in an int.
        return std::accumulate(count.begin(), count.begin() + static_cast<std::ptrdiff_t>(line),
                               std::uint64_t{0});
    }
};

void ExpectSame(const layout::ScreenLines& lines, const Model& model, const std::string& step) {
    ASSERT_EQ(lines.Size(), model.count.size()) << step;
    ASSERT_EQ(lines.Total(), model.Before(model.count.size())) << step;
    std::uint64_t screen = 0;
    for (std::size_t line = 0; line < model.count.size(); ++line) {
        ASSERT_EQ(lines.At(line), model.count[line]) << step << ", line " << line;
        ASSERT_EQ(lines.Provisional(line), model.provisional[line]) << step << ", line " << line;
        ASSERT_EQ(lines.Before(line), screen) << step << ", line " << line;
        // Tries about three screen lines of a long line instead of all: a count of 4007 gives
        // steps of 1336 and the places 0, 1336 and 2672. A line with count 0, which Set can make,
        // has no place to try, and Find must pass over it to the next line that has one.
        for (std::uint32_t i = 0; i < model.count[line]; i += 1 + model.count[line] / 3) {
            const auto found = lines.Find(screen + i);
            ASSERT_EQ(found.first, line) << step << ", screen line " << screen + i;
            ASSERT_EQ(found.second, i) << step << ", screen line " << screen + i;
        }
        screen += model.count[line];
    }
}

// Counts that differ line by line, counts too large for the half byte a line is kept in, and
// lines that nearly all take one screen line.
struct ScreenLinesCase {
    // `loaded` is the count given to Reset, and the three functions supply the counts for Settle,
    // Set and Splice. They are plain function pointers, so the lambdas below cannot capture
    // anything.
    std::string name;
    std::uint32_t loaded;
    std::uint32_t (*exact)(std::size_t line);
    std::uint32_t (*set)(std::uint32_t random);
    std::uint32_t (*spliced)(std::uint32_t random);
};

const ScreenLinesCase kScreenLinesCases[] = {
    {"counts differ", 2, [](std::size_t line) { return static_cast<std::uint32_t>(1 + line % 4); },
     [](std::uint32_t r) { return r % 5; }, [](std::uint32_t r) { return 1 + r % 3; }},
    {"some lines of many screen lines", 7,
     [](std::size_t line) {
         return static_cast<std::uint32_t>(line % 97 == 0 ? 7 + line % 5 * 1000 : 1 + line % 3);
     },
     [](std::uint32_t r) { return r % 9; }, [](std::uint32_t r) { return 1 + r % 8; }},
    {"nearly all one", 1, [](std::size_t line) { return line % 1777 == 0 ? 3u : 1u; },
     [](std::uint32_t r) { return r % 8 == 0 ? 2u : 1u; }, [](std::uint32_t) { return 1u; }},
};

// Applies each random splice, set or settle to ScreenLines and to the model, then compares the
// totals.
TEST(ScreenLines, FollowAPlainVectorThroughSplicesSetsAndSettling) {
    for (const ScreenLinesCase& c : kScreenLinesCases) {
        SCOPED_TRACE(c.name);
        // Seeding anew for each case puts all of them through the same operations on the same
        // lines, so they differ in their counts alone.
        std::mt19937 random(3);
        layout::ScreenLines lines;
        lines.Reset(2500, c.loaded, true);
        Model model{std::vector<std::uint32_t>(2500, c.loaded), std::vector<bool>(2500, true)};
        const auto exact = c.exact;
        for (int step = 0; step < 300; ++step) {
            const std::size_t size = model.count.size();
            std::string what;
            switch (random() % 3) {
                case 0: {
                    // Large splices cross the blocks and make them grow and shrink.
                    const std::size_t first = random() % size;
                    const std::size_t removed =
                        std::min<std::size_t>(random() % 1500, size - first);
                    // The text always has a line.
                    const std::size_t inserted = random() % 1500 + (removed == size ? 1 : 0);
                    const std::uint32_t count = c.spliced(random());
                    lines.Splice(first, removed, inserted, count);
                    const auto at = static_cast<std::ptrdiff_t>(first);
                    model.count.erase(
                        model.count.begin() + at,
                        model.count.begin() + at + static_cast<std::ptrdiff_t>(removed));
                    model.count.insert(model.count.begin() + at, inserted, count);
                    model.provisional.erase(
                        model.provisional.begin() + at,
                        model.provisional.begin() + at + static_cast<std::ptrdiff_t>(removed));
                    // Inserted lines start as provisional, like the loaded ones, until Set or
                    // Settle gives them an exact count.
                    model.provisional.insert(model.provisional.begin() + at, inserted, true);
                    what = "splice at " + std::to_string(first);
                    break;
                }
                case 1: {
                    const std::size_t line = random() % size;
                    const std::uint32_t count = c.set(random());
                    lines.Set(line, count);
                    model.count[line] = count;
                    model.provisional[line] = false;
                    what = "set " + std::to_string(line);
                    break;
                }
                default: {
                    const std::size_t from = random() % size;
                    // `to` may lie past the last line, which Settle has to accept; the model's
                    // loop below is cut off at `size` for the same reason.
                    const std::size_t to = from + random() % 2000;
                    std::size_t budget = random() % 700;
                    // The callback asks Settle to stop on call number `budget` + 1, so a budget of
                    // 0 stops it at the first. The model then settles exactly the lines before the
                    // returned one.
                    const std::size_t stopped =
                        lines.Settle(from, to, exact, [&] { return budget-- == 0; });
                    for (std::size_t line = from; line < std::min(stopped, size); ++line) {
                        // A line that already has an exact count keeps it, even where Set gave it
                        // another number than `exact` would.
                        if (model.provisional[line]) {
                            model.count[line] = exact(line);
                            model.provisional[line] = false;
                        }
                    }
                    what = "settle " + std::to_string(from) + " to " + std::to_string(to);
                    break;
                }
            }
            // A wrong count stays wrong, so the full walk every few steps still finds the step
            // that broke it within a few.
            ASSERT_EQ(lines.Total(), model.Before(model.count.size())) << what;
            // The last step, 299, is among those walked in full, so the final state is compared
            // line by line.
            if (step % 4 == 3) {
                ExpectSame(lines, model, what + " (step " + std::to_string(step) + ")");
            }
        }
    }
}

}  // namespace
