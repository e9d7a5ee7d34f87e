#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// The editor's layout arithmetic, free of the window system: one byte is one character, so the
// width of a text is a sum over a table of 256 advances, and a line wraps without shaping.
// Widths are in 1/64 of a pixel, as the text engine counts them, so sums are exact.
namespace layout {

using Fixed = std::int64_t;
constexpr Fixed kUnit = 64;

struct Metrics {
    std::array<Fixed, 256> advance{};
    // Tab stops stand at every multiple of this width from the line's left edge.
    Fixed tab = 80 * kUnit;

    Fixed NextTab(Fixed x) const { return tab > 0 ? (x / tab + 1) * tab : x; }
    // Where the next character starts when `c` starts at `x`.
    Fixed Advance(Fixed x, char c) const {
        return c == '\t' ? NextTab(x) : x + advance[static_cast<unsigned char>(c)];
    }
};

// What a byte is to the wrap: a line may break after a blank (space or tab), and after a hyphen
// or a slash before a letter.
enum class WrapClass : std::uint8_t { Other, Letter, Sign, Blank };

// The wrap class of every Windows-1251 byte: a letter is a byte with a case.
const std::array<WrapClass, 256>& WrapClasses();

// Greedy word wrap of one logical line, fed in pieces: a line breaks after its last blank that
// fits, or after a hyphen or a slash inside a word (one that follows another character of the
// word on the screen line and comes before a letter, as in "well-known" or "path/like"); a word
// longer than the line breaks before the character that overflows; blanks at the end of a screen
// line hang past its edge.
class Wrapper {
public:
    // Starts a screen line at `start` (counted from the line's start): the wrap from a screen
    // line's start on does not depend on what came before it.
    Wrapper(const Metrics& metrics, Fixed width, std::size_t start = 0)
        : metrics_(metrics),
          classes_(WrapClasses()),
          width_(width),
          start_(start),
          break_at_(start) {}

    // Feeds the bytes from `position` (counted from the line's start) on; calls on_break(p) with
    // the start of every screen line after the first. An on_break that returns false stops the
    // feed, and Feed returns false.
    template <typename OnBreak>
    bool Feed(std::string_view bytes, std::size_t position, OnBreak&& on_break) {
        if (sign_ends_ && !bytes.empty() &&
            classes_[static_cast<unsigned char>(bytes[0])] == WrapClass::Letter) {
            break_at_ = position;
            word_ = 0;
        }
        sign_ends_ = false;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            const std::size_t p = position + i;
            const WrapClass kind = classes_[c];
            if (kind == WrapClass::Blank) {
                x_ = c == ' ' ? x_ + metrics_.advance[c] : metrics_.NextTab(x_);
                break_at_ = p + 1;
                word_ = 0;
                word_from_ = p + 1;
                continue;
            }
            const Fixed w = metrics_.advance[c];
            if (x_ + w > width_ && p > start_) {
                if (break_at_ > start_) {
                    start_ = break_at_;
                    x_ = word_;
                    if (!Report(on_break)) {
                        return false;
                    }
                }
                if (x_ + w > width_ && p > start_) {
                    start_ = p;
                    x_ = 0;
                    word_ = 0;
                    if (!Report(on_break)) {
                        return false;
                    }
                }
                break_at_ = start_;
            }
            x_ += w;
            word_ += w;
            if (kind == WrapClass::Sign) {
                // A run of signs that opens a word ("-v", "/usr") or a screen line stays with
                // what follows; after one inside a word the line may break before a letter.
                if (p != sign_at_ + 1) {
                    run_from_ = p;
                }
                sign_at_ = p;
                if (run_from_ > std::max(start_, word_from_)) {
                    if (i + 1 == bytes.size()) {
                        sign_ends_ = true;
                    } else if (classes_[static_cast<unsigned char>(bytes[i + 1])] ==
                               WrapClass::Letter) {
                        break_at_ = p + 1;
                        word_ = 0;
                    }
                }
            }
        }
        return true;
    }

private:
    template <typename OnBreak>
    bool Report(OnBreak& on_break) {
        if constexpr (std::is_same_v<decltype(on_break(start_)), bool>) {
            return on_break(start_);
        } else {
            on_break(start_);
            return true;
        }
    }

    const Metrics& metrics_;
    const std::array<WrapClass, 256>& classes_;
    Fixed width_;
    Fixed x_ = 0;
    Fixed word_ = 0;  // the width since the last break opportunity
    std::size_t start_ = 0;
    std::size_t break_at_ = 0;
    // Where the word after the last blank starts, where the last run of signs starts and where
    // its last sign stands, and whether the bytes fed last ended with a sign inside a word.
    std::size_t word_from_ = 0;
    std::size_t run_from_ = 0;
    std::size_t sign_at_ = std::numeric_limits<std::size_t>::max() - 1;
    bool sign_ends_ = false;
};

// The width of a text that starts at a line's left edge.
Fixed Width(const Metrics& metrics, std::string_view bytes);

// The starts of the screen lines of a line after its first.
std::vector<std::uint32_t> Breaks(const Metrics& metrics, Fixed width, std::string_view line);

// The number of screen lines of every logical line, and their sums, in blocks so that an edit
// that adds or removes lines moves one block, and the screen line of a logical line is found by
// adding block sums. A count may be marked provisional: an estimate until the line is wrapped.
// A block keeps half a byte a line (a count of up to six and the mark), and the lines of more
// apart, so that a large text costs little beside its bytes.
class ScreenLines {
public:
    ScreenLines() { Reset(1, 1, false); }

    void Reset(std::size_t lines, std::uint32_t count, bool provisional);
    std::size_t Size() const { return size_; }
    std::uint32_t At(std::size_t line) const { return Entry(line) & kCount; }
    bool Provisional(std::size_t line) const { return (Entry(line) & kProvisional) != 0; }
    void Set(std::size_t line, std::uint32_t count);
    // Replaces `removed` lines from `first` with `inserted` provisional lines of `count`.
    void Splice(std::size_t first, std::size_t removed, std::size_t inserted, std::uint32_t count);
    std::uint64_t Total() const { return total_; }
    // The screen lines before `line`.
    std::uint64_t Before(std::size_t line) const;
    // The logical line that holds a screen line, and the screen line's index within it; past the
    // end, the last screen line.
    std::pair<std::size_t, std::uint32_t> Find(std::uint64_t screen_line) const;
    // Gives the provisional lines from `from` up to `to` (excluded) their exact count(line), in
    // order, until stop() asks to stop; returns the line it stopped before.
    template <typename Count, typename Stop>
    std::size_t Settle(std::size_t from, std::size_t to, Count&& count, Stop&& stop);

private:
    static constexpr std::uint32_t kProvisional = 0x80000000u;
    static constexpr std::uint32_t kCount = 0x7FFFFFFFu;
    static constexpr std::size_t kBlock = 1024;
    // A half byte: the mark, and the count or kApart.
    static constexpr std::uint8_t kMarked = 8;
    static constexpr std::uint8_t kApart = 7;

    // A line whose count does not fit in its half byte.
    struct Apart {
        std::uint32_t line = 0;  // in the block
        std::uint32_t entry = 0;
    };
    struct Block {
        std::vector<std::uint32_t> entries;  // while the block is changed, else empty
        std::vector<std::uint8_t> packed;    // two lines a byte, the first in the low half
        std::vector<Apart> apart;            // by line
        std::size_t size = 0;
        std::uint64_t sum = 0;
        std::size_t provisional = 0;
    };

    // Gives each line of `block` an entry of its own, to be changed one by one.
    static void Spread(Block& block);
    // Packs the entries of `block` again.
    static void Pack(Block& block);
    // Calls visit(entry) for the lines of `block` in order, until it returns false.
    template <typename F>
    static void EachEntry(const Block& block, F&& visit);
    std::uint32_t Entry(std::size_t line) const;
    // The block holding `line` and the line's index in it.
    std::pair<std::size_t, std::size_t> Locate(std::size_t line) const;
    void Rebalance(std::size_t block);

    std::vector<Block> blocks_;
    std::size_t size_ = 0;
    std::uint64_t total_ = 0;
};

template <typename Count, typename Stop>
std::size_t ScreenLines::Settle(std::size_t from, std::size_t to, Count&& count, Stop&& stop) {
    to = std::min(to, size_);
    std::size_t line = 0;
    for (Block& block : blocks_) {
        const std::size_t n = block.size;
        if (line + n <= from || block.provisional == 0) {
            line += n;
            continue;
        }
        if (line >= to) {
            return to;
        }
        Spread(block);
        struct Packed {
            Block& block;
            ~Packed() { Pack(block); }
        } packed{block};
        for (std::size_t i = from > line ? from - line : 0; i < n; ++i) {
            if (line + i >= to) {
                return to;
            }
            std::uint32_t& entry = block.entries[i];
            if ((entry & kProvisional) == 0) {
                continue;
            }
            if (stop()) {
                return line + i;
            }
            const std::uint32_t exact = count(line + i);
            block.sum = block.sum - (entry & kCount) + exact;
            total_ = total_ - (entry & kCount) + exact;
            --block.provisional;
            entry = exact;
        }
        line += n;
    }
    return to;
}

}  // namespace layout
